// Patch records: the name nibbles, the hardware addresses and the copies between a record and an
// instance's blocks.
#include <gtest/gtest.h>

#include "patch_fixture.h"
#include "qel/model/buffer_object.h"

namespace {

std::vector<std::string> Names(const std::vector<CQelStruct*>& structs) {
  std::vector<std::string> names;
  for (CQelStruct* s : structs) names.push_back(s->GetAbsoluteName());
  return names;
}

}  // namespace

TEST_F(PatchTest, BlockSetsInRecordOrder) {
  EXPECT_EQ(Names(GetPatchStructs(m_instance, 0, kBlockSetEdit, false)),
            (std::vector<std::string>{"fm.SYSTEM.COM", "fm.SETUP.ARP", "fm.SETUP.DRFX",
                                      "fm.SYNTH.COM", "fm.PATCH", "fm.PATCH2", "fm.PATCH3"}));
  EXPECT_EQ(Names(GetPatchStructs(m_instance, 0, kBlockSetExchange, true)),
            (std::vector<std::string>{"fm.usrX", "fm.usr2X", "fm.usr3X"}));
  EXPECT_EQ(Names(GetPatchStructs(m_instance, 0, kBlockSetExchange, false)).front(),
            "dm.SYSTEM.COM");
  EXPECT_TRUE(GetPatchStructs(m_instance, 0, 2, false).empty());
  EXPECT_TRUE(GetPatchStructs(nullptr, 0, kBlockSetEdit, false).empty());
}

TEST_F(PatchTest, NameNibbles) {
  struct Case {
    std::string text;
    std::string stored;
  } cases[] = {
      {"Bass", "Bass            "},
      {"Twenty characters...", "Twenty character"},
      {"", "                "},
      {std::string("caf\xE9"), std::string("caf\xE9") + std::string(12, ' ')},
  };
  for (const Case& c : cases) {
    CPatchRecord r(kRecordSize, 0);
    SetPatchName(r, c.text, 0);
    EXPECT_EQ(GetPatchName(r, 0), c.stored) << c.text;
  }
  CPatchRecord r(kRecordSize, 0);
  SetPatchName(r, std::string("\xE9"), 0);
  EXPECT_EQ(r[140], 0x0E);
  EXPECT_EQ(r[141], 0x09);
  EXPECT_EQ(r[142], 0x02);  // the space that pads
  EXPECT_EQ(r[143], 0x00);
  EXPECT_EQ(r[139], 0x00);
  EXPECT_EQ(r[172], 0x00);
  EXPECT_EQ(GetPatchNameOffset(0), 140);

  // Bytes above 15 are taken modulo 256 as they combine; a record too short for the name is
  // neither read nor written past its end.
  CPatchRecord odd(kRecordSize, 0);
  odd[140] = 0x14;
  odd[141] = 0x21;
  EXPECT_EQ(static_cast<uint8_t>(GetPatchName(odd, 0)[0]), static_cast<uint8_t>(0x14 * 16 + 0x21));
  CPatchRecord shortRecord(150, 0);
  SetPatchName(shortRecord, "ABCDEFGHIJKLMNOP", 0);
  EXPECT_EQ(shortRecord.size(), 150u);
  EXPECT_EQ(GetPatchName(shortRecord, 0), "ABCDE           ");  // bytes 140 to 149
}

TEST(PatchAddress, Tables) {
  struct Case {
    int slot, patch, block;
    uint32_t address;
  } user[] = {
      {0, 0, 0, 0x04000000u},
      {0, 13, 0, 0x04000000u + (1u << 21) + (5u << 14)},
      {1, 63, 0, 0x08000000u + (7u << 21) + (7u << 14)},
      {2, 13, 0, 0x01C54000u},  // 0E 15 00 00
      {3, 8, 0, 0x01E00000u + (1u << 18)},
      {2, 5, 1, 0x07140000u},  // 38 50 00 00
      {0, 1, 1, 0x05040000u},
      {3, 0, 1, 0x0D000000u},
      {0, 2, 2, 0x09080000u},
      {3, 63, 2, 0x0C000000u + (63u << 18)},
      {4, 0, 0, kInvalidPatchAddress},
      {0, 64, 0, kInvalidPatchAddress},
      {0, -1, 1, kInvalidPatchAddress},
      {0, 0, 3, kInvalidPatchAddress},
  };
  for (const Case& c : user)
    EXPECT_EQ(GetUserPatchAddress(c.slot, c.patch, c.block), c.address)
        << c.slot << " " << c.patch << " " << c.block;

  const uint32_t temporary[3][3] = {{0x00600000u, 0x00680000u, 0x006C0000u},
                                    {0x00A00000u, 0x00A80000u, 0x00AC0000u},
                                    {0x00C00000u, 0x00C80000u, 0x00CC0000u}};
  for (int block = 0; block < 3; ++block)
    for (int kind = 0; kind < 3; ++kind)
      EXPECT_EQ(GetTemporaryPatchAddress(kind, block), temporary[block][kind]);
  EXPECT_EQ(GetTemporaryPatchAddress(3, 0), kInvalidPatchAddress);
  EXPECT_EQ(GetTemporaryPatchAddress(0, -1), kInvalidPatchAddress);

  // The wire form: four 7-bit groups, most significant first.
  const uint32_t a = GetUserPatchAddress(2, 13, 0);
  EXPECT_EQ((a >> 21) & 0x7F, 0x0Eu);
  EXPECT_EQ((a >> 14) & 0x7F, 0x15u);
}

TEST_F(PatchTest, RecordLayoutFollowsTheBlocks) {
  // The initial record holds the defaults: LOCAL SW 1 and TUNE 64 first, the name at 140.
  EXPECT_EQ(m_initial[0], 1);
  EXPECT_EQ(m_initial[1], 64);
  EXPECT_EQ(GetPatchName(m_initial, 0), "INIT PATCH      ");

  CPatchRecord record = MakeRecord(3, "Strings");
  LoadRecordToBuffer(record, m_instance, 0, kBlockSetEdit);
  m_instance->bufferObject->FlushChanges();
  EXPECT_EQ(Value(m_instance, "fm.PATCH.NAME0.name")->GetText(), "Strings         ");
  CPatchRecord back;
  StoreBufferToRecord(m_instance, back, 0, kBlockSetEdit);
  EXPECT_EQ(back, record);

  // The exchange blocks are a separate copy.
  CPatchRecord exchange;
  StoreBufferToRecord(m_instance, exchange, 0, kBlockSetExchange);
  EXPECT_EQ(exchange, m_initial);
}

TEST_F(PatchTest, ShortRecordLoadsAsFarAsItGoes) {
  // 12 common bytes and the 128-byte LFO leaf fit; the name leaf does not.
  CPatchRecord record = MakeRecord(5, "Cut");
  record.resize(150);
  LoadRecordToBuffer(record, m_instance, 0, kBlockSetEdit);
  CPatchRecord back;
  StoreBufferToRecord(m_instance, back, 0, kBlockSetEdit);
  EXPECT_TRUE(std::equal(back.begin(), back.begin() + 140, record.begin()));
  EXPECT_TRUE(std::equal(back.begin() + 140, back.end(), m_initial.begin() + 140));

  // Extra bytes after the last block are ignored.
  CPatchRecord longer = MakeRecord(6, "Long");
  longer.resize(kRecordSize + 10, 0x55);
  LoadRecordToBuffer(longer, m_instance, 0, kBlockSetEdit);
  StoreBufferToRecord(m_instance, back, 0, kBlockSetEdit);
  EXPECT_EQ(back, CPatchRecord(longer.begin(), longer.begin() + kRecordSize));
}
