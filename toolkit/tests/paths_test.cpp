/*
 * Exercises the path helpers in two groups. The first is pure string work: splitting paths into
 * drive, directory, name and extension, syntax and name checks, separator handling and media
 * types. The second is calls that touch the file system through scratch folders from the platform
 * helpers. One test sets the process-wide lead-byte table and restores it with UseSystemLeadBytes,
 * since a trail byte such as 0x5C must never split a path. The access-list test branches on what
 * the platform and its file system keep, so one source serves both builds.
 */
#include "toolkit/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "toolkit/multibyte.h"
#include "testing/file_bytes.h"
#include "toolkit/tests/platform_helpers.h"

namespace {

using TestSupport::WriteFileBytes;

}  // namespace

TEST(Paths, SplitPath) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
    const char* extension;
  };
  // The directory keeps its trailing separator and the extension starts at the last dot, so
  // "archive.tar.gz" gives "archive.tar" and ".gz", and ".profile" is all extension. Only the
  // separator passed in splits: with '/', the backslash in "c\\d.e" stays in the name.
  const Case cases[] = {{"C:/Patch/Bank01.bin", "C:/Patch/", "Bank01", ".bin"},
                        {"archive.tar.gz", "", "archive.tar", ".gz"},
                        {".profile", "", "", ".profile"},
                        {"name.", "", "name", "."},
                        {"dir/", "dir/", "", ""},
                        {"/abs", "/", "abs", ""},
                        {"a//b", "a//", "b", ""},
                        {"a\"b/c\\d.e", "a\"b/", "c\\d", ".e"},
                        {"", "", "", ""}};
  for (const Case& c : cases) {
    const GT::CSplitPath split(c.path, '/');
    EXPECT_EQ(split.directory, c.directory) << c.path;
    EXPECT_EQ(split.name, c.name) << c.path;
    EXPECT_EQ(split.extension, c.extension) << c.path;
  }
  // The Get methods drop the directory's trailing separator and join name and extension again.
  GT::CSplitPath split("C:/Patch/Bank01.bin", '/');
  EXPECT_EQ(split.GetDirectory(), "C:/Patch");
  EXPECT_EQ(split.GetFileName(), "Bank01.bin");
  EXPECT_EQ(split.GetPathWithoutExtension(), "C:/Patch/Bank01");
  // Split reuses the object and records the new separator.
  split.Split("x\\y.z", '\\');
  EXPECT_EQ(split.directory, "x\\");
  EXPECT_EQ(split.separator, '\\');
  EXPECT_EQ(GT::CSplitPath("file", '/').GetDirectory(), "");
}

TEST(Paths, DoubleByteTrailBytesNeverSeparate) {
  // Code page 932: 0x95 0x5C is one character whose trail byte looks like a backslash.
  const GT::LeadByteRange shiftJis[] = {{0x81, 0x9F}, {0xE0, 0xFC}};
  GT::SetLeadByteRanges(shiftJis, 2);
  // 0x95 is in the lead range, so the 0x5C after it is its trail byte, and the name is the whole
  // two-byte character.
  const GT::CSplitPath split("a\\\x95\x5C.txt", '\\');
  EXPECT_EQ(split.directory, "a\\");
  EXPECT_EQ(split.name, "\x95\x5C");
  EXPECT_TRUE(GT::IsPathSyntaxValid("C:\\\x95\x5C\\x"));
  EXPECT_EQ(GT::ToShellPath("d\x95\x5C"), GT::ToNativePath("d\x95\x5C"));
  // Restores the system table so later tests are not left in double-byte mode.
  GT::UseSystemLeadBytes();
}

