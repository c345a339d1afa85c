// Base names and the relay's command line.
#include <gtest/gtest.h>

#include <set>

#include "midi/ipc/ipc_channel.h"
#include "midi/ipc/relay_main.h"
#include "midi/ipc/tests/loopback_devices.h"

namespace {

TEST(IpcBaseNameTest, FreshNamesAreValidAndDiffer) {
  std::set<std::string> names;
  for (int i = 0; i < 32; ++i) {
    const std::string name = IpcMidi::MakeBaseName();
    EXPECT_TRUE(IpcMidi::IsValidBaseName(name)) << name;
    EXPECT_EQ(name.size(), 36u);
    names.insert(name);
  }
  // The set keeps one copy of each name, so a size of 32 proves no two fresh names were equal.
  EXPECT_EQ(names.size(), 32u);
}

// The cases sit on both sides of the 64-character limit and add an empty name, path separators, a
// space and a line break.
TEST(IpcBaseNameTest, OnlyLettersAndDigitsUpTo64) {
  const struct {
    std::string name;
    bool valid;
  } cases[] = {
      {"VT6Mabc123", true}, {std::string(64, 'a'), true},
      {"", false},          {std::string(65, 'a'), false},
      {"a/b", false},       {"..\\x", false},
      {"a b", false},       {"name\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IpcMidi::IsValidBaseName(c.name), c.valid) << c.name;
}

TEST(IpcRelayEntryTest, RefusesCommandLinesOtherThanAAndABaseName) {
  CLoopbackFactory factory;
  std::string a = "A", b = "B", name = "VT6Mname", bad = "x/y";
  const std::vector<std::vector<char*>> lines = {{a.data()},
                                                 {b.data(), name.data()},
                                                 {a.data(), bad.data()},
                                                 {a.data(), name.data(), name.data()}};
  for (auto line : lines) {
    // Every line must make RunRelay return 2; the copied vector still points into the strings
    // above.
    EXPECT_EQ(RunRelay(static_cast<int>(line.size()), line.data(), factory), 2);
  }
  // No input device was made for any line, so each refusal happens before the relay asks the
  // factory for one.
  EXPECT_EQ(factory.m_inputsMade.load(), 0);
}

}  // namespace
