/*
 * Moves patch records into and out of an instance's parameter tree, and maps patch positions to
 * hardware addresses. Names are held as nibble pairs from a fixed record offset.
 * LoadRecordToBuffer and StoreBufferToRecord both walk the blocks chosen by GetPatchStructs, in
 * the depth-first leaf order of WalkLeaves, so a stored record loads back into the same leaves.
 */
#include "patch/patch_record.h"

#include "services/buffer_accessor.h"
#include "qel/model/buffer_object.h"
#include "qel/model/struct.h"
#include "qel/model/system_object.h"

namespace {

// The first four entries of each block-set row are the common blocks that withoutCommon skips.
constexpr int kCommonBlockCount = 4;

// Leaves in record order: a leaf's own bytes, then (for a node) its children in order.
template <typename Visit>
bool WalkLeaves(CQelStruct* s, Visit&& visit) {
  // A struct's own bytes are visited before its children; a false from visit ends the whole walk,
  // up through every level.
  if (std::vector<uint8_t>* data = s->GetData())
    if (!visit(s, *data)) return false;
  if (std::vector<CQelStruct*>* children = s->GetChildStructs())
    for (CQelStruct* child : *children)
      if (!WalkLeaves(child, visit)) return false;
  return true;
}

}  // namespace

int32_t GetPatchNameOffset(int) { return kPatchNameOffset; }

std::string GetPatchName(const CPatchRecord& record, int part) {
  const size_t offset = static_cast<size_t>(GetPatchNameOffset(part));
  std::string name(kPatchNameLength, ' ');
  for (size_t k = 0; k < static_cast<size_t>(kPatchNameLength); ++k) {
    const size_t high = offset + 2 * k;
    // Stops where the record lacks the low-nibble byte, so the remaining characters stay spaces;
    // character 3, for example, needs bytes 146 and 147.
    if (high + 1 >= record.size()) break;
    // Example: bytes 4 and 1 give 4 * 16 + 1 = 0x41.
    name[k] = static_cast<char>(static_cast<uint8_t>(record[high] * 16 + record[high + 1]));
  }
  return name;
}

void SetPatchName(CPatchRecord& record, const std::string& text, int part) {
  std::string name = text.substr(0, kPatchNameLength);
  name.resize(kPatchNameLength, ' ');
  const size_t offset = static_cast<size_t>(GetPatchNameOffset(part));
  for (size_t k = 0; k < name.size(); ++k) {
    const size_t high = offset + 2 * k;
    if (high + 1 >= record.size()) break;
    const uint8_t c = static_cast<uint8_t>(name[k]);
    record[high] = static_cast<uint8_t>(c >> 4);
    record[high + 1] = static_cast<uint8_t>(c & 0x0F);
  }
}

std::vector<CQelStruct*> GetPatchStructs(CQelSystemObject* object, int, int blockSet,
                                         bool withoutCommon) {
  std::vector<CQelStruct*> structs;
  const CBufferAccessorA* a = object ? GetApplicationAccessor(object->bufferObject) : nullptr;
  // No accessor, or a block set other than 0 or 1, gives an empty list.
  if (!a || blockSet < 0 || blockSet > 1) return structs;
  CQelStruct* const blocks[2][7] = {
      {a->GetSystemCommon(), a->GetSetupArp(), a->GetSetupDriftex(), a->GetSynthCommon(),
       a->GetPatch(), a->GetPatch2(), a->GetPatch3()},
      {a->GetDmSystemCommon(), a->GetDmSetupArp(), a->GetDmSetupDriftex(), a->GetDmSynthCommon(),
       a->GetUserPatch(), a->GetUserPatch2(), a->GetUserPatch3()},
  };
  // Absent blocks are left out, so the bytes of later blocks move up in the record.
  for (int i = withoutCommon ? kCommonBlockCount : 0; i < 7; ++i)
    if (blocks[blockSet][i]) structs.push_back(blocks[blockSet][i]);
  return structs;
}

