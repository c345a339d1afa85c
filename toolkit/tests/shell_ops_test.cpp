/*
 * Exercises the shell and file helpers against scratch folders. The tests cover double-null name
 * lists, walking and joining item id lists, copying and deleting folder trees, listing a folder's
 * visible children, resolving shell paths, and creating shortcuts where the platform supports
 * them. The copy tests check that the target is replaced as a whole, that it is left alone when
 * the copy fails, and that empty, relative, root or ancestor-of-source paths are refused either
 * way round.
 */
#include "toolkit/shell_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "toolkit/paths.h"
#include "testing/file_bytes.h"
#include "toolkit/tests/platform_helpers.h"

namespace {

using TestSupport::WriteFileBytes;

}  // namespace

TEST(ShellOps, NameLists) {
  // Each name is followed by a null and the list ends with one extra null, so an empty list is a
  // single null.
  EXPECT_EQ(GT::CFileOperation::MakeNameList({"a", "b"}), std::string("a\0b\0\0", 5));
  EXPECT_EQ(GT::CFileOperation::MakeNameList({}), std::string("\0", 1));
}

TEST(ShellOps, ItemIds) {
  // The first entry's leading size is 20, so the next entry starts at offset 20 with size 14.
  // Together they fill 34 bytes, and the two zero bytes at 34 and 35 end the list, for 36 bytes in
  // all.
  unsigned char id[36] = {};
  id[0] = 20;
  id[20] = 14;
  for (int i = 2; i < 20; ++i) id[i] = static_cast<unsigned char>(i);
  EXPECT_EQ(GT::GetItemIdSize(id), 36);
  EXPECT_EQ(GT::GetItemIdSize(nullptr), 0);
  EXPECT_EQ(GT::GetNextItemId(id), static_cast<const void*>(id + 20));
  // From the second entry: 14 bytes of entry plus the 2-byte terminator gives 16.
  EXPECT_EQ(GT::GetItemIdSize(GT::GetNextItemId(id)), 16);

  void* joined = GT::ConcatItemIds(id, id);
  ASSERT_NE(joined, nullptr);
  // Joining drops the first list's 2-byte terminator, so 34 bytes of entries are followed by the
  // whole 36-byte second list. The second list's first size byte therefore sits at offset 34.
  EXPECT_EQ(GT::GetItemIdSize(joined), 34 + 36);
  EXPECT_EQ(static_cast<unsigned char*>(joined)[34], 20);
  GT::FreeItemId(joined);
  // A null first list yields a copy of the second list alone, which is still released with
  // FreeItemId.
  void* alone = GT::ConcatItemIds(nullptr, id);
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(GT::GetItemIdSize(alone), 36);
  GT::FreeItemId(alone);
}

TEST(ShellOps, CopyFolderReplacesTheTarget) {
  const std::string base = test::ScratchFolder("copy_folder");
  ASSERT_TRUE(GT::MakeDirectory(base + "/src/sub", false));
  WriteFileBytes(base + "/src/a.txt", "new");
  WriteFileBytes(base + "/src/sub/b.txt", "deep");
  ASSERT_TRUE(GT::MakeDirectory(base + "/dst", false));
  WriteFileBytes(base + "/dst/only-old.txt", "old");
  WriteFileBytes(base + "/dst/a.txt", "old");

  ASSERT_TRUE(GT::CopyFolder(base + "/src", base + "/dst", false));
  // A file that only the old target had is gone, so the copy replaces the target rather than
  // merging into it.
  EXPECT_FALSE(GT::IsFile(base + "/dst/only-old.txt"));
  EXPECT_TRUE(GT::IsFile(base + "/dst/sub/b.txt"));
  std::ifstream in(base + "/dst/a.txt");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "new");
  // Nothing is left beside the target.
  std::vector<std::string> folders, files;
  ASSERT_TRUE(GT::ListFolder(base, folders, files));
  // Only src and dst are left in base.
  EXPECT_EQ(folders.size(), 2u);

  // Onto a target that does not exist yet.
  EXPECT_TRUE(GT::CopyFolder(base + "/src", base + "/fresh/", false));
  // The target with the trailing slash did not exist before the call and now holds the copied
  // files.
  EXPECT_TRUE(GT::IsFile(base + "/fresh/a.txt"));
}

TEST(ShellOps, FailedCopyLeavesTheOldTarget) {
  const std::string base = test::ScratchFolder("copy_folder_fail");
  ASSERT_TRUE(GT::MakeDirectory(base + "/dst", false));
  WriteFileBytes(base + "/dst/keep.txt", "old");
  // The source is missing, so the copy fails; keep.txt survives and base still holds only dst.
  EXPECT_FALSE(GT::CopyFolder(base + "/missing", base + "/dst", false));
  EXPECT_TRUE(GT::IsFile(base + "/dst/keep.txt"));
  std::vector<std::string> folders, files;
  ASSERT_TRUE(GT::ListFolder(base, folders, files));
  EXPECT_EQ(folders.size(), 1u);
}

