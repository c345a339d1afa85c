// Bank files: the 16-byte magic, the model tag, then 64 entries of a 16-character name and a
// record. Nothing in the file gives a count or a size: the record size is the program's own.
#include <fstream>
#include <sstream>

#include "patch/patch_bank.h"
#include "patch/patch_file_ops.h"
#include "services/product_info.h"
#include "toolkit/paths.h"

namespace {

const char* const kCurrentMagic = "QelBankFile00003";
const std::vector<std::string> kAcceptedMagics = {"QelBankFile00001", "QelBankFile00002",
                                                  kCurrentMagic};

std::string ModelTag() { return CProductInfo::GetInstance().GetModelCode(); }

int64_t BankFileSize(const std::vector<CPatchRecord>& list) {
  int64_t size = 16 + static_cast<int64_t>(ModelTag().size());
  for (const CPatchRecord& record : list)
    size += kPatchNameLength + static_cast<int64_t>(record.size());
  return size;
}

}  // namespace

bool CPatchRecord::Read(std::istream& in, int part) {
  std::string name(kPatchNameLength, '\0');
  if (!in.read(name.data(), kPatchNameLength)) return false;
  if (!empty() && !in.read(reinterpret_cast<char*>(data()), static_cast<std::streamsize>(size())))
    return false;
  SetPatchName(*this, name, part);
  return true;
}

bool CPatchRecord::Write(std::ostream& out, int part) const {
  const std::string name = GetPatchName(*this, part);
  out.write(name.data(), static_cast<std::streamsize>(name.size()));
  out.write(reinterpret_cast<const char*>(data()), static_cast<std::streamsize>(size()));
  return static_cast<bool>(out);
}

bool ReadBankMagic(std::istream& in, const std::vector<std::string>& accepted, std::string& magic) {
  if (accepted.empty()) return false;
  std::string bytes(accepted.front().size(), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
  for (const std::string& candidate : accepted) {
    if (bytes == candidate) {
      magic = bytes;
      return true;
    }
  }
  return false;
}

bool ReadModelTag(std::istream& in, const std::vector<std::string>& accepted) {
  for (const std::string& tag : accepted) {
    std::string bytes(tag.size(), '\0');
    if (in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) && bytes == tag)
      return true;
    in.clear();
    in.seekg(-static_cast<std::streamoff>(in.gcount()), std::ios::cur);
    if (!in) return false;
  }
  return false;
}

bool CPatchBank::ReadFile(const std::string& path, CQelSystemObject*) {
  const CPatchRecord& defaultRecord = GetInitialPatch(0);
  // Without room for the name a record cannot carry its entry's name field.
  if (defaultRecord.size() < static_cast<size_t>(kPatchNameEnd)) return false;
  std::ifstream file(GT::ToNativePath(path), std::ios::binary);
  if (!file.is_open()) return false;

  std::string magic;
  if (!ReadBankMagic(file, kAcceptedMagics, magic)) return false;
  if (!ReadModelTag(file, {ModelTag()})) return false;
  // Everything is read aside first: a short file leaves the bank as it was.
  std::vector<CPatchRecord> list(kPatchesPerBank, defaultRecord);
  for (CPatchRecord& record : list)
    if (!record.Read(file, 0)) return false;
  file.close();
  if (file.fail()) return false;

  CPatchBankState& state = GetCurrentState();
  state.name = GT::CSplitPath(path, '/').name;
  state.lists.resize(kPartCount);
  state.lists[0] = std::move(list);
  return true;
}

bool CPatchBank::CheckFreeSpace(const std::string& path) const {
  return CPatchFileOps::QueryFreeSpace(path, BankFileSize(GetCurrentState().lists.at(0)));
}

bool CPatchBank::WriteFile(const std::string& path) const {
  if (!CheckFreeSpace(path)) return false;
  std::ostringstream bytes;
  bytes << kCurrentMagic << ModelTag();
  for (const CPatchRecord& record : GetCurrentState().lists.at(0)) record.Write(bytes, 0);

  // The bank file is replaced only by a complete file that has reached the disk, so a failure
  // at any step leaves the old bank in place.
  return WriteFileSafely(path, bytes.str());
}