TEST(Paths, SplitSharePathAndRoots) {
  struct Case {
    const char* path;
    const char* drive;
    const char* directory;
    const char* name;
    const char* extension;
    bool root;
  };
  // Unlike CSplitPath, the directory here has no leading or trailing separator ("x/y"), and the
  // drive is either a letter with a colon or the whole "//server/share". A server without a share,
  // or an empty server name, is not a root.
  const Case cases[] = {{"C:/data/bank.bin", "C:", "data", "bank", ".bin", false},
                        {"//server/share/a/b.txt", "//server/share", "a", "b", ".txt", false},
                        {"C:", "C:", "", "", "", true},
                        {"C:/", "C:", "", "", "", true},
                        {"C:\\", "C:\\", "", "", "", true},
                        {"//server/share", "//server/share", "", "", "", true},
                        {"//server/share/", "//server/share", "", "", "", true},
                        {"//server", "//server", "", "", "", false},
                        {"///share", "///share", "", "", "", false},
                        {"C:/a", "C:", "", "a", "", false},
                        {"C:/x/y/z.e", "C:", "x/y", "z", ".e", false}};
  for (const Case& c : cases) {
    std::string drive, directory, name, extension;
    GT::SplitSharePath(c.path, &drive, &directory, &name, &extension);
    // For "C:\\" only the root check runs; its split parts are not compared.
    if (std::string(c.path) != "C:\\") {
      EXPECT_EQ(drive, c.drive) << c.path;
      EXPECT_EQ(directory, c.directory) << c.path;
      EXPECT_EQ(name, c.name) << c.path;
      EXPECT_EQ(extension, c.extension) << c.path;
    }
    EXPECT_EQ(GT::IsRoot(c.path), c.root) << c.path;
  }
  // Every output may be null, and the call must still return normally.
  GT::SplitSharePath("C:/a.b", nullptr, nullptr, nullptr, nullptr);
}

TEST(Paths, SplitPathParts) {
  std::string drive, directory, name, extension;
  // Here the directory keeps both its leading and trailing separators, and either separator
  // counts, unlike SplitSharePath.
  GT::SplitPathParts("C:\\Program Files/Veltra\\veltra6.dll", &drive, &directory, &name,
                     &extension);
  EXPECT_EQ(drive, "C:");
  EXPECT_EQ(directory, "\\Program Files/Veltra\\");
  EXPECT_EQ(name, "veltra6");
  EXPECT_EQ(extension, ".dll");
  GT::SplitPathParts("/usr/lib/x.tar.gz", &drive, &directory, &name, &extension);
  EXPECT_EQ(drive, "");
  EXPECT_EQ(directory, "/usr/lib/");
  EXPECT_EQ(name, "x.tar");
  EXPECT_EQ(extension, ".gz");
}

TEST(Paths, NameChecks) {
  struct Case {
    const char* text;
    bool fileName, pathName, syntax, absolute, shortcut;
  };
  // Each row holds the expected results of the five checks, in the order of the fields. A single
  // letter before a colon reads as a drive, so "a:b" is absolute; two letters do not. Only a
  // lower-case ".lnk" extension marks a shortcut, and ".lnk" alone is one even though it is not a
  // valid file name.
  const Case cases[] = {
      {".hidden", false, false, true, false, false},
      {"a:b", false, true, true, true, false},
      {"ab:c", false, true, false, false, false},
      {"", false, false, true, false, false},
      {"Bank 01.bin", true, true, true, false, false},
      {"C:/Data/Bank.bin", false, true, true, true, false},
      {"\\\\server\\share", false, false, true, false, false},
      {"C:\\a", false, false, true, true, false},
      {"C:\\a:b", false, false, false, true, false},
      {"C:\\a\\\\b", false, false, false, true, false},
      {"//server/x.lnk", false, true, true, true, true},
      {"x.LNK", true, true, true, false, false},
      {".lnk", false, false, true, false, true},
      {"a|b", false, false, true, false, false},
      {"what?", false, false, true, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GT::IsValidFileName(c.text), c.fileName) << c.text;
    EXPECT_EQ(GT::IsValidPathName(c.text), c.pathName) << c.text;
    EXPECT_EQ(GT::IsPathSyntaxValid(c.text), c.syntax) << c.text;
    EXPECT_EQ(GT::IsAbsolutePath(c.text), c.absolute) << c.text;
    EXPECT_EQ(GT::IsShortcut(c.text), c.shortcut) << c.text;
  }
  // AppendIfMissing adds the separator to an empty string too. RemoveTrailing removes just one, so
  // "a//" keeps a slash.
  EXPECT_EQ(GT::AppendIfMissing("a", '/'), "a/");
  EXPECT_EQ(GT::AppendIfMissing("a/", '/'), "a/");
  EXPECT_EQ(GT::AppendIfMissing("", '/'), "/");
  EXPECT_EQ(GT::RemoveTrailing("a//", '/'), "a/");
  EXPECT_EQ(GT::RemoveTrailing("", '/'), "");
}

