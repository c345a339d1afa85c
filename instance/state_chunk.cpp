// The instance's state as the host keeps it: records of two big-endian integers. One record per
// stored parameter {parameter code, number}, one per other value of the patch in the same form,
// then one per controller {0x10000000 + controller, code of the assigned parameter or -1}. A
// reader skips the records it does not know, so a chunk from before the patch values were added
// still loads. The reader also takes records of two 64-bit fields.
#include <algorithm>
#include <unordered_set>
#include <utility>

#include "instance/cc_assign_table.h"
#include "instance/model_bridge.h"
#include "services/buffer_accessor.h"
#include "qel/model/buffer_object.h"
#include "qel/model/value.h"
#include "toolkit/byte_vector.h"

namespace {

void AppendBigEndian(std::vector<uint8_t>& out, int32_t number) {
  GT::AppendBytes(out, GT::EncodeInt32(number, true));
}

// The records of a chunk read with fields of `width` bytes, each field folded big-endian into
// 32 bits (the high bytes of a 64-bit field fall off). An incomplete last record is left out:
// nothing is read past the end.
std::vector<std::pair<int32_t, int32_t>> ReadRecords(const std::vector<uint8_t>& chunk,
                                                     size_t width) {
  auto fold = [width](const uint8_t* field) {
    uint32_t folded = 0;
    for (size_t k = 0; k < width; ++k) folded = folded << 8 | field[k];
    return static_cast<int32_t>(folded);
  };
  std::vector<std::pair<int32_t, int32_t>> records;
  records.reserve(chunk.size() / (2 * width));
  for (size_t at = 0; chunk.size() - at >= 2 * width; at += 2 * width)
    records.emplace_back(fold(chunk.data() + at), fold(chunk.data() + at + width));
  return records;
}

}  // namespace

bool CModelBridge::SaveChunk(CQelBufferObject* buffers, std::vector<uint8_t>& chunk) {
  if (!buffers) return false;
  // One state: host changes the UI step has not taken yet are part of it, and no other thread
  // edits the model while it is read.
  CQelBufferObject::CLock lock(*buffers);
  FlushHostChanges(buffers);
  const int count = m_table.GetCount();
  for (int entry = 0; entry < count; ++entry) {
    const CQelValue* value = m_table.GetValue(entry);
    if (!value || !m_table.IsStored(entry)) continue;  // a row the script lacks has no state
    AppendBigEndian(chunk, m_table.GetCode(entry));
    AppendBigEndian(chunk, value->GetNumber());
  }
  for (const auto& [code, value] : m_extraValues) {
    AppendBigEndian(chunk, code);
    AppendBigEndian(chunk, value->GetNumber());
  }
  for (int32_t controller = 0; controller < CCcAssignTable::kControllerCount; ++controller) {
    const auto [key, code] = m_table.GetCcRecord(controller);
    AppendBigEndian(chunk, key);
    AppendBigEndian(chunk, code);
  }
  return true;
}

CQelValue* CModelBridge::FindExtraValue(int32_t code) const {
  const auto it = std::lower_bound(m_extraValues.begin(), m_extraValues.end(), code,
                                   [](const auto& pair, int32_t key) { return pair.first < key; });
  return it != m_extraValues.end() && it->first == code ? it->second : nullptr;
}

bool CModelBridge::ReadChunk(const std::vector<uint8_t>& chunk,
                             std::vector<std::pair<int32_t, int32_t>>& records) const {
  auto isTableKey = [this](int32_t key) {
    const int entry = m_table.FindByCode(key);
    return entry >= 0 && m_table.IsStored(entry) && m_table.GetValue(entry) != nullptr;
  };
  // Distinct keys: the high halves of 64-bit fields read as many equal keys, and one of the
  // patch's codes may be 0.
  auto knownKeys = [&](const std::vector<std::pair<int32_t, int32_t>>& read) {
    std::unordered_set<int32_t> keys;
    for (const auto& record : read) keys.insert(record.first);
    return static_cast<size_t>(std::count_if(keys.begin(), keys.end(), [&](int32_t key) {
      return CCcAssignTable::IsCcRecordKey(key) || isTableKey(key) ||
             FindExtraValue(key) != nullptr;
    }));
  };

  // The field width is the one under which more records name something of ours: the number of
  // records depends on the script, so the length alone does not tell. Only when both readings
  // know as many (nothing of ours, or too little to tell) does the length decide.
  std::vector<std::pair<int32_t, int32_t>> narrow = ReadRecords(chunk, 4);
  std::vector<std::pair<int32_t, int32_t>> wide = ReadRecords(chunk, 8);
  const size_t knownNarrow = knownKeys(narrow), knownWide = knownKeys(wide);
  bool useWide = knownWide > knownNarrow;
  if (knownWide == knownNarrow) {
    const int32_t count = m_table.GetCount();
    const int32_t threshold = ((count + CCcAssignTable::kControllerCount) * 64) / 5;
    useWide = static_cast<size_t>(threshold) < chunk.size();
  }
  const std::vector<std::pair<int32_t, int32_t>>& all = useWide ? wide : narrow;

  // A chunk of which no record is ours (another plug-in's, or noise) changes nothing.
  bool ours = false;
  for (size_t r = 0; r < all.size() && !ours; ++r)
    ours = CCcAssignTable::IsCcRecordKey(all[r].first) || isTableKey(all[r].first);
  if (!ours) return false;

  // Only the last record of a key counts. Each key is written once, in the order of its last
  // record, so that a long chunk costs one model write per key instead of one per record.
  std::unordered_set<int32_t> seen;
  records.clear();
  for (size_t r = all.size(); r-- > 0;)
    if (seen.insert(all[r].first).second) records.push_back(all[r]);
  std::reverse(records.begin(), records.end());
  return true;
}

void CModelBridge::WriteChunk(CQelBufferObject& buffers,
                              const std::vector<std::pair<int32_t, int32_t>>& records) {
  CQelBufferObject::CLock lock(buffers);
  m_restoring.store(true, std::memory_order_relaxed);
  m_table.ApplyDefaultMapping(-1);
  for (const auto& [code, value] : records) {
    if (m_table.AssignByCode(code, value)) continue;
    const int entry = m_table.FindByCode(code);
    if (entry >= 0 && m_table.IsStored(entry)) {
      if (CQelValue* target = m_table.GetValue(entry)) {
        // Through the handler: the engine hears of it, the host once the whole state is in.
        buffers.SetValueNumber(target, m_table.ClampNumber(entry, value), true);
      }
      continue;
    }
    if (CQelValue* extra = FindExtraValue(code)) {
      const CQelValueDefinition* d = extra->GetDefinition();
      const int32_t low = std::min(d->minimum, d->maximum), high = std::max(d->minimum, d->maximum);
      buffers.SetValueNumber(extra, std::clamp(value, low, high), true);
    }
  }
  for (CQelValue* name : CCcAssignTable::GetPatchNameValues(&buffers))
    if (name) buffers.MarkChanged(name);
  m_restoring.store(false, std::memory_order_relaxed);
  buffers.UpdateViews();
  buffers.FlushChanges();
  RefreshRowNumbers();
}
