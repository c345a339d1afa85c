#pragma once
// The bank folders: listing bank files, the list of preset and second-folder banks already taken
// over ("/InstalledBankNames.dat"), and the unique-name rule every bank name passes through.
#include <string>
#include <vector>

// Keys "P/" + name (preset folder) and "O/" + name (second maker folder); compared with case.
bool ReadInstalledBankList(const std::string& path, std::vector<std::string>& list);
bool WriteInstalledBankList(const std::string& path, const std::vector<std::string>& list);

// The folder's files whose extension equals `extension` without regard to case: full paths, or
// with `namesOnly` the names without folder and extension. True when the folder could be listed
// and a file matched.
bool ListFilesByExtension(const std::string& folder, const std::string& extension, bool namesOnly,
                          std::vector<std::string>& files);

// Appends every file of the folder whose key (prefix + name) is not yet installed, and its key.
bool CollectNewBanks(const std::string& folder, const std::string& prefix,
                     const std::string& extension, std::vector<std::string>& files,
                     std::vector<std::string>& installed);

// The name itself, or "name 1" to "name 999", whichever is first not among `names`. Bank names
// become file names, and Windows file names ignore case, so the comparison does too. False (with
// "name 1000" in `unique`) when all are taken.
bool MakeUniqueName(const std::string& name, const std::vector<std::string>& names,
                    std::string& unique);
