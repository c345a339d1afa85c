#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace GT {

using ByteVector = std::vector<unsigned char>;

// Something that takes byte vectors (MIDI handlers and devices derive from it).
template <typename T>
class IVectorHandler {
 public:
  virtual bool Begin() { return true; }
  virtual bool End() { return true; }
  virtual bool HandleBytes(const std::vector<T>& bytes) { return true; }

 protected:
  ~IVectorHandler() = default;
};

ByteVector EncodeInt32(int32_t value, bool bigEndian);
int32_t DecodeInt32(const ByteVector& bytes, bool bigEndian);

ByteVector StringToBytes(const std::string& text);
std::string BytesToString(const ByteVector& bytes);
ByteVector WideStringToBytes(const std::wstring& text, bool bigEndian);
std::wstring BytesToWideString(const ByteVector& bytes, bool bigEndian);

ByteVector SerializeStringList(const std::vector<std::string>& list);
// Reads the list-of-texts format. Counts and lengths are checked against the
// bytes left: malformed input gives an empty list and false.
bool DeserializeStringList(const ByteVector& bytes, std::vector<std::string>& list);
std::vector<std::string> DeserializeStringList(const ByteVector& bytes);

void AppendBytes(ByteVector& bytes, const ByteVector& more);

// A read position inside a byte vector.
struct ByteCursor {
  const ByteVector* bytes = nullptr;
  size_t offset = 0;
  size_t Remaining() const { return bytes ? bytes->size() - offset : 0; }
};
// The count bytes at the cursor; the cursor moves past them. Fewer bytes than
// asked for give false, an empty result and an unmoved cursor.
bool TakeBytes(ByteCursor& cursor, size_t count, ByteVector& out);
ByteVector TakeBytes(ByteCursor& cursor, size_t count);

bool WriteBytes(std::ostream& stream, const ByteVector& bytes);
bool ReadBytes(std::istream& stream, ByteVector& bytes);

}  // namespace GT
