// The library's life cycle, selection, the moves between a bank and an instance, and undo and
// redo across loads, stores, pastes and renames.
#include <gtest/gtest.h>

#include "manager_fixture.h"

namespace {

class FakePatchControl : public IPatchControl {
 public:
  bool EditPatchName(std::string& text) override {
    text = answer;
    return confirm;
  }
  bool IsPartRole() const override { return partRole; }
  void ResetActiveValue() override { ++resets; }

  std::string answer;
  bool confirm = true;
  bool partRole = false;
  int resets = 0;
};

}  // namespace

class LibraryTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    for (int b = 0; b < 3; ++b)
      ASSERT_TRUE(MakeBank(100 * b).WriteFile(userFolder + "/Bank" + std::to_string(b) + ".bin"));
  }
  CPatchRecord Sound(CQelSystemObject* o) {
    CPatchRecord r;
    StoreBufferToRecord(o, r, 0, kBlockSetEdit);
    return r;
  }
  void Play(CQelSystemObject* o, const CPatchRecord& r) {
    LoadRecordToBuffer(r, o, 0, kBlockSetEdit);
    o->bufferObject->FlushChanges();
  }
  std::string Name(int patch) { return GetPatchName(*manager.GetPatch(0, patch, 0), 0); }
};

TEST_F(LibraryTest, AttachLoadsBanksAndTheOpeningInstanceGetsTheCurrentPatch) {
  profile.values["PatchManager/BankName"] = "Bank1";
  Attach(instance);
  EXPECT_EQ(manager.GetBankNames(), (std::vector<std::string>{"Bank0", "Bank1", "Bank2"}));
  EXPECT_EQ(manager.GetCurrentBank(0), 1);
  EXPECT_EQ(manager.GetCurrentBank(1), 1);
  EXPECT_EQ(manager.GetCurrentPatch(0, 0), 0);
  EXPECT_EQ(manager.GetClipboard(0), initial);
  EXPECT_EQ(GetInitialPatch(0), initial);  // no "Initial.bin": the first instance's sound
  EXPECT_EQ(CUiThreadTimer::GetInstance().GetHandlerCount(), 1u);

  // What the host bridge does when an instance opens.
  CQelSystemObject* second = OpenInstance();
  Attach(second);
  manager.LoadPatch(second, 0, false, -1, kBlockSetEdit);
  second->bufferObject->FlushChanges();
  EXPECT_EQ(Sound(second), Records(MakeBank(100))[0]);
  EXPECT_EQ(Value(second, "vm.vs.bankId")->GetNumber(), 1);
  EXPECT_EQ(Value(second, "vm.vs.patchId")->GetNumber(), 0);

  manager.SelectPatch(0, 5, 0);
  manager.LoadPatch(second, 0, false, 9, kBlockSetEdit);
  EXPECT_EQ(Sound(second), Records(MakeBank(100))[9]);
  EXPECT_EQ(Value(second, "vm.vs.patchId")->GetNumber(), 5);  // the selection, not the index loaded

  Detach(second);
  Detach(instance);
  EXPECT_EQ(CUiThreadTimer::GetInstance().GetHandlerCount(), 0u);
  EXPECT_EQ(profile.values["PatchManager/BankName"], "Bank1");
}

TEST_F(LibraryTest, StoredBankNameThatNamesNoBankSelectsTheFirst) {
  profile.values["PatchManager/BankName"] = "bank1";  // names compare exactly here
  Attach(instance);
  EXPECT_EQ(manager.GetCurrentBank(0), 0);
  EXPECT_EQ(manager.GetCurrentBank(1), 0);
}

TEST_F(LibraryTest, InitialBankFileGivesTheInitialPatch) {
  ASSERT_TRUE(MakeBank(7).WriteFile(folder + "/Script/Initial.bin"));
  Attach(instance);
  EXPECT_EQ(GetInitialPatch(0), Records(MakeBank(7))[0]);
  EXPECT_EQ(manager.GetClipboard(0), Records(MakeBank(7))[0]);
}

