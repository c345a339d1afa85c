/*
 * Sorts import paths by extension into single-file and grouped readers, and reads hardware patch
 * files into the current bank. Such a file is a 48-byte header followed by chunks with 32-byte
 * headers. An "XLK " chunk marks the model entries naming this product, and a later "PATs" chunk
 * with as many entries holds the patches; each marked patch is read value by value into the
 * exchange blocks and stored into the next bank record. CHardwareFile counts unread bytes so that
 * counts from the file are checked before use. On any failure the exchange blocks are restored and
 * the bank is left as it was.
 */
#include "patch/hardware_import.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>

#include "patch/installed_banks.h"
#include "patch/patch_manager.h"
#include "patch/patch_record.h"
#include "services/product_info.h"
#include "qel/model/buffer_object.h"
#include "qel/model/error_out.h"
#include "qel/model/struct.h"
#include "qel/model/system_object.h"
#include "qel/model/value.h"
#include "toolkit/paths.h"
#include "toolkit/string_ops.h"

namespace {

constexpr size_t kFileHeaderSize = 48;
constexpr size_t kChunkHeaderSize = 32;
constexpr uint32_t kModelEntrySize = 32;
constexpr size_t kModelNameOffset = 16;
constexpr size_t kModelNameSize = 16;
constexpr size_t kNameBlockSize = 64;
constexpr size_t kNameLength = 16;
// Value positions with a layout of their own: the first and last value without bytes in the file,
// the name block, the value whose file number counts from its default, and the range whose file
// numbers count from 0 where the values count from 1.
constexpr int32_t kFirstAbsentValue = 64;
constexpr int32_t kLastAbsentValue = 71;
constexpr int32_t kNameValue = 72;
constexpr int32_t kRelativeValue = 19;
constexpr int32_t kFirstZeroBasedValue = 600;
constexpr int32_t kLastZeroBasedValue = 615;

const char kGroupPrefix[] = "EXOLINK_PATCH";
// The prefix's length without its terminator, 13 characters.
constexpr size_t kGroupPrefixLength = sizeof kGroupPrefix - 1;

// Little-endian: the bytes 01 02 03 04 give 0x04030201.
uint32_t Get32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// A binary file with the count of bytes not yet read, so that no count from the file is
// trusted before it is compared with what is there.
class CHardwareFile {
 public:
  explicit CHardwareFile(const std::string& path) : m_in(GT::ToNativePath(path), std::ios::binary) {
    if (!m_in.is_open()) return;
    m_in.seekg(0, std::ios::end);
    // A failed tellg gives -1, which leaves the remaining count at zero so every read fails.
    const std::streamoff size = m_in.tellg();
    m_in.seekg(0, std::ios::beg);
    m_remaining = size > 0 ? static_cast<uint64_t>(size) : 0;
  }
  bool IsOpen() const { return m_in.is_open() && m_in.good(); }
  uint64_t Remaining() const { return m_remaining; }
  bool Read(char* out, size_t count) {
    // The count is checked against the bytes left before reading, and the remaining count changes
    // only on success.
    if (count > m_remaining || !m_in.read(out, static_cast<std::streamsize>(count))) return false;
    m_remaining -= count;
    return true;
  }
  bool Skip(uint64_t count) {
    if (count > m_remaining || !m_in.seekg(static_cast<std::streamoff>(count), std::ios::cur))
      return false;
    m_remaining -= count;
    return true;
  }
  std::istream& Stream() { return m_in; }
  // The stream of values reads through Read's bookkeeping too.
  void Consumed(uint64_t count) { m_remaining -= std::min(count, m_remaining); }

