/*
 * Builds guarded tree operations on a CFileOperation: paths are turned into shell form, checked to
 * be absolute, non-root and not nested, then copied or deleted silently. CopyFolder copies to a
 * free sibling name and swaps it in by renames, restoring the old folder when the swap fails. The
 * rest handles shell item ids as chains of length-prefixed entries, allocated through the
 * platform's shell allocator.
 */
#include "toolkit/shell_ops.h"

#include <algorithm>
#include <cstring>

#include "toolkit/paths.h"
#include "toolkit/paths_platform.h"
#include "toolkit/string_ops.h"

namespace GT {
namespace {

// A tree operation must name a folder below a root, never everything.
bool IsTreePathAllowed(const std::string& nativePath) {
  // The full path must fail both the toolkit's root test and the platform's, so a path that either
  // one calls a root is refused.
  if (nativePath.empty() || !detail::IsAbsoluteNative(nativePath)) return false;
  const std::string full = GetFullPath(nativePath, false);
  return !full.empty() && !IsRoot(full) && !detail::IsPlatformRoot(full);
}

// One folder inside the other, or both the same, compared as the platform names files: a copy
// into its own tree never ends, and one over a folder that holds its source deletes the source.
bool AreNested(const std::string& nativeA, const std::string& nativeB) {
  const std::string a = GetFullPath(nativeA, true), b = GetFullPath(nativeB, true);
  // Comparing only the length of the shorter path tests whether one starts the other: "/data/x"
  // and "/data/x/y" match over their first 7 characters.
  const size_t common = std::min(a.size(), b.size());
#ifdef _WIN32
  return CompareNoCase(a.substr(0, common), b.substr(0, common)) == 0;
#else
  return a.compare(0, common, b, 0, common) == 0;
#endif
}

std::string FreeSiblingName(const std::string& path, const char* suffix) {
  // Counts up from 0 until a name is neither a file nor a folder: "/d/out" with ".new~" tries
  // "/d/out.new~0", then "/d/out.new~1".
  for (int i = 0;; ++i) {
    const std::string candidate = path + suffix + std::to_string(i);
    if (!IsFile(FromNativePath(candidate)) && !IsDirectory(FromNativePath(candidate)))
      return candidate;
  }
}

}  // namespace

CFileOperation::CFileOperation(WindowHandle owner, const std::vector<std::string>& sources,
                               const std::vector<std::string>& targets, uint16_t flags,
                               const std::string& progressTitle)
    : m_owner(owner),
      m_flags(flags),
      m_sources(sources),
      m_targets(targets),
      m_progressTitle(progressTitle) {}

std::string CFileOperation::MakeNameList(const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& path : paths) {
    // strlen cuts each path at its first zero byte, which would otherwise end the entry early
    // inside the list.
    list.append(path.c_str(), std::strlen(path.c_str()));
    list.push_back('\0');
  }
  // The extra zero ends the list; with no paths the list is a single zero byte.
  list.push_back('\0');
  return list;
}

bool CopyFolder(const std::string& from, const std::string& to, bool grantAccess) {
  const std::string source = ToShellPath(from);
  const std::string target = ToShellPath(to);
  if (!IsTreePathAllowed(source) || !IsTreePathAllowed(target) || AreNested(source, target))
    return false;
  // Copy beside the target first, so that a failed copy leaves it untouched.
  const std::string fresh = FreeSiblingName(target, ".new~");
  CFileOperation copy(
      nullptr, {source}, {fresh},
      CFileOperation::kSilent | CFileOperation::kNoConfirmation | CFileOperation::kNoErrorUi,
      std::string());
  // A copy that reports success but leaves no folder counts as a failure too, and the partial
  // fresh copy is removed.
  if (!copy.Execute(CFileOperation::kCopy) || !IsDirectory(FromNativePath(fresh))) {
    DeleteTree(FromNativePath(fresh));
    return false;
  }
  std::string old;
  // An existing target is renamed aside rather than deleted, so it can be put back if the fresh
  // copy cannot take its name.
  if (IsDirectory(FromNativePath(target))) {
    old = FreeSiblingName(target, ".old~");
    if (!RenameFile(target, old)) {
      DeleteTree(FromNativePath(fresh));
      return false;
    }
  }
  if (!RenameFile(fresh, target)) {
    // Puts the old folder back under the target name before the fresh copy is removed.
    if (!old.empty()) RenameFile(old, target);
    DeleteTree(FromNativePath(fresh));
    return false;
  }
  // The old tree is deleted only once the new one is in place.
  if (!old.empty()) DeleteTree(FromNativePath(old));
  // Access is granted on the caller's path, not on its shell form.
  if (grantAccess) GrantAccess(to);
  return true;
}

bool DeleteTree(const std::string& path) {
  const std::string native = ToShellPath(path);
  if (!IsTreePathAllowed(native)) return false;
  CFileOperation remove(
      nullptr, {native}, {},
      CFileOperation::kSilent | CFileOperation::kNoConfirmation | CFileOperation::kNoErrorUi,
      std::string());
  return remove.Execute(CFileOperation::kDelete);
}

// Sums the entry counts up to the zero count, then adds 2 for the terminating entry: entries of 10
// and 6 bytes give 18. A null id gives 0.
int GetItemIdSize(const void* itemId) {
  if (!itemId) return 0;
  const auto* p = static_cast<const unsigned char*>(itemId);
  int size = 0;
  for (;;) {
    const uint16_t count = static_cast<uint16_t>(p[0] | p[1] << 8);
    if (count == 0) break;
    size += count;
    p += count;
  }
  return size + 2;
}

const void* GetNextItemId(const void* itemId) {
  const auto* p = static_cast<const unsigned char*>(itemId);
  // Steps past the current entry by its count; at the terminator the count is 0 and the same
  // pointer comes back.
  return p + static_cast<uint16_t>(p[0] | p[1] << 8);
}

void* ConcatItemIds(const void* first, const void* second) {
  // The first id's terminator is left off so that the second id's entries follow directly; the
  // second is copied whole, terminator included.
  const int firstSize = first ? GetItemIdSize(first) - 2 : 0;
  const int secondSize = GetItemIdSize(second);
  // Only a null second id gives size 0, and then no id is made.
  if (secondSize == 0) return nullptr;
  void* id = detail::ShellAlloc(static_cast<size_t>(firstSize + secondSize));
  if (!id) return nullptr;
  std::memset(id, 0, static_cast<size_t>(firstSize + secondSize));
  if (firstSize > 0) std::memcpy(id, first, static_cast<size_t>(firstSize));
  std::memcpy(static_cast<char*>(id) + firstSize, second, static_cast<size_t>(secondSize));
  return id;
}

void FreeItemId(void* itemId) { detail::ShellFree(itemId); }

}  // namespace GT
