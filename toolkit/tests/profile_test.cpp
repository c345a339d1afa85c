/*
 * Checks the profile store under a fixed root in the current user's tree. Keys use '/' between
 * parts and split into a subkey below the root and a value name. The fixture sets the root before
 * each test. Raw writes stored values directly, so the reading rules for value types the class
 * itself never writes can be checked. Values, numbers included, round-trip as text.
 */
#include "toolkit/profile.h"

#include <gtest/gtest.h>

namespace {

const std::string kRoot = "Software\\Orvane Depot\\VELTRA-6\\";

class ProfileTest : public ::testing::Test {
 protected:
  // The root ends in a backslash, so subkeys are appended to it directly.
  void SetUp() override { m_profile.SetRoot(GT::CurrentUserRootKey(), kRoot, '/'); }
  // Writes a value as another tool could have left it, under the test subkey.
  void Raw(const std::string& name, uint32_t type, const std::string& bytes) {
    ASSERT_TRUE(GT::WriteRawProfileValue(GT::CurrentUserRootKey(), kRoot + "ToolkitTest", name,
                                         type, bytes));
  }
  GT::CIniProfile m_profile;
};

}  // namespace

TEST_F(ProfileTest, SplitsKeys) {
  struct Case {
    const char* key;
    std::string subkey, name;
  };
  // The last '/' splits the subkey from the name, and earlier '/' become backslashes; a backslash
  // after the last '/' stays in the name. A key with no '/' serves as both subkey and name, and a
  // trailing '/' gives an empty name.
  const Case cases[] = {{"View/InvertWheel", kRoot + "View", "InvertWheel"},
                        {"a/b/c", kRoot + "a\\b", "c"},
                        {"Name", kRoot + "Name", "Name"},
                        {"Dir/", kRoot + "Dir", ""},
                        {"x\\y/z", kRoot + "x\\y", "z"},
                        {"p/q\\r", kRoot + "p", "q\\r"}};
  for (const Case& c : cases) {
    std::string subkey, name;
    m_profile.SplitKey(c.key, subkey, name);
    EXPECT_EQ(subkey, c.subkey) << c.key;
    EXPECT_EQ(name, c.name) << c.key;
  }
}

TEST_F(ProfileTest, RoundTripsUnderTheProductRoot) {
  m_profile.SetString("ToolkitTest/Deep/Er/Text", "hello world");
  EXPECT_EQ(m_profile.GetString("ToolkitTest/Deep/Er/Text", "default"), "hello world");
  m_profile.SetString("ToolkitTest/Deep/Er/Text", "replaced");
  EXPECT_EQ(m_profile.GetString("ToolkitTest/Deep/Er/Text", "default"), "replaced");
  // Names are compared without case, as the registry does.
  EXPECT_EQ(m_profile.GetString("toolkittest/deep/er/TEXT", "default"), "replaced");
  EXPECT_EQ(m_profile.GetString("ToolkitTest/Deep/Er/Missing", "default"), "default");
  EXPECT_EQ(m_profile.GetString("NoSuchKey/Anywhere/Value", "default"), "default");
  m_profile.SetString("ToolkitTest/Empty", "");
  EXPECT_EQ(m_profile.GetString("ToolkitTest/Empty", "default"), "");
  // The stored text ends at the first null byte, so only "ab" reads back.
  m_profile.SetString("ToolkitTest/Cut", std::string("ab\0cd", 5));
  EXPECT_EQ(m_profile.GetString("ToolkitTest/Cut", "default"), "ab");
  // An empty name after the last '/' addresses the subkey's unnamed value.
  m_profile.SetString("ToolkitTest/", "unnamed");
  EXPECT_EQ(m_profile.GetString("ToolkitTest/", "default"), "unnamed");
}

TEST_F(ProfileTest, ReadingRulesForStoredValues) {
  Raw("Dword", GT::kProfileTypeDword, std::string("\x05\x00\x00\x00", 4));
  Raw("ZeroLength", GT::kProfileTypeString, "");
  Raw("Embedded", GT::kProfileTypeString, std::string("12\0xy\0", 6));
  Raw("Expand", GT::kProfileTypeExpandString, std::string("%TEMP%\\x\0", 10));
  Raw("Hex", GT::kProfileTypeString, std::string("0x10\0", 5));
  Raw("Letters", GT::kProfileTypeString, std::string("abc\0", 4));
  struct Case {
    const char* key;
    std::string text;
    int32_t number;
  };
  // A DWORD is not read as a number: both reads fall back to their defaults, as for an absent
  // value. String values end at the first null, and expand strings come back unexpanded. GetInt
  // reads "0x10" as 16 and text without digits as 0.
  const Case cases[] = {
      {"ToolkitTest/Dword", "default", 77}, {"ToolkitTest/ZeroLength", "", 0},
      {"ToolkitTest/Embedded", "12", 12},   {"ToolkitTest/Expand", "%TEMP%\\x", 0},
      {"ToolkitTest/Hex", "0x10", 16},      {"ToolkitTest/Letters", "abc", 0},
      {"ToolkitTest/Absent", "default", 77}};
  for (const Case& c : cases) {
    EXPECT_EQ(m_profile.GetString(c.key, "default"), c.text) << c.key;
    EXPECT_EQ(m_profile.GetInt(c.key, 77), c.number) << c.key;
  }
}

TEST_F(ProfileTest, NumbersAreStoredAsText) {
  m_profile.SetDouble("ToolkitTest/Numbers/Double", 1.5);
  // Doubles are written in scientific notation with fifteen digits after the point.
  EXPECT_EQ(m_profile.GetString("ToolkitTest/Numbers/Double", ""), "1.500000000000000e+00");
  EXPECT_EQ(m_profile.GetDouble("ToolkitTest/Numbers/Double", 0.0), 1.5);
  EXPECT_EQ(m_profile.GetDouble("ToolkitTest/Numbers/NoDouble", 2.25), 2.25);
  m_profile.SetInt("ToolkitTest/Numbers/Int", -42);
  EXPECT_EQ(m_profile.GetString("ToolkitTest/Numbers/Int", ""), "-42");
  EXPECT_EQ(m_profile.GetInt("ToolkitTest/Numbers/Int", 0), -42);
  m_profile.SetLong("ToolkitTest/Numbers/Long", INT32_MIN);
  EXPECT_EQ(m_profile.GetLong("ToolkitTest/Numbers/Long", 0), INT32_MIN);
  EXPECT_EQ(m_profile.GetLong("ToolkitTest/Numbers/NoLong", 9), 9);
}

TEST(Profile, ProcessWideInstance) {
  // GetProfile returns the process-wide CIniProfile instance, seen through its IProfile base.
  EXPECT_EQ(&GT::GetProfile(), static_cast<GT::IProfile*>(&GT::CIniProfile::GetInstance()));
}
