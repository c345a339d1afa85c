/*
 * Splits, checks and converts '/'-form paths and wraps file operations, reaching the platform
 * through the detail hooks, ToNativePath and FromNativePath. The splitters and syntax checks walk
 * text one character at a time with NextChar and the lead/trail byte tests, so a double-byte
 * character's trail byte that equals '/', '\\', ':' or '.' is not taken for punctuation. CutAt and
 * Join carry most splits. SplitSharePath feeds IsRoot, which decides GetFullPath's trailing
 * separator. GrantAccess joins the platform's ClearReadOnly and AddUsersModifyAccess.
 */
#include "toolkit/paths.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <vector>

#include "toolkit/multibyte.h"
#include "toolkit/paths_platform.h"
#include "toolkit/version_info.h"

namespace GT {
namespace {

// Cuts a text at every character start that holds the separator; empty pieces
// count. A trail byte of a double-byte character never separates.
std::vector<std::string> CutAt(const std::string& text, char separator) {
  // The list starts with one empty piece, so "" gives [""] and "a//b" gives ["a", "", "b"].
  std::vector<std::string> pieces(1);
  const char* start = text.c_str();
  const char* end = start + text.size();
  for (const char* p = start; p < end;) {
    const char* next = *p ? NextChar(p) : p + 1;  // an embedded zero is a plain byte
    // next is clamped so that an append never reads past the text.
    if (next > end) next = end;
    // Only a one-byte character can separate; a multi-byte character is appended whole.
    if (*p == separator && next == p + 1)
      pieces.emplace_back();
    else
      pieces.back().append(p, next);
    p = next;
  }
  return pieces;
}

std::string Join(const std::vector<std::string>& pieces, size_t from, size_t to, char separator) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    if (i > from) out.push_back(separator);
    out += pieces[i];
  }
  return out;
}

// "a.tar.gz" gives "a.tar" and ".gz", and ".rc" gives "" and ".rc"; with no '.', the whole text is
// the name. Null outputs are skipped.
void SplitFilePart(const std::string& file, std::string* name, std::string* extension) {
  const std::vector<std::string> parts = CutAt(file, '.');
  if (parts.size() == 1) {
    if (name) *name = file;
    if (extension) extension->clear();
    return;
  }
  if (name) *name = Join(parts, 0, parts.size() - 1, '.');
  if (extension) *extension = "." + parts.back();
}

// A lone separator gives false, and a trail byte at the end is not a separator.
bool EndsWithSeparator(const std::string& path, char separator) {
  return path.size() >= 2 && path.back() == separator &&
         !IsTrailByte(path.c_str(), path.c_str() + path.size() - 1);
}

// Matches whole components only: "C:/Data" matches "c:/data/x" but not "C:/DataX". An empty prefix
// never matches.
bool StartsWithIgnoreCase(const std::string& text, const std::string& prefix) {
  if (prefix.empty() || text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return text.size() == prefix.size() || text[prefix.size()] == '/';
}

}  // namespace

CSplitPath::CSplitPath(const std::string& path, char sep) { Split(path, sep); }

// Runs of separators survive: "a//b.c" gives "a//", "b" and ".c".
void CSplitPath::Split(const std::string& path, char sep) {
  separator = sep;
  directory.clear();
  name.clear();
  extension.clear();
  const std::vector<std::string> pieces = CutAt(path, separator);
  for (size_t i = 0; i + 1 < pieces.size(); ++i) directory += pieces[i] + separator;
  SplitFilePart(pieces.back(), &name, &extension);
}

std::string CSplitPath::GetDirectory() const {
  return directory.empty() ? directory : directory.substr(0, directory.size() - 1);
}

// On failure the result is the lone separator or an empty string. Roots always keep a separator
// ("C:\" stays "C:\"). Other paths gain one only when asked, and otherwise lose one.
std::string GetFullPath(const std::string& nativePath, bool trailingSeparator) {
  const char sep = detail::NativeSeparator();
  std::string full;
  if (nativePath.empty() || !detail::FullPathNative(nativePath, full))
    return trailingSeparator ? std::string(1, sep) : std::string();
  const bool ends = EndsWithSeparator(full, sep);
  if (trailingSeparator || IsRoot(full) || detail::IsPlatformRoot(full)) {
    // EndsWithSeparator reports false for a lone separator, so this check keeps "/" from becoming
    // "//".
    if (!ends && !(full.size() == 1 && full[0] == sep)) full.push_back(sep);
  } else if (ends) {
    full.pop_back();
  }
  return full;
}

std::string GetAbsolutePath(const std::string& path) {
  std::string full;
  if (path.empty() || !detail::FullPathNative(ToNativePath(path), full)) return std::string();
  return FromNativePath(full);
}

