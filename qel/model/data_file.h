#pragma once
// Data files: the bytes of one root struct behind a 256-byte header that names it:
//   0   16  magic "QelDataFile00001"
//   16  64  the struct's absolute name, cut or filled with spaces
//   80  16  the identifier, cut or filled with spaces
//   96 160  zero bytes
//   256 n   every leaf's bytes, depth first in child order
// Used on the UI thread. Every failure is reported through the buffered error output.
#include <istream>
#include <ostream>
#include <string>

class CQelRootStruct;
class CQelStruct;

class CQelDataFileHeader {
 public:
  enum : size_t { kSize = 256, kMagicWidth = 16, kNameWidth = 64, kIdentifierWidth = 16 };

  std::string magic;
  std::string name;
  std::string identifier;

  bool operator==(const CQelDataFileHeader& other) const {
    return magic == other.magic && name == other.name && identifier == other.identifier;
  }
  bool operator!=(const CQelDataFileHeader& other) const { return !(*this == other); }

  bool Read(std::istream& in);
  bool Write(std::ostream& out) const;

  // Cuts `text` to `width` bytes or fills it with spaces up to them.
  static void CopyField(const std::string& text, char* field, size_t width);
  // A field's text: up to the first zero byte, trimmed.
  static std::string ReadField(const char* field, size_t width);
  // What a text reads back as once stored in a field of that width.
  static std::string StoredForm(const std::string& text, size_t width);
};

class CQelDataFile {
 public:
  CQelDataFile() = default;
  CQelDataFile(const CQelDataFile&) = delete;
  CQelDataFile& operator=(const CQelDataFile&) = delete;

  static CQelDataFile& GetInstance();

  // The tree changes only when the header matches and the stream holds all of the struct's
  // bytes; the handlers are told of every leaf read.
  virtual bool LoadFromStream(std::istream& in, CQelRootStruct& root);
  virtual bool SaveToStream(std::ostream& out, CQelRootStruct& root);
  virtual bool LoadFromFile(const std::string& path, CQelRootStruct& root);
  // Writes a temporary file beside the target and moves it over the target, so that a failed
  // save keeps the previous file.
  virtual bool SaveToFile(const std::string& path, CQelRootStruct& root);
  // Compares with the header as it would be stored for this struct, so a name longer than its
  // field matches the file it was saved to.
  virtual bool HeaderMatches(const CQelDataFileHeader& header, const CQelStruct& target);
  virtual bool MakeHeader(CQelDataFileHeader& out, const CQelStruct& target);

  std::string m_magic = "QelDataFile00001";
  std::string m_identifier;

 protected:
  ~CQelDataFile() = default;
};
