// The patch library on the product's own description script: a record holds the name where the
// bank files and the hardware expect it, and banks round-trip through bank files and patch lists.
#include <gtest/gtest.h>

#include "product_fixture.h"

using ProductPatchTest = ProductTest;

TEST_F(ProductPatchTest, RecordsBanksAndPatchListsRoundTrip) {
  ASSERT_GE(m_initial.size(), static_cast<size_t>(kPatchNameEnd));
  EXPECT_EQ(GetPatchName(m_initial, 0), "INIT PATCH      ");
  CPatchRecord exchange;
  StoreBufferToRecord(m_instance, exchange, 0, kBlockSetExchange);
  EXPECT_EQ(exchange.size(), m_initial.size());

  // 64 patches that differ in their name and a few values of the exchange blocks.
  CPatchBank bank;
  for (int k = 0; k < kPatchesPerBank; ++k) {
    LoadRecordToBuffer(m_initial, m_instance, 0, kBlockSetExchange);
    Find("fm.usrX.NAME0.name")->SetText("Sound " + std::to_string(k));
    Find("dm.SYNTH.COM.VOLUME")->SetNumber(2 * k);
    Find("fm.usrX.LFO.LFO RATE")->SetNumber(k);
    CPatchRecord& record = bank.GetCurrentState().lists[0][static_cast<size_t>(k)];
    StoreBufferToRecord(m_instance, record, 0, kBlockSetExchange);
    ASSERT_EQ(GetPatchName(record, 0), ("Sound " + std::to_string(k)).append(k < 10 ? 9 : 8, ' '));
  }

  ASSERT_TRUE(bank.WriteFile(m_folder + "/Product.bin"));
  CPatchBank read;
  ASSERT_TRUE(read.ReadFile(m_folder + "/Product.bin", m_instance));
  EXPECT_TRUE(read.GetCurrentState().lists == bank.GetCurrentState().lists);

  ASSERT_TRUE(bank.WriteText(m_folder + "/Product.txt", m_instance));
  CPatchBank imported;
  ASSERT_TRUE(imported.ReadText(m_folder + "/Product.txt", m_instance));
  EXPECT_TRUE(imported.GetCurrentState().lists == bank.GetCurrentState().lists);

  // The sound being edited takes a record of the exchange form byte for byte.
  LoadRecordToBuffer(bank.GetCurrentState().lists[0][5], m_instance, 0, kBlockSetEdit);
  EXPECT_EQ(Find("fm.PATCH.NAME0.name")->GetText(), "Sound 5         ");
  EXPECT_EQ(Find("fm.SYNTH.COM.VOLUME")->GetNumber(), 10);
}
