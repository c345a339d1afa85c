#pragma once
// What the path functions need of the platform; implemented in paths_win.cpp
// and paths_posix.cpp.
#include <string>

namespace GT {
namespace detail {

char NativeSeparator();
// The absolute form of a native path (the C runtime's _fullpath or its
// equivalent); false when it cannot be formed.
bool FullPathNative(const std::string& nativePath, std::string& out);
// A root of the platform's file system that the drive and share rules do not
// describe ("/" on a single-root system).
bool IsPlatformRoot(const std::string& nativePath);
// A native path that names its place from a root (not relative to the current
// folder or the current drive's folder).
bool IsAbsoluteNative(const std::string& nativePath);
// The shell's memory allocator.
void* ShellAlloc(size_t size);
void ShellFree(void* p);

}  // namespace detail
}  // namespace GT