TEST_F(LibraryTest, OnlyTheFirstAttachLoadsAndOnlyTheLastDetachSaves) {
  CQelSystemObject* b = OpenInstance();
  CQelSystemObject* c = OpenInstance();
  Attach(instance);
  Attach(b);
  ASSERT_TRUE(MakeBank(9).WriteFile(userFolder + "/Late.bin"));
  Attach(c);
  EXPECT_EQ(manager.GetBankCount(), 3);
  manager.GetBank(0)->GetCurrentState().lists[0][0] = MakeRecord(1, "Edited");
  Detach(instance);
  Detach(b);
  EXPECT_EQ(Load(userFolder + "/Bank0.bin"), Records(MakeBank(0)));
  Detach(c);
  EXPECT_EQ(GetPatchName(Load(userFolder + "/Bank0.bin")[0], 0), "Edited          ");
  // A further detach without an attach changes nothing.
  manager.Terminate(nullptr);
  EXPECT_EQ(manager.GetBankCount(), 0);
}

TEST_F(LibraryTest, AutosaveEvery6002Ticks) {
  Attach(instance);
  const GT::CTimerInfo info;
  // The count runs on across the tests of this process: tick to the next save first.
  GT::RemoveFile(userFolder + "/Bank0.bin");
  for (int i = 0; i < 6002 && !GT::IsFile(userFolder + "/Bank0.bin"); ++i) manager.OnTimer(info);
  ASSERT_TRUE(GT::IsFile(userFolder + "/Bank0.bin"));
  GT::RemoveFile(userFolder + "/Bank0.bin");
  for (int i = 1; i <= 100; ++i) manager.OnTimer(info);
  // The count is not reset when the library stops and starts again.
  Detach(instance);
  Attach(instance);
  GT::RemoveFile(userFolder + "/Bank0.bin");
  for (int i = 101; i <= 6001; ++i) manager.OnTimer(info);
  EXPECT_FALSE(GT::IsFile(userFolder + "/Bank0.bin"));
  manager.OnTimer(info);
  EXPECT_TRUE(GT::IsFile(userFolder + "/Bank0.bin"));
}

TEST_F(LibraryTest, SelectionIsClamped) {
  Attach(instance);
  Value(instance, "vm.vs.bankId")->SetNumber(250);
  Value(instance, "vm.vs.patchId")->SetNumber(100);
  manager.ReadSelectionFromBuffer(instance, 0);
  EXPECT_EQ(manager.GetCurrentBank(0), 2);
  EXPECT_EQ(manager.GetCurrentPatch(0, 0), 63);
  EXPECT_EQ(manager.GetCurrentBank(1), 0);  // the sub list is not touched

  struct Case {
    int bank, patch, wantBank, wantPatch;
  } cases[] = {{-5, 100, 0, 63}, {1, 7, 1, 7}, {3, -1, 2, 0}};
  for (const Case& c : cases) {
    manager.SelectBank(c.bank, 1);
    manager.SelectPatch(0, c.patch, 1);
    EXPECT_EQ(manager.GetCurrentBank(1), c.wantBank);
    EXPECT_EQ(manager.GetCurrentPatch(0, 1), c.wantPatch);
  }
  manager.SetCurrentPatch(0, 70, 0);
  EXPECT_EQ(manager.GetCurrentPatch(0, 0), 70);
  EXPECT_EQ(manager.GetPatch(0, -1, 0), nullptr);  // out of range gives no record
  EXPECT_EQ(manager.GetPatch(1, 0, 0), nullptr);
  EXPECT_EQ(manager.GetBankPatches(5, 0), nullptr);
  EXPECT_EQ(manager.GetBankPatches(-1, 1)->name, "Bank2");
}