 private:
  std::ifstream m_in;
  uint64_t m_remaining = 0;
};

bool IsProductEntry(const char* entry) {
  const char* name = entry + kModelNameOffset;
  // The name is the entry's bytes 16 to 31 up to the first zero byte, or all 16 if there is none,
  // compared exactly with the product name.
  const size_t length = std::find(name, name + kModelNameSize, '\0') - name;
  return std::string(name, length) == CProductInfo::GetInstance().GetProductName();
}

// Characters 4k to 4k+3 of the name are bytes 4k+3 down to 4k of the block.
std::string NameFromBlock(const std::array<char, kNameBlockSize>& block) {
  std::string name(kNameLength, ' ');
  // Each group of four is reversed, so character 0 is byte 3 and character 5 is byte 6; only the
  // block's first 16 bytes are used.
  for (size_t k = 0; k < kNameLength; ++k) name[k] = block[k / 4 * 4 + 3 - k % 4];
  return name;
}

bool ReadPatchValues(CQelSystemObject* object, CHardwareFile& file) {
  // Positions start at zero for each entry, so the special positions apply within one patch.
  int32_t position = 0;
  const std::streamoff start = file.Stream().tellg();
  for (CQelStruct* block : GetPatchStructs(object, 0, kBlockSetExchange, true))
    if (!ReadHardwarePatchValues(block, file.Stream(), position)) return false;
  // The values are read from the raw stream, so the bytes consumed are measured by stream position
  // and charged to the count afterwards.
  file.Consumed(static_cast<uint64_t>(file.Stream().tellg() - start));
  return true;
}

bool ReadChunks(CQelSystemObject* object, CHardwareFile& file, uint32_t chunkCount,
                std::vector<CPatchRecord>& records) {
  // Kept across chunks: the XLK chunk's selection decides which PATs entries are read.
  std::vector<bool> taken;
  for (uint32_t chunk = 0; chunk < chunkCount; ++chunk) {
    char header[kChunkHeaderSize];
    // Every chunk header keeps bytes 4 to 7 zero; the data size, entry count and entry size follow
    // at offsets 8, 16 and 20.
    if (!file.Read(header, sizeof header) || Get32(header + 4) != 0) return false;
    const std::string tag(header, 4);
    const uint32_t dataSize = Get32(header + 8);
    const uint32_t entryCount = Get32(header + 16);
    const uint32_t entrySize = Get32(header + 20);
    if (tag == "XLK ") {
      // The count sizes the selection only once the file is known to hold its entries.
      if (entryCount == 0 || uint64_t{entryCount} * kModelEntrySize > file.Remaining())
        return false;
      taken.resize(entryCount, false);
      size_t takenCount = 0;
      for (uint32_t i = 0; i < entryCount; ++i) {
        char entry[kModelEntrySize];
        if (!file.Read(entry, sizeof entry)) return false;
        taken[i] = IsProductEntry(entry);
        takenCount += taken[i] ? 1 : 0;
      }
      // At least one entry must match the product and no more than kPatchesPerBank may, which caps
      // the records written below.
      if (takenCount == 0 || takenCount > static_cast<size_t>(kPatchesPerBank)) return false;
    } else if (tag == "PATs") {
      // The patches must match the model list one for one, so a PATs chunk with no earlier XLK
      // chunk passes only when it has no entries.
      if (entryCount != taken.size()) return false;
      size_t target = 0;
      for (uint32_t i = 0; i < entryCount; ++i) {
        if (!taken[i]) {
          // Unselected entries are skipped by the header's entry size; selected ones are read
          // value by value instead.
          if (!file.Skip(entrySize)) return false;
          continue;
        }
        if (!ReadPatchValues(object, file)) return false;
        // Selected patches fill the records from the first one on, in file order, and later
        // records keep what the bank had.
        StoreBufferToRecord(object, records[target++], 0, kBlockSetExchange);
        object->bufferObject->FlushChanges();
      }
    } else if (!file.Skip(dataSize)) {
      return false;
    }
  }
  return true;
}

bool EqualsNoCase(const std::string& a, const char* b) { return GT::CompareNoCase(a, b) == 0; }

}  // namespace

void ClassifyImportFile(const std::string& path, ImportReader& reader, ImportGroupReader& group) {
  // Both start null, so an unrecognised path comes back with neither set.
  reader = nullptr;
  group = nullptr;
  const GT::CSplitPath split(path, '/');
  if (EqualsNoCase(split.extension, ".bin")) {
    reader = ImportBankFile;
  } else if (EqualsNoCase(split.extension, ".txt")) {
    reader = ImportPatchList;
  } else if (EqualsNoCase(split.extension, ".o5p")) {
    reader = ImportHardwarePatchFile;
  } else if (EqualsNoCase(split.extension, ".PRM") && split.name.size() > kGroupPrefixLength &&
             EqualsNoCase(split.name.substr(0, kGroupPrefixLength), kGroupPrefix)) {
    group = ImportHardwarePatchGroup;
  }
}

bool ClassifyImportFiles(const std::vector<std::string>& paths,
                         std::vector<ImportFileEntry>& singles,
                         std::vector<ImportGroupEntry>& groups) {
  // The lists are appended to, not cleared, and the result is true when at least one path was
  // classified.
  bool any = false;
  for (const std::string& path : paths) {
    ImportReader reader = nullptr;
    ImportGroupReader group = nullptr;
    ClassifyImportFile(path, reader, group);
    if (reader) {
      singles.push_back({path, reader});
    } else if (group) {
      auto it = std::find_if(groups.begin(), groups.end(),
                             [&](const ImportGroupEntry& e) { return e.reader == group; });
      // Paths with the same group reader share one entry, kept in first-seen order.
      if (it == groups.end()) it = groups.insert(groups.end(), ImportGroupEntry{group, {}});
      it->paths.push_back(path);
    } else {
      continue;
    }
    any = true;
  }
  return any;
}

std::vector<std::string> GetExtraImportExtensions() { return {".o5p"}; }

