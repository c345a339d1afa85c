/*
 * Reads version resource strings of the test module itself and checks the application record. It
 * then tests host-version tracking through the profile: the stored version is read from the
 * "Version/FileVersion" entry, and it differs from the module's own version until StoreHostVersion
 * writes it there.
 */
#include "toolkit/version_info.h"

#include <gtest/gtest.h>

#include "toolkit/profile.h"

TEST(VersionInfo, ReadsOurOwnVersionStrings) {
  EXPECT_NE(GT::GetModuleInstance(), nullptr);
  EXPECT_EQ(GT::GetResourceInstance(), GT::GetModuleInstance());
  EXPECT_EQ(GT::GetVersionString("FileVersion"), "1.2.3.4");
  EXPECT_EQ(GT::GetVersionString("FileDescription"), "VELTRA-6 Toolkit Tests");
  // A missing key gives empty text, and so does a null first argument.
  EXPECT_EQ(GT::GetVersionString("NoSuchString"), "");
  EXPECT_EQ(GT::GetVersionString(nullptr, "FileVersion"), "");
  EXPECT_EQ(GT::GetHostVersionString("FileVersion"), "1.2.3.4");
}

TEST(VersionInfo, ApplicationRecord) {
  GT::CApplication& app = GT::CApplication::GetInstance();
  EXPECT_EQ(&app, &GT::CApplication::GetInstance());
  EXPECT_EQ(app.GetName(), "VELTRA-6 Toolkit Tests");
  EXPECT_EQ(app.GetName(), "VELTRA-6 Toolkit Tests");
  EXPECT_EQ(app.GetMainWindow(), nullptr);
}

TEST(VersionInfo, HostVersionChangeIsNoticed) {
  GT::CIniProfile::GetInstance().SetRoot(GT::CurrentUserRootKey(),
                                         "Software\\Orvane Depot\\VELTRA-6\\ToolkitTest\\", '/');
  GT::GetProfile().SetString("Version/FileVersion", "0.9");
  EXPECT_EQ(GT::GetStoredVersion(), "0.9");
  EXPECT_TRUE(GT::IsHostVersionChanged());
  GT::StoreHostVersion();
  EXPECT_EQ(GT::GetStoredVersion(), "1.2.3.4");
  EXPECT_FALSE(GT::IsHostVersionChanged());
  GT::GetProfile().SetString("Version/FileVersion", "1.2.3.4 ");
  // A trailing space alone counts as a change, so the comparison is on the exact text.
  EXPECT_TRUE(GT::IsHostVersionChanged());
}