TEST_F(LibraryTest, HistoryHoldsSixtyFourStates) {
  Attach(instance);
  CPatchBank& bank = *manager.GetBank(0);
  for (int edit = 1; edit <= 65; ++edit) {
    manager.PushUndoStateOfList(0);
    manager.GetPatch(0, 0, 0)->assign(kRecordSize, static_cast<uint8_t>(edit));
  }
  EXPECT_EQ(bank.GetStateCount(), 64);
  for (int i = 0; i < 63; ++i) manager.Undo(0);
  EXPECT_EQ((*manager.GetPatch(0, 0, 0))[0], 2);  // as it was after the second edit
  manager.Undo(0);
  EXPECT_EQ((*manager.GetPatch(0, 0, 0))[0], 2);

  // A push after two undos drops the two redo states.
  for (int i = 0; i < 5; ++i) manager.Redo(0);
  manager.Undo(0);
  manager.Undo(0);
  manager.PushUndoStateOfList(0);
  const int32_t count = bank.GetStateCount();
  manager.Redo(0);
  EXPECT_EQ(bank.GetCurrentIndex(), count - 1);
  EXPECT_EQ(count, 5);

  // Opening a patch grid collapses every history.
  FakePatchControl grid;
  manager.SetPatchControl(&grid, 0, 0);
  EXPECT_EQ(bank.GetStateCount(), 1);
  manager.Undo(0);
  EXPECT_EQ((*manager.GetPatch(0, 0, 0))[0], 5);
  manager.ResetPatchControl(0);
  EXPECT_EQ(grid.resets, 1);
  manager.SetPatchControl(nullptr, 0, 0);
  manager.ResetPatchControl(0);
  EXPECT_EQ(grid.resets, 1);
}

TEST_F(LibraryTest, UndoAcrossALoadGivesTheInstanceItsSoundBack) {
  Attach(instance);
  const CPatchRecord before = MakeRecord(1, "Before");
  Play(instance, before);
  manager.SelectPatch(0, 3, 0);
  manager.LoadPatch(instance, 0, true, -1, kBlockSetEdit);
  EXPECT_EQ(Sound(instance), Records(MakeBank(0))[3]);
  const CPatchRecord tweaked = MakeRecord(2, "Tweaked");  // edits after the load
  Play(instance, tweaked);

  manager.Undo(0);
  EXPECT_EQ(Sound(instance), before);
  manager.Redo(0);
  EXPECT_EQ(Sound(instance), tweaked);
  manager.Redo(0);  // at the last state: nothing
  EXPECT_EQ(Sound(instance), tweaked);
}

TEST_F(LibraryTest, UndoAcrossStorePasteAndRenameLeavesTheSoundAlone) {
  Attach(instance);
  FakePatchControl grid;
  manager.SetPatchControl(&grid, 0, 0);
  const std::string original = Name(0);

  Play(instance, MakeRecord(4, "Stored"));
  manager.StorePatch(instance, 0, true, kBlockSetEdit, -1);
  EXPECT_EQ(Name(0), "Stored          ");
  manager.GetClipboard(0) = MakeRecord(5, "Pasted");
  manager.PastePatch(-1, 0);
  EXPECT_EQ(Name(0), "Pasted          ");
  grid.answer = "Renamed";
  manager.RenamePatch(0, 0);
  EXPECT_EQ(Name(0), "Renamed         ");
  grid.confirm = false;  // a cancelled edit pushes nothing
  manager.RenamePatch(0, 0);

  const CPatchRecord playing = MakeRecord(6, "Playing");
  Play(instance, playing);
  const std::string expected[] = {"Pasted          ", "Stored          ", original};
  for (const std::string& name : expected) {
    manager.Undo(0);
    EXPECT_EQ(Name(0), name);
    EXPECT_EQ(Sound(instance), playing);
  }
  for (int i = 0; i < 3; ++i) manager.Redo(0);
  EXPECT_EQ(Name(0), "Renamed         ");
  EXPECT_EQ(Sound(instance), playing);
}

TEST_F(LibraryTest, PasteAndRenameRules) {
  Attach(instance);
  manager.GetClipboard(0) = MakeRecord(8, "Clip");
  const int32_t states = manager.GetBank(0)->GetStateCount();
  manager.PastePatch(1, 0);  // another part: only the push
  EXPECT_EQ(manager.GetBank(0)->GetStateCount(), states + 1);
  EXPECT_EQ(*manager.GetPatch(0, 0, 0), Records(MakeBank(0))[0]);
  manager.PastePatch(0, 0);
  EXPECT_EQ(*manager.GetPatch(0, 0, 0), manager.GetClipboard(0));

  // Without a registered grid nothing happens; on a part grid the name is the text before the first
  // "|".
  manager.RenamePatch(0, 0);
  EXPECT_EQ(Name(0), "Clip            ");
  FakePatchControl grid;
  grid.partRole = true;
  grid.answer = "   Lead Synth   | one || two | three";
  manager.SetPatchControl(&grid, 0, 0);
  manager.RenamePatch(0, 0);
  EXPECT_EQ(Name(0), "Lead Synth      ");
  grid.partRole = false;
  grid.answer = "A name much longer than sixteen";
  manager.RenamePatch(0, 0);
  EXPECT_EQ(Name(0), "A name much long");
  manager.SetPatchControl(nullptr, 0, 0);
}

