/*
 * Keeps the bank folders' bookkeeping: a list of installed-bank keys stored one per line, a folder
 * listing filtered by extension, and a unique-name rule. CollectNewBanks uses ListFilesByExtension
 * and extends the same key list that ReadInstalledBankList fills and WriteInstalledBankList
 * stores. A key is added as soon as its file is collected, so a file counts as new only once.
 */
#include "patch/installed_banks.h"

#include <algorithm>
#include <fstream>

#include "patch/patch_file_ops.h"
#include "toolkit/paths.h"
#include "toolkit/string_ops.h"

bool ReadInstalledBankList(const std::string& path, std::vector<std::string>& list) {
  std::ifstream file(GT::ToNativePath(path), std::ios::binary);
  if (!file.is_open()) return false;
  // The list is cleared only after the file opens, so a missing or unreadable file leaves the
  // caller's list as it was.
  list.clear();
  for (std::string line; std::getline(file, line);) {
    // The writer ends each line with "\r\n" and getline leaves the '\r', so it is dropped here so
    // read keys compare equal to written ones; an empty line still becomes an empty key.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    list.push_back(line);
  }
  return true;
}

bool WriteInstalledBankList(const std::string& path, const std::vector<std::string>& list) {
  std::string text;
  // Every entry, the last included, gets its own line ending, so a read gives back the same
  // entries.
  for (const std::string& entry : list) text += entry + "\r\n";
  return WriteFileSafely(path, text);
}

bool ListFilesByExtension(const std::string& folder, const std::string& extension, bool namesOnly,
                          std::vector<std::string>& files) {
  files.clear();
  std::vector<std::string> all;
  if (!CPatchFileOps::ListFolder(folder, all)) return false;
  for (const std::string& path : all) {
    const GT::CSplitPath split(path, '/');
    if (GT::CompareNoCase(split.extension, extension) != 0) continue;
    files.push_back(namesOnly ? split.name : path);
  }
  // A folder that lists but has no matching file also gives false.
  return !files.empty();
}

bool CollectNewBanks(const std::string& folder, const std::string& prefix,
                     const std::string& extension, std::vector<std::string>& files,
                     std::vector<std::string>& installed) {
  std::vector<std::string> found;
  // The result is not checked: a folder that cannot be listed just adds nothing.
  ListFilesByExtension(folder, extension, false, found);
  bool added = false;
  for (const std::string& path : found) {
    const std::string key = prefix + GT::CSplitPath(path, '/').name;
    // std::find compares keys with case, unlike the names in MakeUniqueName.
    if (std::find(installed.begin(), installed.end(), key) != installed.end()) continue;
    files.push_back(path);
    installed.push_back(key);
    added = true;
  }
  return added;
}

bool MakeUniqueName(const std::string& name, const std::vector<std::string>& names,
                    std::string& unique) {
  const auto taken = [&](const std::string& candidate) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return GT::CompareNoCase(n, candidate) == 0; });
  };
  std::string candidate = name;
  for (int counter = 0;;) {
    if (!taken(candidate)) {
      unique = candidate;
      return true;
    }
    // For "Initial" with "Initial" and "initial 1" taken, the second candidate matches despite its
    // case, and "Initial 2" is returned.
    candidate = name + " " + std::to_string(++counter);
    // The check follows the increment, so "name 999" is the last candidate tested; "name 1000" is
    // stored but never compared.
    if (counter == 1000) {
      unique = candidate;
      return false;
    }
  }
}