bool ImportBankFile(CQelSystemObject* object, const std::string& path, CPatchBank& bank) {
  return bank.ReadFile(path, object);
}

bool ImportPatchList(CQelSystemObject* object, const std::string& path, CPatchBank& bank) {
  return bank.ReadText(path, object);
}

bool ImportHardwarePatchGroup(CQelSystemObject* object, const std::vector<std::string>& paths,
                              bool& bankAdded) {
  return CPatchManager::GetInstance().ImportPatchFiles(object, paths, bankAdded);
}

bool ReadHardwarePatchValues(CQelStruct* target, std::istream& in, int32_t& position) {
  if (!target) return false;
  // Children are read first, then the struct's own values. Position is shared by reference, so the
  // numbering runs on across structs and blocks.
  if (std::vector<CQelStruct*>* children = target->GetChildStructs())
    for (CQelStruct* child : *children)
      if (!ReadHardwarePatchValues(child, in, position)) return false;
  std::vector<CQelValue>* values = target->GetValues();
  if (!values) return true;
  CQelBufferObject* buffers = target->GetOwner() ? target->GetOwner()->bufferObject : nullptr;
  for (CQelValue& value : *values) {
    const int32_t p = position++;
    // Positions 64 to 71 take no bytes, position 72 takes the 64-byte name block, and every other
    // value takes four bytes.
    if (p >= kFirstAbsentValue && p <= kLastAbsentValue) continue;
    if (p == kNameValue) {
      std::array<char, kNameBlockSize> block{};
      if (!in.read(block.data(), static_cast<std::streamsize>(block.size()))) return false;
      value.SetText(NameFromBlock(block));
    } else {
      char bytes[4];
      if (!in.read(bytes, sizeof bytes)) return false;
      // In 64 bits: a number near the ends of 32 bits must still clamp once it is moved.
      int64_t n = static_cast<int32_t>(Get32(bytes));
      if (p == kRelativeValue && value.GetDefinition()) n += value.GetDefinition()->defaultNumber;
      // A file value of 0 at position 600 becomes 1, and at position 19 a file value of 5 with a
      // default of 60 becomes 65.
      if (p >= kFirstZeroBasedValue && p <= kLastZeroBasedValue) n += 1;
      // With a default of 10, a file value of 0x7FFFFFFF at position 19 sums to 2147483657, which
      // clamps to 2147483647.
      value.SetNumberClamped(static_cast<int32_t>(std::clamp<int64_t>(
          n, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
    }
    // Without an owner there is no buffer object, and the value is set without being marked
    // changed.
    if (buffers) buffers->MarkChanged(&value);
  }
  return true;
}

bool ImportHardwarePatchFile(CQelSystemObject* object, const std::string& path, CPatchBank& bank) {
  if (!object || !object->bufferObject) return false;
  CHardwareFile file(path);
  if (!file.IsOpen()) return false;
  char header[kFileHeaderSize];
  if (!file.Read(header, sizeof header) || std::string(header, 4) != "O5P " ||
      Get32(header + 4) != 0)
    return false;

  CQelBufferObject& buffers = *object->bufferObject;
  CQelBufferObject::CLock lock(buffers);
  // The exchange blocks are put back when the file turns out bad.
  CPatchRecord saved;
  StoreBufferToRecord(object, saved, 0, kBlockSetExchange);
  // The bank is read into a copy, so a failed import leaves its list untouched.
  std::vector<CPatchRecord> records = bank.GetCurrentState().lists.at(0);
  // The chunk count is the header's bytes 8 to 11, and a stream gone bad fails the import even if
  // parsing succeeded.
  if (!ReadChunks(object, file, Get32(header + 8), records) || file.Stream().bad()) {
    LoadRecordToBuffer(saved, object, 0, kBlockSetExchange);
    buffers.FlushChanges();
    return false;
  }
  bank.GetCurrentState().lists[0] = std::move(records);
  return true;
}

bool CPatchManager::ImportPatchFiles(CQelSystemObject*, const std::vector<std::string>& paths,
                                     bool& bankAdded) {
  // The unit's parameter files are not read: their patches come as default patches.
  CPatchBank bank;
  // Any paths mean a bank is added. With none, bankAdded keeps the caller's value, and a true
  // value still adds a bank.
  if (!paths.empty()) bankAdded = true;
  if (!bankAdded) return true;
  std::string unique;
  const bool found = MakeUniqueName("Import", GetBankNames(), unique);
  bank.GetCurrentState().name = unique;
  m_banks.push_back(std::move(bank));
  // Said plainly, so that nobody takes the default patches for the unit's.
  CQelErrorOut::ReportText("The patches of the parameter files were not read: the new bank \"" +
                           unique + "\" holds default patches.\n");
  // The bank is added even when MakeUniqueName reports false, and that report is the result.
  return found;
}