std::string ToShellPath(const std::string& path) {
  std::string native = ToNativePath(path);
  const char sep = detail::NativeSeparator();
  if (!native.empty() && native.back() == sep &&
      !IsTrailByte(native.c_str(), native.c_str() + native.size() - 1))
    native.pop_back();
  return native;
}

// "C:\dir/f.tar.gz" gives "C:", "\dir/", "f.tar" and ".gz". Either separator counts, and scanning
// stops at a zero byte.
void SplitPathParts(const std::string& path, std::string* drive, std::string* directory,
                    std::string* name, std::string* extension) {
  std::string rest = path;
  std::string d;
  if (rest.size() >= 2 && rest[1] == ':' && !IsLeadByte(rest.c_str(), rest.c_str())) {
    d = rest.substr(0, 2);
    rest.erase(0, 2);
  }
  // The directory runs to the last separator of either kind.
  size_t cut = 0;
  const char* start = rest.c_str();
  for (const char* p = start; *p; p = NextChar(p))
    if (*p == '/' || *p == '\\') cut = static_cast<size_t>(p - start) + 1;
  if (drive) *drive = d;
  if (directory) *directory = rest.substr(0, cut);
  const std::string file = rest.substr(cut);
  // The extension starts at the file part's last '.'.
  size_t dot = std::string::npos;
  const char* f = file.c_str();
  for (const char* p = f; *p; p = NextChar(p))
    if (*p == '.') dot = static_cast<size_t>(p - f);
  if (name) *name = dot == std::string::npos ? file : file.substr(0, dot);
  if (extension) *extension = dot == std::string::npos ? std::string() : file.substr(dot);
}

// A leading '/' puts up to four pieces in the drive: "//srv/sh/dir/f.txt" gives "//srv/sh", "dir",
// "f" and ".txt". Otherwise the first piece is the drive. The directory has no '/' at either end.
void SplitSharePath(const std::string& path, std::string* drive, std::string* directory,
                    std::string* name, std::string* extension) {
  const std::vector<std::string> pieces = CutAt(path, '/');
  const size_t n = pieces.size();
  const size_t d = pieces[0].empty() ? std::min<size_t>(4, n) : 1;
  // When the drive took every piece, f equals n and the file part is empty, as for "C:" (f =
  // max(0, 1) = 1).
  const size_t f = std::max(n - 1, d);
  if (drive) *drive = Join(pieces, 0, d, '/');
  if (directory) *directory = Join(pieces, d, f, '/');
  SplitFilePart(f < n ? pieces[f] : std::string(), name, extension);
}

// A root has nothing past the drive. "C:" and "C:/" pass by the letter rule; "//srv/sh" and
// "//srv/sh/" pass by the share rule, which needs both a server and a share. A lone "/" has a
// one-character drive and fails, hence GetFullPath's IsPlatformRoot test.
bool IsRoot(const std::string& path) {
  const std::string slashed = ConvertSeparators(path, true);
  std::string drive, directory, name, extension;
  SplitSharePath(slashed, &drive, &directory, &name, &extension);
  if (!directory.empty() || !name.empty() || !extension.empty() || drive.size() < 2) return false;
  if (std::isalpha(static_cast<unsigned char>(slashed[0])) && slashed[1] == ':') return true;
  if (drive.compare(0, 2, "//") != 0) return false;
  const size_t slash = drive.find('/', 2);
  return slash != std::string::npos && slash >= 3 && slash + 1 < drive.size();
}

// A single leading '/' does not make a path absolute here.
bool IsAbsolutePath(const std::string& path) {
  if (path.size() < 2) return false;
  return (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') ||
         (path[0] == '/' && path[1] == '/');
}

// ':' is allowed only at index 1, and a double backslash only at the start; trail bytes are
// skipped.
bool IsPathSyntaxValid(const std::string& path) {
  const char* s = path.c_str();
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsTrailByte(s, s + i)) continue;
    if (path[i] == ':' && i != 1) return false;
    if (path[i] == '\\' && i != 0 && i + 1 < path.size() && path[i + 1] == '\\' &&
        !IsTrailByte(s, s + i + 1))
      return false;
  }
  return true;
}

// The match is case-sensitive, so ".LNK" does not count.
bool IsShortcut(const std::string& path) {
  const size_t n = path.size();
  return n >= 4 && path.compare(n - 4, 4, ".lnk") == 0 &&
         !IsTrailByte(path.c_str(), path.c_str() + n - 4);
}

bool IsValidFileName(const std::string& name) {
  return !name.empty() && name[0] != '.' && MbcsFindFirstOf(name, "\"*/:<>?\\|", 0) < 0;
}

