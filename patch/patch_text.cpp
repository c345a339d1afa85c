// Patch lists: a tab-separated text with a header of value names and one line per patch, each
// patch passed through the instance's exchange blocks. Lines end with CR LF on every platform.
#include <fstream>
#include <sstream>

#include "patch/patch_bank.h"
#include "patch/patch_file_ops.h"
#include "qel/model/buffer_object.h"
#include "qel/model/struct.h"
#include "qel/model/system_object.h"
#include "toolkit/paths.h"

namespace {

// Fields end at a tab or a line feed; text after the last one is a field too.
size_t CountFields(const std::string& text) {
  size_t count = 0;
  for (char c : text)
    if (c == '\t' || c == '\n') ++count;
  if (!text.empty() && text.back() != '\t' && text.back() != '\n') ++count;
  return count;
}

std::string DropCarriageReturns(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out.push_back(text[i]);
  // A carriage return before the end of the file ends the last line too.
  if (!out.empty() && out.back() == '\r') out.pop_back();
  return out;
}

}  // namespace

bool WritePatchText(const CPatchRecord& record, std::ostream& out, bool namesRow,
                    CQelSystemObject* object, int part) {
  LoadRecordToBuffer(record, object, part, kBlockSetExchange);
  object->bufferObject->FlushChanges();
  std::ostringstream line;
  for (CQelStruct* block : GetPatchStructs(object, part, kBlockSetExchange, false))
    block->WriteText(line, namesRow);
  std::string text = line.str();
  if (!text.empty() && text.back() == '\t') text.pop_back();
  out << text << "\r\n";
  return true;
}

bool ReadPatchText(CPatchRecord& record, std::istream& in, bool namesRow, CQelSystemObject* object,
                   int part) {
  for (CQelStruct* block : GetPatchStructs(object, part, kBlockSetExchange, false))
    block->ReadText(in, namesRow);
  StoreBufferToRecord(object, record, part, kBlockSetExchange);
  object->bufferObject->FlushChanges();
  return true;
}

bool CPatchBank::WriteText(const std::string& path, CQelSystemObject* object) const {
  if (!object || !object->bufferObject) return false;
  CQelBufferObject::CLock lock(*object->bufferObject);
  const std::vector<CPatchRecord>& list = GetCurrentState().lists.at(0);
  std::ostringstream text;
  WritePatchText(list.front(), text, true, object, 0);
  for (const CPatchRecord& record : list) WritePatchText(record, text, false, object, 0);
  return WriteFileSafely(path, text.str());
}

bool CPatchBank::ReadText(const std::string& path, CQelSystemObject* object) {
  if (!object || !object->bufferObject) return false;
  std::string text;
  {
    std::ifstream file(GT::ToNativePath(path), std::ios::binary);
    if (!file.is_open()) return false;
    std::ostringstream all;
    all << file.rdbuf();
    if (file.bad()) return false;
    text = DropCarriageReturns(all.str());
  }
  CQelBufferObject::CLock lock(*object->bufferObject);
  const std::vector<CQelStruct*> blocks = GetPatchStructs(object, 0, kBlockSetExchange, false);
  int perLine = 0;
  for (const CQelStruct* block : blocks) perLine += CountStructValues(block);
  // A file that cannot fill the header and all 64 patches is refused before anything changes.
  if (perLine == 0 || CountFields(text) < static_cast<size_t>(perLine) * (kPatchesPerBank + 1))
    return false;

  std::istringstream in(text);
  std::vector<CPatchRecord> list(kPatchesPerBank, GetInitialPatch(0));
  ReadPatchText(list.front(), in, true, object, 0);
  for (CPatchRecord& record : list) ReadPatchText(record, in, false, object, 0);

  CPatchBankState& state = GetCurrentState();
  state.name = GT::CSplitPath(path, '/').name;
  state.lists.resize(kPartCount);
  state.lists[0] = std::move(list);
  return true;
}
