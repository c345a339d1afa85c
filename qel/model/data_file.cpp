/*
 * Saves and loads one root struct as a fixed 256-byte header followed by the struct's leaf bytes.
 * Header fields are written cut or padded with spaces and read back up to a zero byte and trimmed,
 * so HeaderMatches compares against that stored form. Loading reads the whole byte count first and
 * only then lets the owner's buffer object change the tree. Saving writes a temporary file that
 * then replaces the target.
 */
#include "qel/model/data_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "qel/model/buffer_object.h"
#include "qel/model/error_out.h"
#include "qel/model/file_replace.h"
#include "qel/model/struct.h"
#include "qel/model/system_object.h"
#include "qel/model/wait_cursor.h"
#include "toolkit/string_ops.h"

namespace {

IQelWaitCursor* g_waitCursor = nullptr;

// A struct holding data counts only its own data size and its children are not visited; otherwise
// the data sizes of all descendants add up, and a struct with neither gives 0.
int64_t LeafBytes(const CQelStruct& s) {
  if (const auto* data = s.GetData()) return static_cast<int64_t>(data->size());
  int64_t n = 0;
  if (const auto* children = s.GetChildStructs())
    for (const CQelStruct* child : *children) n += LeafBytes(*child);
  return n;
}

bool Fail(int code) {
  CQelBufferedErrorOut::ReportMessage(code);
  return false;
}

// The derived class of the process-wide instance; the base has no public destructor.
class CProcessDataFile : public CQelDataFile {};

}  // namespace

void SetQelWaitCursor(IQelWaitCursor* cursor) { g_waitCursor = cursor; }

// The cursor is taken at construction, so End goes to the cursor that got Begin even if
// SetQelWaitCursor changes it meanwhile; nested scopes each call Begin and End once.
CQelWaitCursorScope::CQelWaitCursorScope() : m_cursor(g_waitCursor) {
  if (m_cursor) m_cursor->Begin();
}

CQelWaitCursorScope::~CQelWaitCursorScope() {
  if (m_cursor) m_cursor->End();
}

// No zero terminator is written: "abc" in a 16-byte field becomes 3 letters and 13 spaces, and a
// longer text loses everything past the width.
void CQelDataFileHeader::CopyField(const std::string& text, char* field, size_t width) {
  const size_t n = std::min(text.size(), width);
  std::memcpy(field, text.data(), n);
  std::memset(field + n, ' ', width - n);
}

std::string CQelDataFileHeader::ReadField(const char* field, size_t width) {
  const char* end = static_cast<const char*>(std::memchr(field, 0, width));
  return GT::Trim(std::string(field, end ? end : field + width));
}

std::string CQelDataFileHeader::StoredForm(const std::string& text, size_t width) {
  std::vector<char> field(width);
  CopyField(text, field.data(), width);
  return ReadField(field.data(), width);
}

bool CQelDataFileHeader::Write(std::ostream& out) const {
  // Zero-initialized so bytes 96 to 255 stay zero; offsets 16 and 80 follow the magic and name
  // widths.
  char block[kSize] = {};
  CopyField(magic, block, kMagicWidth);
  CopyField(name, block + 16, kNameWidth);
  CopyField(identifier, block + 80, kIdentifierWidth);
  out.write(block, kSize);
  if (!out) return Fail(CodeWriteFileError);
  return true;
}

bool CQelDataFileHeader::Read(std::istream& in) {
  char block[kSize];
  in.read(block, kSize);
  if (in.gcount() != static_cast<std::streamsize>(kSize)) return Fail(CodeReadFileError);
  magic = ReadField(block, kMagicWidth);
  name = ReadField(block + 16, kNameWidth);
  identifier = ReadField(block + 80, kIdentifierWidth);
  return true;
}

CQelDataFile& CQelDataFile::GetInstance() {
  static CProcessDataFile instance;
  return instance;
}

bool CQelDataFile::MakeHeader(CQelDataFileHeader& out, const CQelStruct& target) {
  out.magic = m_magic;
  out.name = target.GetAbsoluteName();
  out.identifier = m_identifier;
  return true;
}

bool CQelDataFile::HeaderMatches(const CQelDataFileHeader& header, const CQelStruct& target) {
  CQelDataFileHeader expected;
  // Example: a 70-character absolute name is saved as its first 64 characters, so the expected
  // name is cut the same way before comparing.
  expected.magic = CQelDataFileHeader::StoredForm(m_magic, CQelDataFileHeader::kMagicWidth);
  expected.name =
      CQelDataFileHeader::StoredForm(target.GetAbsoluteName(), CQelDataFileHeader::kNameWidth);
  expected.identifier =
      CQelDataFileHeader::StoredForm(m_identifier, CQelDataFileHeader::kIdentifierWidth);
  return header == expected;
}

bool CQelDataFile::LoadFromStream(std::istream& in, CQelRootStruct& root) {
  CQelWaitCursorScope wait;
  CQelDataFileHeader header;
  if (!header.Read(in) || !HeaderMatches(header, root)) return Fail(CodeReadFileError);
  // A root with no owner, or an owner without a buffer object, fails before any bytes are read.
  CQelBufferObject* object = root.GetOwner() ? root.GetOwner()->bufferObject : nullptr;
  if (!object) return Fail(CodeReadFileError);

  // All of the struct's bytes are read before any leaf changes, so a short file changes nothing.
  std::string bytes(static_cast<size_t>(LeafBytes(root)), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return Fail(CodeReadFileError);
  std::istringstream body(std::move(bytes));
  if (!object->LoadStruct(&root, body)) return Fail(CodeReadFileError);
  // Cleared only after the buffer object accepted every byte.
  root.m_modified = false;
  return true;
}

bool CQelDataFile::SaveToStream(std::ostream& out, CQelRootStruct& root) {
  CQelWaitCursorScope wait;
  CQelDataFileHeader header;
  if (!MakeHeader(header, root)) return Fail(CodeWriteFileError);
  if (!header.Write(out)) return Fail(CodeWriteFileError);
  if (!root.WriteData(out)) return Fail(CodeWriteFileError);
  root.m_modified = false;
  return true;
}

bool CQelDataFile::LoadFromFile(const std::string& path, CQelRootStruct& root) {
  CQelWaitCursorScope wait;
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) return Fail(CodeReadFileError);
  if (!LoadFromStream(file, root)) return false;
  file.close();
  if (file.fail() || file.bad()) return Fail(CodeReadFileError);
  return true;
}

bool CQelDataFile::SaveToFile(const std::string& path, CQelRootStruct& root) {
  // SaveToStream clears the modified flag on success; it is put back below when closing or
  // replacing the temporary file fails afterwards.
  const bool wasModified = root.m_modified;
  const std::string temporary = path + ".saving";
  std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
  if (!file.is_open()) return Fail(CodeWriteFileError);
  bool ok = SaveToStream(file, root);
  if (ok) {
    file.close();
    ok = !(file.fail() || file.bad());
    if (ok) ok = QelReplaceFile(temporary, path);
    // A SaveToStream failure was already reported, so only close and replace failures are reported
    // here.
    if (!ok) CQelBufferedErrorOut::ReportMessage(CodeWriteFileError);
  } else {
    file.close();
  }
  if (!ok) {
    // The partial temporary file is deleted; the target stays as it was because it is replaced
    // only after a complete write.
    std::remove(temporary.c_str());
    root.m_modified = wasModified;
  }
  return ok;
}