TEST(Paths, MediaTypes) {
  struct Case {
    const char* extension;
    GT::MediaFileType type;
  };
  // The lookup ignores case, while GetMediaExtension returns one fixed spelling per type, such as
  // ".aif" for Aiff.
  const Case cases[] = {{".JPEG", GT::MediaFileType::Jpeg},   {".aiff", GT::MediaFileType::Aiff},
                        {".tif", GT::MediaFileType::Unknown}, {".Wav", GT::MediaFileType::Wave},
                        {".mid", GT::MediaFileType::Midi},    {"", GT::MediaFileType::Unknown}};
  for (const Case& c : cases)
    EXPECT_EQ(GT::GetMediaTypeOfExtension(c.extension), c.type) << c.extension;
  EXPECT_EQ(GT::GetMediaExtension(GT::MediaFileType::Aiff), ".aif");
  EXPECT_EQ(GT::GetMediaExtension(GT::MediaFileType::Jpeg), ".jpg");
  EXPECT_EQ(GT::GetMediaExtension(GT::MediaFileType::Unknown), "");
  EXPECT_EQ(GT::GetMediaExtension(static_cast<GT::MediaFileType>(42)), "");
  // Only the last extension counts, so "skin.v1.PNG" is a PNG.
  EXPECT_EQ(GT::GetMediaFileType("C:/Pictures/skin.v1.PNG"), GT::MediaFileType::Png);
}

TEST(Paths, FullPathKeepsRootsAndTrailingRule) {
  const std::string folder = GT::ToNativePath(test::ScratchFolder("full_path"));
  const std::string sep = GT::ToNativePath("/");
  // The bool decides whether the result ends in a separator, whatever the input has, and "x/.." is
  // folded away.
  const std::string full = GT::GetFullPath(folder, false);
  ASSERT_FALSE(full.empty());
  EXPECT_EQ(GT::GetFullPath(folder + sep, false), full);
  EXPECT_EQ(GT::GetFullPath(folder, true), full + sep);
  EXPECT_EQ(GT::GetFullPath(folder + sep + "x" + sep + ".." + sep, false), full);
  // An empty path gives an empty result, or just the separator when one is asked for.
  EXPECT_EQ(GT::GetFullPath("", true), sep);
  EXPECT_EQ(GT::GetFullPath("", false), "");
  const std::string root = GT::ToNativePath(test::FileSystemRoot());
  EXPECT_EQ(GT::GetFullPath(root, false), root);
  // GetAbsolutePath works in the "/" form on both builds, hence FromNativePath on the native full
  // path.
  EXPECT_EQ(GT::GetAbsolutePath(test::ScratchFolder("full_path") + "/a/../b"),
            GT::FromNativePath(full) + "/b");
  // ToShellPath converts to native separators and drops the trailing one.
  EXPECT_EQ(GT::ToShellPath("x/y/"), "x" + sep + "y");
}

TEST(Paths, FilesAndFolders) {
  const std::string folder = test::ScratchFolder("files");
  const std::string file = folder + "/a.bin";
  WriteFileBytes(file, "0123456789");
  EXPECT_TRUE(GT::IsFile(file));
  EXPECT_FALSE(GT::IsDirectory(file));
  EXPECT_TRUE(GT::IsDirectory(folder));
  EXPECT_TRUE(GT::IsDirectory(folder + "/"));
  EXPECT_FALSE(GT::IsFile(folder));
  EXPECT_FALSE(GT::IsFile(folder + "/none"));

  // The value -7 marks an untouched output: a failed GetFileSize must leave it as it was.
  int64_t size = -7;
  EXPECT_TRUE(GT::GetFileSize(file, size));
  EXPECT_EQ(size, 10);
  size = -7;
  EXPECT_FALSE(GT::GetFileSize(folder + "/none", size));
  EXPECT_EQ(size, -7);

  EXPECT_TRUE(GT::CopyFileByStream(file, folder + "/b.bin"));
  EXPECT_TRUE(GT::GetFileSize(folder + "/b.bin", size));
  EXPECT_EQ(size, 10);
  EXPECT_FALSE(GT::CopyFileByStream(folder + "/none", folder + "/c.bin"));
  EXPECT_FALSE(GT::CopyFileByStream(file, folder + "/nofolder/c.bin"));
  // A source that opens but cannot be read to its end is no successful copy.
  EXPECT_FALSE(GT::CopyFileByStream(folder, folder + "/d.bin"));

  // With the flag false, CopyFile replaces an existing target, so the second call also succeeds.
  EXPECT_TRUE(GT::CopyFile(file, folder + "/c.bin", false));
  EXPECT_TRUE(GT::CopyFile(file, folder + "/c.bin", false));  // overwrites
  EXPECT_FALSE(GT::CopyFile(folder + "/none", folder + "/d.bin", false));

  // Renaming onto an existing file must not both report success and leave the source in place.
  EXPECT_FALSE(GT::RenameFile(folder + "/b.bin", folder + "/c.bin") &&
               GT::IsFile(folder + "/b.bin"));
  EXPECT_TRUE(GT::RemoveFile(folder + "/c.bin"));
  EXPECT_FALSE(GT::RemoveFile(folder + "/c.bin"));
  EXPECT_TRUE(GT::RenameFile(file, folder + "/e.bin"));
  EXPECT_TRUE(GT::IsFile(folder + "/e.bin"));

  // Missing parents are created, and a folder that already exists counts as success.
  EXPECT_TRUE(GT::MakeDirectory(folder + "/x/y/z", false));
  EXPECT_TRUE(GT::IsDirectory(folder + "/x/y/z"));
  EXPECT_TRUE(GT::MakeDirectory(folder + "/x/y/z", false));
}

