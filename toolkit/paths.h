#pragma once
#include <cstdint>
#include <string>

#include "toolkit/platform_types.h"

// <windows.h> makes CopyFile a macro; the toolkit's function keeps its name.
#ifdef CopyFile
#undef CopyFile
#endif

namespace GT {

// A path split at its last separator and its file part's last '.'.
class CSplitPath {
 public:
  std::string directory;  // up to and including the last separator
  std::string name;
  std::string extension;  // from the last '.' on, the '.' included
  char separator = '/';

  CSplitPath(const std::string& path, char separator);
  void Split(const std::string& path, char separator);
  std::string GetFileName() const { return name + extension; }
  std::string GetPathWithoutExtension() const { return directory + name; }
  std::string GetDirectory() const;
};

// Path forms. "Native form" is the form the platform's calls take: backslashes
// on Windows, "/" elsewhere. Paths without a word about their form are in "/"
// form.
std::string ToNativePath(const std::string& path);
std::string FromNativePath(const std::string& path);

// The absolute form of a path in native form; see the rules on roots and the
// trailing separator in the implementation.
std::string GetFullPath(const std::string& nativePath, bool trailingSeparator);
std::string GetAbsolutePath(const std::string& path);
// The path in native form without one trailing separator.
std::string ToShellPath(const std::string& path);
// The C runtime's split: drive ("C:" or empty), directory, name, extension.
void SplitPathParts(const std::string& path, std::string* drive, std::string* directory,
                    std::string* name, std::string* extension);
// The split of a "/" path that also knows network shares.
void SplitSharePath(const std::string& path, std::string* drive, std::string* directory,
                    std::string* name, std::string* extension);
bool IsRoot(const std::string& path);
bool IsAbsolutePath(const std::string& path);
bool IsPathSyntaxValid(const std::string& path);
bool IsShortcut(const std::string& path);
bool IsValidFileName(const std::string& name);
bool IsValidPathName(const std::string& path);
std::string AppendIfMissing(const std::string& text, char c);
std::string RemoveTrailing(const std::string& text, char c);

// Folders of the module and the system, in "/" form; empty when unknown.
std::string GetModulePath(ModuleHandle module);
std::string GetModulePath();
std::string GetModuleDirectory(ModuleHandle module);
std::string GetModuleDirectory();
std::string GetHostPath();
std::string GetHostDirectory();
// Shell folders by their CSIDL number (backslash form / "/" form).
enum : int { kFolderLocalAppData = 0x001C, kFolderCommonAppData = 0x0023 };
std::string GetShellFolderPath(int folderId);
std::string GetShellFolder(int folderId);
std::string GetTempFolder();

// Files and folders.
bool IsFile(const std::string& path);
bool IsDirectory(const std::string& path);
bool GetFileSize(const std::string& path, int64_t& size);
bool MakeDirectory(const std::string& path, bool grantAccess);
// Opens a data folder to the program's other users: clears read-only flags
// below it and, for a folder inside the common application-data folder, adds
// an inherited modify entry for the local Users group. A per-user folder's
// access list is never changed.
bool GrantAccess(const std::string& path);
// Clears the read-only attribute of a file or of every file in a folder tree.
// Links and junctions inside the tree are neither followed nor changed.
bool ClearReadOnly(const std::string& nativePath);
// Adds one inherited modify entry for the local Users group to the path's
// existing access list.
bool AddUsersModifyAccess(const std::string& nativePath);
bool CopyFile(const std::string& from, const std::string& to, bool grantAccess);
bool CopyFileByStream(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);

enum class MediaFileType {
  Wave = 0,
  Aiff = 1,
  Mp3 = 2,
  Midi = 3,
  Bitmap = 4,
  Jpeg = 5,
  Png = 6,
  Gif = 7,
  Unknown = 8
};
MediaFileType GetMediaTypeOfExtension(const std::string& extension);
std::string GetMediaExtension(MediaFileType type);
MediaFileType GetMediaFileType(const std::string& path);

}  // namespace GT