// Undo and redo states keep no reference to an instance that has closed.
TEST_F(LibraryTest, ClosedInstanceIsForgotten) {
  Attach(instance);
  CQelSystemObject* other = OpenInstance();
  Attach(other);
  manager.LoadPatch(other, 0, true, 2, kBlockSetEdit);
  Detach(other);
  Close(other->bufferObject);
  // The state still exists but has no owner: undo and redo change only the index.
  const CPatchRecord playing = Sound(instance);
  manager.Undo(0);
  manager.Redo(0);
  EXPECT_EQ(manager.GetBank(0)->GetCurrentIndex(), 1);
  EXPECT_EQ(Sound(instance), playing);
}

TEST_F(LibraryTest, PatchNumberStyles) {
  struct Case {
    int style, index;
    std::string suffix, text;
    // clang-format off
  } cases[] = {
      {0, 0, "", "01"},   {0, 63, "", "64"},  {0, 63, ": ", "64: "}, {1, 0, "", "1-1"},
      {1, 63, "", "8-8"}, {1, 9, "", "2-2"},  {2, 0, "", "A-1"},     {2, 63, "", "H-8"},
      {2, 40, ": ", "F-1: "}, {7, 5, ": ", ""}, {-1, 5, "", ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    manager.SetNumberStyle(c.style);
    EXPECT_EQ(FormatPatchNumber(c.index, c.suffix), c.text) << c.style << " " << c.index;
  }
  manager.SetNumberStyle(2);
  profile.values["Patch/Format"] = "7";
  manager.LoadNumberStyle();
  EXPECT_EQ(manager.GetNumberStyle(), 7);
  manager.SetNumberStyle(1);
  manager.SaveNumberStyle();
  EXPECT_EQ(profile.values["Patch/Format"], "1");
  profile.values.erase("Patch/Format");
  manager.LoadNumberStyle();  // the current style is the default
  EXPECT_EQ(manager.GetNumberStyle(), 1);

  CPatchRecord r = MakeRecord(1, "x");
  EXPECT_FALSE(HasPatchExtraText(r, 0));
  SetPatchExtraText(r, 0, 0, "extra");
  EXPECT_EQ(GetPatchExtraText(r, 0, 0), "");
  EXPECT_EQ(r, MakeRecord(1, "x"));
}

TEST_F(LibraryTest, Menus) {
  ASSERT_TRUE(MakeBank(300).WriteFile(userFolder + "/Bank3.bin"));
  Attach(instance);
  manager.SelectBank(1, 1);
  const std::vector<CPatchMenuItem> banks = manager.BuildBankMenu(1);
  ASSERT_EQ(banks.size(), 4u);
  EXPECT_EQ(banks[1], (CPatchMenuItem{"Bank1", true, {}}));
  EXPECT_FALSE(banks[0].checked);

  // Current patch 40 of bank 3: the fourth bank's second sub-menu, item 8.
  manager.SelectBank(3, 0);
  manager.SelectPatch(0, 40, 0);
  manager.SetNumberStyle(0);
  std::vector<int> marked;
  const std::vector<CPatchMenuItem> patches = manager.BuildPatchMenu(0, marked);
  EXPECT_EQ(marked, (std::vector<int>{7, 8}));
  ASSERT_EQ(patches.size(), 8u);
  EXPECT_EQ(patches[6].text, "Bank3");
  EXPECT_EQ(patches[7].text, " ");
  ASSERT_EQ(patches[7].items.size(), 32u);
  EXPECT_EQ(patches[7].items[8].text, "41: P340            ");

  EXPECT_TRUE(manager.ChoosePatchMenuPath(0, {3, 31}));
  EXPECT_EQ(manager.GetCurrentBank(0), 1);
  EXPECT_EQ(manager.GetCurrentPatch(0, 0), 63);
  EXPECT_FALSE(manager.ChoosePatchMenuPath(0, {8, 0}));
  EXPECT_FALSE(manager.ChoosePatchMenuPath(0, {0, 32}));
  EXPECT_EQ(manager.GetCurrentBank(0), 1);
}