TEST(Paths, ClearReadOnlyWalksTheTreeButNotItsLinks) {
  const std::string folder = test::ScratchFolder("read_only");
  ASSERT_TRUE(GT::MakeDirectory(folder + "/a/b/c", false));
  const std::string deep = folder + "/a/b/c/deep.txt";
  WriteFileBytes(deep, "x");
  WriteFileBytes(folder + "/top.txt", "x");
  ASSERT_TRUE(test::SetReadOnly(deep, true));
  // Some file systems keep no read-only flag on folders.
  const bool folderFlag =
      test::SetReadOnly(folder + "/a/b", true) && test::IsReadOnly(folder + "/a/b");
  // A link back to the top would make a cycle; a link outside must not be touched.
  const std::string outside = test::ScratchFolder("read_only_outside");
  WriteFileBytes(outside + "/keep.txt", "x");
  ASSERT_TRUE(test::SetReadOnly(outside + "/keep.txt", true));
  // Links are made only where the platform allows; the checks that depend on them run only when
  // both links were made.
  const bool linked = test::MakeFolderLink(folder, folder + "/a/loop") &&
                      test::MakeFolderLink(outside, folder + "/a/out");

  // ClearReadOnly takes a native path and walks the tree below it, clearing the flag on its files.
  EXPECT_TRUE(GT::ClearReadOnly(GT::ToNativePath(folder)));
  EXPECT_FALSE(test::IsReadOnly(deep));
  if (folderFlag) {
    EXPECT_TRUE(test::IsReadOnly(folder + "/a/b"));  // folders keep their attributes
  }
  if (linked) {
    EXPECT_TRUE(test::IsReadOnly(outside + "/keep.txt"));
  }
  // The flags are cleared again so that later ScratchFolder calls can delete these trees.
  test::SetReadOnly(folder + "/a/b", false);
  test::SetReadOnly(outside + "/keep.txt", false);

  const std::string single = folder + "/top.txt";
  ASSERT_TRUE(test::SetReadOnly(single, true));
  EXPECT_TRUE(GT::ClearReadOnly(GT::ToNativePath(single)));
  EXPECT_FALSE(test::IsReadOnly(single));
  // A second call on a file that is already writable still succeeds; only a missing path fails.
  EXPECT_TRUE(GT::ClearReadOnly(GT::ToNativePath(single)));
  EXPECT_FALSE(GT::ClearReadOnly(GT::ToNativePath(folder + "/none")));
}

