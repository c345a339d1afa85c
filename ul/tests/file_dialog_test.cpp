/*
 * Checks how file filters are named and patterned, how a list of them becomes the pipe-separated
 * filter string, how an extension list turns into one type filter plus All Files, what each open
 * or save request carries, and how forward-slash paths split into a shell folder and a file name
 * and convert back. Each test feeds cases through the functions and compares the fields directly,
 * with no dialog shown.
 */
#include "ul/file_dialog.h"

#include <gtest/gtest.h>

namespace {

// A name gains " Files" unless it already ends in "Files", so "iles" gets it and "" becomes "
// Files". A pattern starting with a dot gains a leading star; other patterns, the empty one
// included, are kept.
TEST(FileFilter, NamesEndInFilesAndDotPatternsGetAStar) {
  struct Case {
    const char* name;
    const char* pattern;
    const char* wantName;
    const char* wantPattern;
  };
  const Case cases[] = {
      {"Patch Files", ".abc", "Patch Files", "*.abc"},
      {"Patch", "*.abc;*.def", "Patch Files", "*.abc;*.def"},
      {"", "*.*", " Files", "*.*"},
      {"Files", "", "Files", ""},
      {"iles", "abc", "iles Files", "abc"},
  };
  for (const Case& c : cases) {
    const UL::CFileFilter filter(c.name, c.pattern);
    EXPECT_EQ(filter.name, c.wantName) << c.name;
    EXPECT_EQ(filter.pattern, c.wantPattern) << c.name;
  }
  UL::CFileFilterList list;
  list.emplace_back("Patch", ".abc");
  list.emplace_back("All Files", "*.*");
  // Each filter gives "name (pattern)|pattern|", and the whole string ends with one more "|".
  EXPECT_EQ(list.GetFilterString(), "Patch Files (*.abc)|*.abc|All Files (*.*)|*.*||");
}

// Extensions that start with a dot become "*.ext", joined by ";" with no leading separator.
// Entries without a dot, the empty one included, are skipped, and when none remain only All Files
// is built.
TEST(FileFilter, ExtensionListBuildsOneTypeFilterAndAllFiles) {
  struct Case {
    std::vector<std::string> extensions;
    std::vector<std::pair<std::string, std::string>> filters;
  };
  const Case cases[] = {
      {{}, {{"All Files", "*.*"}}},
      {{".abc", ".def"}, {{" Files", "*.abc;*.def"}, {"All Files", "*.*"}}},
      {{"", ".abc"}, {{" Files", "*.abc"}, {"All Files", "*.*"}}},  // no leading ";"
      {{"abc", ".def", ""}, {{" Files", "*.def"}, {"All Files", "*.*"}}},  // no dot: ignored
      {{"abc"}, {{"All Files", "*.*"}}},
  };
  for (const Case& c : cases) {
    UL::CFileFilterList filters;
    ASSERT_TRUE(UL::BuildFileFilterList(&c.extensions, filters));
    ASSERT_EQ(filters.size(), c.filters.size());
    for (size_t i = 0; i < filters.size(); ++i) {
      EXPECT_EQ(filters[i].name, c.filters[i].first);
      EXPECT_EQ(filters[i].pattern, c.filters[i].second);
    }
  }
  UL::CFileFilterList filters;
  // A null list fails and leaves the output empty.
  EXPECT_FALSE(UL::BuildFileFilterList(nullptr, filters));
  EXPECT_TRUE(filters.empty());
}

// The three requests differ only in their options and default extension. The multi-file open sets
// 0x200 more than the single open, and save sets 0x2 more. Only save takes the first extension as
// its default, which is empty when there are no extensions.
TEST(FileDialogRequest, EachQuestionHasItsOptionsAndDefaultExtension) {
  const std::vector<std::string> extensions = {".abc", ".def"};
  const UL::CFileDialogRequest many = UL::MakeOpenFilesRequest("C:/Data/x.abc", "T", extensions);
  const UL::CFileDialogRequest one = UL::MakeOpenFileRequest("C:/Data/x.abc", "T", extensions);
  const UL::CFileDialogRequest save = UL::MakeSaveFileRequest("C:/Data/x.abc", "T", extensions);
  EXPECT_EQ(many.options, 0xA40u);
  EXPECT_EQ(one.options, 0x840u);  // the file need not exist
  EXPECT_EQ(save.options, 0x842u);
  EXPECT_EQ(many.defaultExtension, "");
  EXPECT_EQ(one.defaultExtension, "");
  EXPECT_EQ(save.defaultExtension, ".abc");
  EXPECT_EQ(UL::MakeSaveFileRequest("x", "T", {}).defaultExtension, "");
  for (const auto* request : {&many, &one, &save}) {
    EXPECT_EQ(request->initialPath, "C:/Data/x.abc");
    EXPECT_EQ(request->title, "T");
    ASSERT_EQ(request->filters.size(), 2u);
    EXPECT_EQ(request->filters[0].pattern, "*.abc;*.def");
  }
}

// Slashes become backslashes, and the last separator splits the folder from the name. The folder
// keeps no trailing backslash except at a drive root, and a path ending in a slash is all folder.
// FromShellPath turns backslashes back into slashes.
TEST(FileDialogPaths, InitialPathSplitsIntoShellFolderAndName) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  };
  const Case cases[] = {
      {"C:/Data/Bank1.abc", "C:\\Data", "Bank1.abc"},
      {"Bank1.abc", "", "Bank1.abc"},  // no folder: the dialog chooses
      {"C:/Data/Sub/", "C:\\Data\\Sub", ""},
      {"C:/Bank1.abc", "C:\\", "Bank1.abc"},  // the drive's root, not its current folder
      {"//server/share/a.b.abc", "\\\\server\\share", "a.b.abc"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const UL::CShellInitialPath shell = UL::ToShellInitialPath(c.path);
    EXPECT_EQ(shell.folder, c.folder) << c.path;
    EXPECT_EQ(shell.fileName, c.name) << c.path;
  }
  EXPECT_EQ(UL::FromShellPath("C:\\Data\\Other.abc"), "C:/Data/Other.abc");
  EXPECT_EQ(UL::FromShellPath("\\\\server\\share\\a"), "//server/share/a");
}

}  // namespace
