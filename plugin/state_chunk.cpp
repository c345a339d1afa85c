// The instance's state as the host keeps it: records of two big-endian integers, one record per
// stored parameter {parameter code, number}, then one per controller {0x10000000 + controller,
// code of the assigned parameter or -1}. The reader also takes records of two 64-bit fields.
#include <algorithm>

#include "plugin/buffer_accessor.h"
#include "plugin/conductor.h"
#include "qel/model/buffer_object.h"
#include "qel/model/value.h"

namespace {

void AppendBigEndian(std::vector<uint8_t>& out, int32_t number) {
  const auto u = static_cast<uint32_t>(number);
  out.push_back(static_cast<uint8_t>(u >> 24));
  out.push_back(static_cast<uint8_t>(u >> 16));
  out.push_back(static_cast<uint8_t>(u >> 8));
  out.push_back(static_cast<uint8_t>(u));
}

// `width` bytes folded big-endian; bytes above the low 32 bits fall off.
int32_t ReadField(const uint8_t* bytes, size_t width) {
  uint32_t u = 0;
  for (size_t i = 0; i < width; ++i) u = (u << 8) | bytes[i];
  return static_cast<int32_t>(u);
}

bool IsControllerKey(int32_t key) {
  return static_cast<uint32_t>(key) - static_cast<uint32_t>(CCcAssignTable::kCcRecordBase) <
         static_cast<uint32_t>(CCcAssignTable::kControllerCount);
}

}  // namespace

bool AConductor::SaveChunk(std::vector<uint8_t>& chunk) const {
  if (!GetBufferObject()) return false;
  const int count = table.GetCount();
  for (int entry = 0; entry < count; ++entry) {
    const CQelValue* value = table.GetValue(entry);
    if (!value || !table.IsStored(entry)) continue;  // a row the script lacks has no state
    AppendBigEndian(chunk, table.GetId(entry));
    AppendBigEndian(chunk, value->GetNumber());
  }
  for (int32_t controller = 0; controller < CCcAssignTable::kControllerCount; ++controller) {
    const auto [key, id] = table.GetCcRecord(controller);
    AppendBigEndian(chunk, key);
    AppendBigEndian(chunk, id);
  }
  return true;
}

void AConductor::RestoreChunk(const std::vector<uint8_t>& chunk) {
  CQelBufferObject* buffers = GetBufferObject();
  if (!buffers) return;
  const int32_t count = table.GetCount();
  const int32_t threshold = ((count + CCcAssignTable::kControllerCount) * 64) / 5;
  const size_t width = static_cast<size_t>(threshold) < chunk.size() ? 8 : 4;
  // An incomplete last record is left out: nothing is read past the end.
  const size_t records = chunk.size() / (2 * width);
  auto key = [&](size_t r) { return ReadField(&chunk[2 * width * r], width); };
  auto number = [&](size_t r) { return ReadField(&chunk[2 * width * r + width], width); };

  // A chunk of which no record is ours (another plug-in's, or noise) changes nothing.
  bool ours = false;
  for (size_t r = 0; r < records && !ours; ++r) {
    const int entry = CCcAssignTable::FindById(key(r));
    ours = IsControllerKey(key(r)) ||
           (entry >= 0 && table.IsStored(entry) && table.GetValue(entry) != nullptr);
  }
  if (!ours) return;

  table.ApplyDefaultMapping(-1);
  for (size_t r = 0; r < records; ++r) {
    if (table.AssignById(key(r), number(r))) continue;
    const int entry = CCcAssignTable::FindById(key(r));
    if (entry < 0 || !table.IsStored(entry)) continue;
    if (CQelValue* value = table.GetValue(entry)) {
      // Through the handler like a panel edit: the engine and the host hear of it.
      buffers->SetValueNumber(value, table.ClampNumber(entry, number(r)), true);
    }
  }
  for (CQelValue* name : CCcAssignTable::GetPatchNameValues(buffers))
    if (name) buffers->MarkChanged(name);
  buffers->UpdateViews();
  buffers->FlushChanges();
}