TEST(Paths, DataFoldersGetTheSafeAccessRule) {
  // A per-user folder's access list is never changed.
  const std::string own = test::ScratchFolder("own_data") + "/Own";
  ASSERT_TRUE(GT::MakeDirectory(own, false));
  // MakeDirectory with true on a folder outside the shared data location must leave its entry
  // count as it was.
  const int before = test::AccessEntryCount(own);
  ASSERT_TRUE(GT::MakeDirectory(own, true));
  EXPECT_EQ(test::AccessEntryCount(own), before);
  EXPECT_FALSE(test::HasUsersModifyEntry(own));

  // A folder shared by all users gets one inherited modify entry for Users, added to the list
  // it inherits rather than replacing it.
  const std::string common = GT::GetShellFolder(GT::kFolderCommonAppData);
  ASSERT_FALSE(common.empty());
  if (!test::PlatformHasAccessLists()) {
    // The stand-in keeps no lists: opening a folder up clears read-only files below it and
    // never widens the folder's own permissions.
    const std::string folder = test::ScratchFolder("grant_no_lists") + "/Data";
    ASSERT_TRUE(GT::MakeDirectory(folder, false));
    WriteFileBytes(folder + "/bank.bin", "x");
    ASSERT_TRUE(test::SetReadOnly(folder + "/bank.bin", true));
    const auto permissions = std::filesystem::status(folder).permissions();
    ASSERT_TRUE(GT::MakeDirectory(folder, true));
    EXPECT_FALSE(test::IsReadOnly(folder + "/bank.bin"));
    EXPECT_EQ(std::filesystem::status(folder).permissions(), permissions);
    // AddUsersModifyAccess reports success on an existing folder without changing its bits, and
    // fails on a missing one.
    EXPECT_TRUE(GT::AddUsersModifyAccess(GT::ToNativePath(folder)));
    EXPECT_EQ(std::filesystem::status(folder).permissions(), permissions);
    EXPECT_FALSE(GT::AddUsersModifyAccess(GT::ToNativePath(folder + "/missing")));
    return;
  }
  // Where the platform has access lists this check must run. Windows keeps them on its own
  // drive; wine keeps none of its own and maps them onto the permission bits, which carry
  // what Everyone may do but hold no entry for Users.
  const std::string parent = common + "/VeltraToolkitTest";
  ASSERT_TRUE(GT::MakeDirectory(parent, false));
  // KeepsAccessLists probes by writing a list and reading it back. A false answer is accepted only
  // under the compatibility layer that UnderWine detects.
  const bool kept = test::KeepsAccessLists(parent);
  if (!kept) {
    ASSERT_TRUE(test::UnderWine())
        << parent << " keeps no access lists: the shared data folder's access rule went unchecked";
  }
  // A fresh folder: one left by an earlier run keeps whatever that run gave it.
  const std::string shared = parent + "/Shared";
  std::error_code error;
  // Errors from remove_all are collected in error and ignored, so a missing folder is not a
  // failure.
  std::filesystem::remove_all(shared, error);
  ASSERT_TRUE(GT::MakeDirectory(shared, false));
  // Counted before GrantAccess so the test can require exactly one added entry.
  const int inherited = test::AccessEntryCount(shared);
  EXPECT_TRUE(GT::GrantAccess(shared));
  EXPECT_FALSE(test::EveryoneMayWrite(shared)) << "the shared data folder is open to everyone";
  // Without kept lists only the Everyone check above can be trusted, so the entry checks are
  // skipped.
  if (!kept) return;
  EXPECT_TRUE(test::HasUsersModifyEntry(shared));
  EXPECT_EQ(test::AccessEntryCount(shared), inherited + 1);
  // The entry is set on the shared folder only, not on its parent.
  EXPECT_FALSE(test::HasUsersModifyEntry(parent));
}

TEST(Paths, ModuleAndSystemFolders) {
  const std::string module = GT::GetModulePath();
  ASSERT_FALSE(module.empty());
  EXPECT_TRUE(GT::IsFile(module));
  // Module paths come back in the "/" form, without backslashes, and the directory has no trailing
  // separator.
  EXPECT_EQ(module.find('\\'), std::string::npos);
  EXPECT_TRUE(GT::IsDirectory(GT::GetModuleDirectory()));
  EXPECT_EQ(GT::GetModuleDirectory().back() == '/', false);
  EXPECT_EQ(GT::GetHostPath(), module);  // the test program is both
  EXPECT_EQ(GT::GetHostDirectory(), GT::GetModuleDirectory());
  EXPECT_TRUE(GT::IsDirectory(GT::GetTempFolder()));
  EXPECT_FALSE(GT::GetShellFolder(GT::kFolderLocalAppData).empty());
  // An unknown folder id gives an empty string rather than failing.
  EXPECT_EQ(GT::GetShellFolderPath(-5), "");
}
