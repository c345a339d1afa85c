// The instance's state as the host keeps it: records of two big-endian integers, one record per
// stored parameter {parameter code, number}, then one per controller {0x10000000 + controller,
// code of the assigned parameter or -1}. The reader also takes records of two 64-bit fields.
#include <utility>

#include "plugin/buffer_accessor.h"
#include "plugin/conductor.h"
#include "qel/model/buffer_object.h"
#include "qel/model/value.h"
#include "toolkit/byte_vector.h"

namespace {

void AppendBigEndian(std::vector<uint8_t>& out, int32_t number) {
  GT::AppendBytes(out, GT::EncodeInt32(number, true));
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
  // Each field folds big-endian into 32 bits (the high bytes of a 64-bit field fall off). An
  // incomplete last record is left out: nothing is read past the end.
  std::vector<std::pair<int32_t, int32_t>> records;
  GT::ByteCursor cursor{&chunk};
  GT::ByteVector key, number;
  while (GT::TakeBytes(cursor, width, key) && GT::TakeBytes(cursor, width, number))
    records.emplace_back(GT::DecodeInt32(key, true), GT::DecodeInt32(number, true));

  // A chunk of which no record is ours (another plug-in's, or noise) changes nothing.
  bool ours = false;
  for (size_t r = 0; r < records.size() && !ours; ++r) {
    const int entry = CCcAssignTable::FindById(records[r].first);
    ours = CCcAssignTable::IsCcRecordKey(records[r].first) ||
           (entry >= 0 && table.IsStored(entry) && table.GetValue(entry) != nullptr);
  }
  if (!ours) return;

  table.ApplyDefaultMapping(-1);
  for (const auto& [id, value] : records) {
    if (table.AssignById(id, value)) continue;
    const int entry = CCcAssignTable::FindById(id);
    if (entry < 0 || !table.IsStored(entry)) continue;
    if (CQelValue* target = table.GetValue(entry)) {
      // Through the handler like a panel edit: the engine and the host hear of it.
      buffers->SetValueNumber(target, table.ClampNumber(entry, value), true);
    }
  }
  for (CQelValue* name : CCcAssignTable::GetPatchNameValues(buffers))
    if (name) buffers->MarkChanged(name);
  buffers->UpdateViews();
  buffers->FlushChanges();
}
