#pragma once
// A patch is the raw bytes of a fixed list of parameter blocks of an instance's tree, block after
// block, each block depth first. The record carries no header, length or checksum: its size
// follows from the description script and is the same for every record of a running program.
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

class CQelStruct;
class CQelSystemObject;

class CPatchRecord : public std::vector<uint8_t> {
 public:
  using std::vector<uint8_t>::vector;

  // One entry of a bank file: the 16-character name field, then the record's bytes. Read fills
  // exactly as many bytes as the record already has and then writes the name field into them;
  // false at a short read.
  bool Read(std::istream& in, int part);
  bool Write(std::ostream& out, int part) const;
};

// Block set 0 is the sound being edited ("fm.PATCH"...), block set 1 its exchange form (the
// hardware unit's user memory and the patch list files).
enum : int { kBlockSetEdit = 0, kBlockSetExchange = 1 };

// The 16-character name, held as 32 nibble bytes (high nibble first) from this record byte on.
constexpr int32_t kPatchNameOffset = 140;
constexpr int32_t kPatchNameLength = 16;
// The smallest record that can hold the name.
constexpr int32_t kPatchNameEnd = kPatchNameOffset + 2 * kPatchNameLength;

int32_t GetPatchNameOffset(int part);
// Always 16 characters; a byte the record lacks reads as a space.
std::string GetPatchName(const CPatchRecord& record, int part);
// Cuts or pads (with spaces) the text to 16 characters; writes only bytes the record has.
void SetPatchName(CPatchRecord& record, const std::string& text, int part);

// The blocks of a block set found through the instance's application accessor, in record order:
// all seven, or only the three patch blocks when `withoutCommon` is set. A block that the
// script does not define is left out.
std::vector<CQelStruct*> GetPatchStructs(CQelSystemObject* object, int part, int blockSet,
                                         bool withoutCommon);
// The number of values in a struct and in all its child structs.
int CountStructValues(const CQelStruct* s);

// Copies the record into the block set's leaves (each as one edit through the buffer object),
// stopping at the first leaf the remaining bytes cannot fill. The caller flushes.
void LoadRecordToBuffer(const CPatchRecord& record, CQelSystemObject* object, int part,
                        int blockSet);
// Rebuilds the record from the block set's leaves.
void StoreBufferToRecord(CQelSystemObject* object, CPatchRecord& record, int part, int blockSet);

// Hardware addresses: four 7-bit groups, most significant first, as the exclusive messages
// carry them. Invalid arguments give kInvalidPatchAddress, which no 28-bit address can equal.
constexpr uint32_t kInvalidPatchAddress = 0xFFFFFFFFu;
uint32_t GetTemporaryPatchAddress(int subKind, int block);
uint32_t GetUserPatchAddress(int slot, int patchIndex, int block);
