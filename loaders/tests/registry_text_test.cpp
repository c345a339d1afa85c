/*
 * Checks EndRegistryText against stored values that are shorter than, equal to, or filling an
 * 8-byte buffer, with and without a zero, and checks that it never writes past the buffer.
 */
#include "loaders/registry_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EndRegistryText, TerminatesOrRefuses) {
  struct Case {
    const char* what;
    std::string stored;  // the bytes the query wrote
    bool ok;
    std::string text;  // what the buffer then reads as
  };
  const Case cases[] = {
      {"stored with its zero", std::string("abc", 4), true, "abc"},
      {"stored without zero", "abc", true, "abc"},
      {"empty", "", true, ""},
      {"fills the buffer, zero last", std::string("abcdefg", 8), true, "abcdefg"},
      {"fills the buffer, zero inside", std::string("ab\0defgh", 8), true, "ab"},
      {"fills the buffer without zero", "abcdefgh", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The ninth byte is a sentinel. The whole buffer starts as '#', so bytes beyond the stored
    // ones are not zero.
    char buffer[8 + 1];
    std::string(sizeof buffer, '#').copy(buffer, sizeof buffer);
    c.stored.copy(buffer, c.stored.size());
    // With 8 bytes and no zero there is no room to terminate, so the call must refuse.
    ASSERT_EQ(loaders::EndRegistryText(buffer, static_cast<DWORD>(c.stored.size()), 8), c.ok);
    if (c.ok) {
      EXPECT_EQ(std::string(buffer), c.text);
    }
    EXPECT_EQ(buffer[8], '#') << "wrote past the buffer";
  }
}

}  // namespace
