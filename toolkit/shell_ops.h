#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/platform_types.h"

namespace GT {

// One shell file operation over lists of native paths.
class CFileOperation {
 public:
  enum : uint32_t { kMove = 1, kCopy = 2, kDelete = 3, kRename = 4 };
  enum : uint16_t { kSilent = 0x0004, kNoConfirmation = 0x0010, kNoErrorUi = 0x0400 };

  CFileOperation(WindowHandle owner, const std::vector<std::string>& sources,
                 const std::vector<std::string>& targets, uint16_t flags,
                 const std::string& progressTitle);
  virtual ~CFileOperation() = default;

  bool Execute(uint32_t operation);
  // Every path followed by its zero byte, then one more zero byte.
  static std::string MakeNameList(const std::vector<std::string>& paths);

  bool AnyOperationsAborted() const { return m_anyAborted; }

 private:
  WindowHandle m_owner;
  uint32_t m_operation = 0;
  uint16_t m_flags;
  bool m_anyAborted = false;
  std::vector<std::string> m_sources;
  std::vector<std::string> m_targets;
  std::string m_progressTitle;
};

// Opens a document or address with its associated program.
bool ShellOpen(const std::string& path);
// Replaces the target folder by a copy of the source folder. Empty, relative
// and root paths are refused, as are two folders of which one holds the other,
// and a copy that fails leaves the old target as it was.
bool CopyFolder(const std::string& from, const std::string& to, bool grantAccess);
// Deletes a file or a folder tree, silently and for good. Empty, relative and
// root paths are refused.
bool DeleteTree(const std::string& path);
// Appends the "/" paths of the folder's visible children.
bool ListFolder(const std::string& folderPath, std::vector<std::string>& folders,
                std::vector<std::string>& files);
// Writes "<shortcutPath>.lnk" pointing at the target; the thread must have COM
// initialised.
bool CreateShortcut(const std::string& targetPath, const std::string& shortcutPath);
// The file-system path of a shell name, or the name unchanged.
std::string ParseShellPath(const std::string& name);

// Shell item ids: entries of a 16-bit byte count (counting itself) and data,
// ended by an entry of count 0.
int GetItemIdSize(const void* itemId);
const void* GetNextItemId(const void* itemId);
// A new id from the shell allocator: the first id's entries followed by the
// whole second id; null when memory cannot be had.
void* ConcatItemIds(const void* first, const void* second);
void FreeItemId(void* itemId);

}  // namespace GT
