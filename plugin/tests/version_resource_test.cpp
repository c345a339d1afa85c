// The plug-in library carries the product's version texts and the name of its language.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Returns the named text from the version block's string table under one fixed language and
// code-page key; a failed query or a null text gives an empty string, so each expectation reports
// a mismatch instead of reading through a null pointer.
std::string QueryText(const std::vector<char>& block, const char* name) {
  const std::string path = std::string("\\StringFileInfo\\040904E4\\") + name;
  char* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) ||
      !text)
    return {};
  return std::string(text);
}

TEST(PluginVersion, ProductVendorAndVersionTexts) {
  DWORD handle = 0;
  // The first call only sizes the block; a size of 0 means the library carries no version
  // resource, and the test stops there.
  const DWORD size = GetFileVersionInfoSizeA(VELTRA6_LIBRARY, &handle);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(VELTRA6_LIBRARY, 0, size, block.data()));
  EXPECT_EQ(QueryText(block, "ProductName"), "VELTRA-6");
  EXPECT_EQ(QueryText(block, "CompanyName"), "Orvane Depot");
  EXPECT_EQ(QueryText(block, "ProductVersion"), "1.0.9.0");

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The root path gives the fixed version, whose four parts sit two per 32-bit word, high word
  // first: 1, 0 in the first word and 9, 0 in the second.
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), 1);
  EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), 0);
  EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), 9);
  EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), 0);
}

// The module chooses the English column of the message table by this text.
TEST(PluginVersion, TheStringTableNamesTheLanguage) {
  // Loaded as a data file, the library's code does not run; only its resources are read.
  HMODULE library = LoadLibraryExA(VELTRA6_LIBRARY, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(library, nullptr);
  char text[32] = {};
  const int length = LoadStringA(library, 4102, text, sizeof text);
  FreeLibrary(library);
  // A failed load returns 0, which gives an empty text.
  EXPECT_EQ(std::string(text, length > 0 ? static_cast<size_t>(length) : 0), "English");
}

}  // namespace