TEST(ShellOps, TreeOperationsRefuseDangerousPaths) {
  const std::string base = test::ScratchFolder("refuse");
  ASSERT_TRUE(GT::MakeDirectory(base + "/src", false));
  const std::string root = test::FileSystemRoot();
  // The last two hold the source, the first of them by name.
  const std::string cases[] = {"", "relative/folder", root, GT::GetAbsolutePath(base + "/.."),
                               base + "/..//" + std::string(base.size() * 0, 'x') + ".."};
  // Each bad path is tried both as the target and as the source, and every attempt must fail.
  for (const std::string& path : cases) {
    EXPECT_FALSE(GT::CopyFolder(base + "/src", path, false)) << path;
    EXPECT_FALSE(GT::CopyFolder(path, base + "/dst", false)) << path;
  }
  EXPECT_FALSE(GT::DeleteTree(""));
  EXPECT_FALSE(GT::DeleteTree("relative"));
  EXPECT_FALSE(GT::DeleteTree(root));
  // The source folder survives all the refused calls.
  EXPECT_TRUE(GT::IsDirectory(base + "/src"));
}

TEST(ShellOps, DeleteTree) {
  const std::string base = test::ScratchFolder("delete_tree");
  ASSERT_TRUE(GT::MakeDirectory(base + "/t/u", false));
  WriteFileBytes(base + "/t/u/f.txt", "x");
  WriteFileBytes(base + "/single.txt", "x");
  EXPECT_TRUE(GT::DeleteTree(base + "/t"));
  EXPECT_FALSE(GT::IsDirectory(base + "/t"));
  // DeleteTree removes a plain file as well as a folder with nested content.
  EXPECT_TRUE(GT::DeleteTree(base + "/single.txt"));
  EXPECT_FALSE(GT::IsFile(base + "/single.txt"));
}

TEST(ShellOps, ListFolderSortsVisibleChildren) {
  const std::string base = test::ScratchFolder("list_folder");
  ASSERT_TRUE(GT::MakeDirectory(base + "/one", false));
  ASSERT_TRUE(GT::MakeDirectory(base + "/two", false));
  for (const char* name : {"a.bin", "b.bin", "c.txt"}) WriteFileBytes(base + "/" + name, "x");
  WriteFileBytes(base + "/.hidden", "x");
  ASSERT_TRUE(test::MakeHidden(base + "/.hidden"));

  // Seeding folders with "kept" shows that ListFolder appends to the vectors rather than clearing
  // them.
  std::vector<std::string> folders{"kept"}, files;
  ASSERT_TRUE(GT::ListFolder(base, folders, files));
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  // Listed entries are full paths, so the expected prefix takes base through the native full-path
  // form and back.
  const std::string prefix = GT::FromNativePath(GT::GetFullPath(GT::ToNativePath(base), false));
  EXPECT_EQ(folders, (std::vector<std::string>{prefix + "/one", prefix + "/two", "kept"}));
  // The hidden file is absent from the listing.
  EXPECT_EQ(files,
            (std::vector<std::string>{prefix + "/a.bin", prefix + "/b.bin", prefix + "/c.txt"}));

  std::vector<std::string> none, nothing;
  // A missing folder fails and adds nothing to either vector.
  EXPECT_FALSE(GT::ListFolder(base + "/missing", none, nothing));
  EXPECT_TRUE(none.empty() && nothing.empty());
}

TEST(ShellOps, ShellNames) {
  const std::string base = test::ScratchFolder("shell_names");
  const std::string file = GT::ToNativePath(base + "/doc.txt");
  WriteFileBytes(file, "x");
  // An existing file parses back to the same path once both sides are converted with
  // FromNativePath.
  EXPECT_EQ(GT::FromNativePath(GT::ParseShellPath(file)), GT::FromNativePath(file));
  const std::string missing = GT::ToNativePath(base + "/missing/nothing.txt");
  // A path that does not exist comes back unchanged.
  EXPECT_EQ(GT::ParseShellPath(missing), missing);
}

TEST(ShellOps, Shortcuts) {
  if (!test::HasShell()) {
    // Without shell links, CreateShortcut must still fail cleanly before the test is skipped.
    EXPECT_FALSE(GT::CreateShortcut("/bin/sh", "/tmp/x"));
    GTEST_SKIP() << "no shell links here";
  }
  test::InitComponents();
  const std::string base = test::ScratchFolder("shortcut");
  WriteFileBytes(base + "/target.txt", "x");
  EXPECT_TRUE(
      GT::CreateShortcut(GT::ToNativePath(base + "/target.txt"), GT::ToNativePath(base + "/link")));
  // The link name passed in had no extension; the created file gets ".lnk" appended.
  EXPECT_TRUE(GT::IsFile(base + "/link.lnk"));
  EXPECT_TRUE(GT::IsShortcut(base + "/link.lnk"));
}