// A path name, unlike a file name, may hold '/' and ':'.
bool IsValidPathName(const std::string& path) {
  return !path.empty() && path[0] != '.' && MbcsFindFirstOf(path, "\"*<>?\\|", 0) < 0;
}

std::string AppendIfMissing(const std::string& text, char c) {
  return !text.empty() && text.back() == c ? text : text + c;
}

std::string RemoveTrailing(const std::string& text, char c) {
  return !text.empty() && text.back() == c ? text.substr(0, text.size() - 1) : text;
}

std::string GetModulePath() { return GetModulePath(GetModuleInstance()); }

std::string GetModuleDirectory(ModuleHandle module) {
  std::string drive, directory;
  SplitPathParts(GetModulePath(module), &drive, &directory, nullptr, nullptr);
  return RemoveTrailing(drive + directory, '/');
}

std::string GetModuleDirectory() { return GetModuleDirectory(GetModuleInstance()); }

std::string GetHostPath() {
  static std::string path;
  // Only a non-empty result is kept, so a failed lookup is retried on the next call.
  if (path.empty()) path = GetModulePath(GetHostModule());
  return path;
}

std::string GetHostDirectory() {
  static std::string directory;
  if (directory.empty()) directory = GetModuleDirectory(GetHostModule());
  return directory;
}

std::string GetShellFolder(int folderId) { return FromNativePath(GetShellFolderPath(folderId)); }

bool GetFileSize(const std::string& path, int64_t& size) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return false;
  in.seekg(0, std::ios::end);
  if (in.fail()) return false;
  const std::streamoff end = in.tellg();
  if (end < 0) return false;
  size = static_cast<int64_t>(end);
  return true;
}

// Read-only flags are always cleared. The access list changes only for a path inside the common
// application-data folder, matched by whole components and ignoring case; outside it that step
// counts as done.
bool GrantAccess(const std::string& path) {
  const std::string native = ToNativePath(path);
  const bool cleared = ClearReadOnly(native);
  bool opened = true;
  const std::string common = GetShellFolder(kFolderCommonAppData);
  if (StartsWithIgnoreCase(RemoveTrailing(FromNativePath(GetFullPath(native, false)), '/'), common))
    opened = AddUsersModifyAccess(native);
  return cleared && opened;
}

bool CopyFileByStream(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in.is_open()) return false;
  // The size up front tells a source that ends early (or cannot be read at
  // all) from a complete copy.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.fail() ? -1 : static_cast<std::streamoff>(in.tellg());
  in.seekg(0, std::ios::beg);
  if (size < 0 || in.fail()) return false;
  // The destination is truncated before reading, so a failed copy leaves it empty or partial.
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!out.is_open()) return false;
  char buffer[65536];
  std::streamoff copied = 0;
  // The final partial block makes read fail but still sets gcount, so it is still written.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    out.write(buffer, in.gcount());
    copied += in.gcount();
    if (!out) break;
  }
  // A short read leaves copied below size and fails the copy even without any stream error.
  const bool readAll = copied == size && !in.bad();
  in.close();
  out.close();
  return readAll && out.good();
}

bool RemoveFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// ".JPEG" gives Jpeg; anything outside the table gives Unknown.
MediaFileType GetMediaTypeOfExtension(const std::string& extension) {
  std::string lower = extension;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const struct {
    const char* extension;
    MediaFileType type;
  } kTable[] = {
      {".wav", MediaFileType::Wave}, {".aif", MediaFileType::Aiff}, {".aiff", MediaFileType::Aiff},
      {".mp3", MediaFileType::Mp3},  {".mid", MediaFileType::Midi}, {".bmp", MediaFileType::Bitmap},
      {".jpg", MediaFileType::Jpeg}, {".jpe", MediaFileType::Jpeg}, {".jpeg", MediaFileType::Jpeg},
      {".png", MediaFileType::Png},  {".gif", MediaFileType::Gif}};
  for (const auto& entry : kTable)
    if (lower == entry.extension) return entry.type;
  return MediaFileType::Unknown;
}

// Each type has one extension: ".aif" for Aiff and ".jpg" for Jpeg. Unknown gives an empty string.
std::string GetMediaExtension(MediaFileType type) {
  switch (type) {
    case MediaFileType::Wave: return ".wav";
    case MediaFileType::Aiff: return ".aif";
    case MediaFileType::Mp3: return ".mp3";
    case MediaFileType::Midi: return ".mid";
    case MediaFileType::Bitmap: return ".bmp";
    case MediaFileType::Jpeg: return ".jpg";
    case MediaFileType::Png: return ".png";
    case MediaFileType::Gif: return ".gif";
    default: return std::string();
  }
}

MediaFileType GetMediaFileType(const std::string& path) {
  return GetMediaTypeOfExtension(CSplitPath(path, '/').extension);
}

}  // namespace GT
