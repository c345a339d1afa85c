/*
 * Exercises the drive helpers against a scratch folder and platform test paths: disk space
 * reporting, space needed in whole allocation units, drive listing, and refusals to eject or look
 * up devices.
 */
#include "toolkit/drives.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include "toolkit/tests/platform_helpers.h"

TEST(Drives, DiskSpace) {
  const std::string folder = test::ScratchFolder("drives");
  int64_t total = -1, free = -1;
  ASSERT_TRUE(GT::GetDiskSpace(folder + "/bank.bin", total, free));
  EXPECT_GT(total, 0);
  EXPECT_GE(free, 0);
  EXPECT_LE(free, total);
  int64_t t2 = -5, f2 = -5;
  // On failure, the outputs keep their earlier values.
  EXPECT_FALSE(GT::GetDiskSpace(test::MissingDrivePath(), t2, f2));
  EXPECT_EQ(t2, -5);
  EXPECT_EQ(f2, -5);
}

TEST(Drives, SpaceRequiredCountsAllocationUnits) {
  const std::string path = test::ScratchFolder("drives_space") + "/bank.bin";
  int64_t required = 99;
  // A negative size fails and sets required to 0.
  EXPECT_FALSE(GT::GetSpaceRequired(path, -1, required));
  EXPECT_EQ(required, 0);
  int64_t unit = 0;
  ASSERT_TRUE(GT::GetSpaceRequired(path, unit));
  ASSERT_GT(unit, 0);
  EXPECT_TRUE(GT::GetSpaceRequired(path, unit, required));
  EXPECT_EQ(required, unit);
  // One byte over a unit rounds up to two units.
  EXPECT_TRUE(GT::GetSpaceRequired(path, unit + 1, required));
  EXPECT_EQ(required, 2 * unit);

  std::ofstream(path, std::ios::binary) << "0123456789";
  // A 10-byte file still takes one whole unit.
  EXPECT_TRUE(GT::GetSpaceRequiredForFile(path, required));
  EXPECT_EQ(required, unit);
  EXPECT_FALSE(GT::GetSpaceRequiredForFile(path + ".missing", required));
}

TEST(Drives, ListAndEject) {
  for (const auto& [drive, name] : GT::ListDrives()) {
    ASSERT_EQ(drive.size(), 2u);
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(drive[0])));
    EXPECT_EQ(drive[1], ':');
    EXPECT_FALSE(name.empty());
  }
  EXPECT_FALSE(GT::EjectDrive(test::FixedDiskPath()));
  EXPECT_FALSE(GT::EjectDrive("C"));
  uint32_t number = 0;
  EXPECT_FALSE(GT::GetDeviceNumber("\\\\.\\NoSuchDevice", number));
}
