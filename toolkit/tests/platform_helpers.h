#pragma once
// What the tests need to arrange or inspect on the platform itself.
#include <string>

namespace test {

// A scratch folder of its own for a test ("/" form), created empty.
std::string ScratchFolder(const std::string& name);
// A path on a drive that does not exist.
std::string MissingDrivePath();
// A path on the fixed disk that holds the scratch folders.
std::string FixedDiskPath();
// The root of the file system that holds the scratch folders ("/" form).
std::string FileSystemRoot();

bool SetReadOnly(const std::string& path, bool readOnly);
bool IsReadOnly(const std::string& path);
bool MakeHidden(const std::string& path);
// A link to a folder; false where the platform cannot make one.
bool MakeFolderLink(const std::string& target, const std::string& link);

// Access lists: whether the platform has them, whether the file system under a folder keeps
// them, whether the path's list holds an inherited modify entry for the local Users group,
// whether it lets Everyone write, and how many entries it holds.
bool PlatformHasAccessLists();
bool KeepsAccessLists(const std::string& folder);
bool HasUsersModifyEntry(const std::string& path);
bool EveryoneMayWrite(const std::string& path);
int AccessEntryCount(const std::string& path);

// The Windows build runs under wine rather than on Windows.
bool UnderWine();

// Starts COM on the calling thread where the platform has it.
void InitComponents();
bool HasShell();

}  // namespace test