void LoadRecordToBuffer(const CPatchRecord& record, CQelSystemObject* object, int part,
                        int blockSet) {
  if (!object || !object->bufferObject) return;
  CQelBufferObject& buffers = *object->bufferObject;
  // Seen by the host's threads (state chunk) as one change.
  CQelBufferObject::CLock lock(buffers);
  size_t offset = 0;
  for (CQelStruct* block : GetPatchStructs(object, part, blockSet, false)) {
    const bool complete =
        WalkLeaves(block, [&](CQelStruct* leaf, const std::vector<uint8_t>& data) {
          // The remaining bytes cannot fill this leaf: the walk stops, and this leaf and all later
          // ones keep their values.
          if (record.size() - offset < data.size()) return false;
          std::vector<uint8_t> bytes(
              record.begin() + static_cast<std::ptrdiff_t>(offset),
              record.begin() + static_cast<std::ptrdiff_t>(offset + data.size()));
          buffers.SetStructData(leaf, bytes);  // a refused leaf does not stop the copy
          offset += data.size();
          return true;
        });
    // An incomplete block also ends the loop over the remaining blocks.
    if (!complete) return;
  }
}

void StoreBufferToRecord(CQelSystemObject* object, CPatchRecord& record, int part, int blockSet) {
  // Cleared first, so a null object or buffer object yields an empty record.
  record.clear();
  if (!object || !object->bufferObject) return;
  CQelBufferObject::CLock lock(*object->bufferObject);
  for (CQelStruct* block : GetPatchStructs(object, part, blockSet, false))
    WalkLeaves(block, [&](CQelStruct*, const std::vector<uint8_t>& data) {
      record.insert(record.end(), data.begin(), data.end());
      return true;
    });
}

uint32_t GetTemporaryPatchAddress(int subKind, int block) {
  static const uint32_t kTable[3][3] = {
      {0x00600000u, 0x00680000u, 0x006C0000u},
      {0x00A00000u, 0x00A80000u, 0x00AC0000u},
      {0x00C00000u, 0x00C80000u, 0x00CC0000u},
  };
  if (subKind < 0 || subKind > 2 || block < 0 || block > 2) return kInvalidPatchAddress;
  // Rows are chosen by block and columns by subKind.
  return kTable[block][subKind];
}

uint32_t GetUserPatchAddress(int slot, int patchIndex, int block) {
  if (slot < 0 || slot > 3 || patchIndex < 0 || patchIndex > 63 || block < 0 || block > 2)
    return kInvalidPatchAddress;
  const uint32_t index = static_cast<uint32_t>(patchIndex);
  // Patches come in groups of eight. Patch 19 gives bank 2, number 3; in block 0, slot 0 that is
  // 0x04000000 + (2 << 21) + (3 << 14) = 0x0440C000.
  const uint32_t bank = index / 8;
  const uint32_t number = index % 8;
  if (block == 0) {
    switch (slot) {
      case 0: return 0x04000000u + (bank << 21) + (number << 14);
      case 1: return 0x08000000u + (bank << 21) + (number << 14);
      case 2: return 0x01C00000u + (bank << 18) + (number << 14);
      default: return 0x01E00000u + (bank << 18) + (number << 14);
    }
  }
  static const uint32_t kBase[2][4] = {
      {0x05000000u, 0x06000000u, 0x07000000u, 0x0D000000u},
      {0x09000000u, 0x0A000000u, 0x0B000000u, 0x0C000000u},
  };
  // Blocks 1 and 2 step by the whole index. Patch 19 in block 1, slot 0 gives 0x09000000 + (19 <<
  // 18) = 0x094C0000.
  return kBase[block - 1][slot] + (index << 18);
}

int CountStructValues(const CQelStruct* s) {
  int count = 0;
  // Children are counted recursively before the struct's own values are added.
  if (const auto* children = s->GetChildStructs())
    for (const CQelStruct* child : *children) count += CountStructValues(child);
  if (const auto* values = s->GetValues()) count += static_cast<int>(values->size());
  return count;
}
