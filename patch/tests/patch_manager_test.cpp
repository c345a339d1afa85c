// The library's life cycle, selection, the moves between a bank and an instance, and undo and
// redo across loads, stores, pastes and renames.
#include <gtest/gtest.h>

#include "manager_fixture.h"

namespace {

// Scripted IPatchControl: EditPatchName hands back m_answer and returns m_confirm as the user's
// choice, IsPartRole reports m_partRole, and ResetActiveValue only counts calls, so a test can
// steer RenamePatch and see what ResetPatchControl reached.
class FakePatchControl : public IPatchControl {
 public:
  // text is overwritten even when m_confirm is false, so a cancelled rename still hands
  // RenamePatch the answer.
  bool EditPatchName(std::string& text) override {
    text = m_answer;
    return m_confirm;
  }
  bool IsPartRole() const override { return m_partRole; }
  void ResetActiveValue() override { ++m_resets; }

  std::string m_answer;
  bool m_confirm = true;
  bool m_partRole = false;
  int m_resets = 0;
};

}  // namespace

// Each test starts with three bank files in the user folder, so bank b, record k is MakeRecord(100
// * b + k) named "P" plus that number; bank 1, record 9 is "P109".
class LibraryTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // Seeds step by 100, so the ranges 0-63, 100-163 and 200-263 never overlap and no two records
    // are alike.
    for (int b = 0; b < 3; ++b)
      ASSERT_TRUE(MakeBank(100 * b).WriteFile(m_userFolder + "/Bank" + std::to_string(b) + ".bin"));
  }
  CPatchRecord Sound(CQelSystemObject* o) {
    CPatchRecord r;
    StoreBufferToRecord(o, r, 0, kBlockSetEdit);
    return r;
  }
  // Flushing after the load makes buffer values match the record before the next Sound or manager
  // call reads them.
  void Play(CQelSystemObject* o, const CPatchRecord& r) {
    LoadRecordToBuffer(r, o, 0, kBlockSetEdit);
    o->bufferObject->FlushChanges();
  }
  // Names come back padded to sixteen characters, hence the trailing spaces in the expectations
  // below.
  std::string Name(int patch) { return GetPatchName(*m_manager.GetPatch(0, patch, 0), 0); }
};

TEST_F(LibraryTest, AttachLoadsBanksAndTheOpeningInstanceGetsTheCurrentPatch) {
  m_profile.values["PatchManager/BankName"] = "Bank1";
  // The stored name selects bank 1 in both lists, and banks are listed by file name without
  // ".bin".
  Attach(m_instance);
  EXPECT_EQ(m_manager.GetBankNames(), (std::vector<std::string>{"Bank0", "Bank1", "Bank2"}));
  EXPECT_EQ(m_manager.GetCurrentBank(0), 1);
  EXPECT_EQ(m_manager.GetCurrentBank(1), 1);
  EXPECT_EQ(m_manager.GetCurrentPatch(0, 0), 0);
  EXPECT_EQ(m_manager.GetClipboard(0), m_initial);
  EXPECT_EQ(GetInitialPatch(0), m_initial);  // no "Initial.bin": the first instance's sound
  // Attach registers one UI timer handler, which the last Detach removes again.
  EXPECT_EQ(CUiThreadTimer::GetInstance().GetHandlerCount(), 1u);

  // What the host bridge does when an instance opens.
  CQelSystemObject* second = OpenInstance();
  Attach(second);
  // Index -1 loads the selected patch, here MakeBank(100)[0], and writes bankId and patchId into
  // the instance's buffer.
  m_manager.LoadPatch(second, 0, false, -1, kBlockSetEdit);
  second->bufferObject->FlushChanges();
  EXPECT_EQ(Sound(second), Records(MakeBank(100))[0]);
  EXPECT_EQ(Value(second, "vm.vs.bankId")->GetNumber(), 1);
  EXPECT_EQ(Value(second, "vm.vs.patchId")->GetNumber(), 0);

  m_manager.SelectPatch(0, 5, 0);
  // An explicit index picks the record loaded, 9, while patchId still follows the selection, 5.
  m_manager.LoadPatch(second, 0, false, 9, kBlockSetEdit);
  EXPECT_EQ(Sound(second), Records(MakeBank(100))[9]);
  EXPECT_EQ(Value(second, "vm.vs.patchId")->GetNumber(), 5);  // the selection, not the index loaded

  Detach(second);
  Detach(m_instance);
  EXPECT_EQ(CUiThreadTimer::GetInstance().GetHandlerCount(), 0u);
  // Detaching keeps the selected bank's name in the profile for the next attach.
  EXPECT_EQ(m_profile.values["PatchManager/BankName"], "Bank1");
}

TEST_F(LibraryTest, StoredBankNameThatNamesNoBankSelectsTheFirst) {
  m_profile.values["PatchManager/BankName"] = "bank1";  // names compare exactly here
  Attach(m_instance);
  EXPECT_EQ(m_manager.GetCurrentBank(0), 0);
  EXPECT_EQ(m_manager.GetCurrentBank(1), 0);
}

TEST_F(LibraryTest, InitialBankFileGivesTheInitialPatch) {
  // Initial.bin lives in the script folder, not the user folder; its first record becomes the
  // initial patch and seeds the clipboard.
  ASSERT_TRUE(MakeBank(7).WriteFile(m_folder + "/Script/Initial.bin"));
  Attach(m_instance);
  EXPECT_EQ(GetInitialPatch(0), Records(MakeBank(7))[0]);
  EXPECT_EQ(m_manager.GetClipboard(0), Records(MakeBank(7))[0]);
}

TEST_F(LibraryTest, OnlyTheFirstAttachLoadsAndOnlyTheLastDetachSaves) {
  CQelSystemObject* b = OpenInstance();
  CQelSystemObject* c = OpenInstance();
  Attach(m_instance);
  Attach(b);
  // Written after the first attach, Late.bin is not seen by the third, so banks are read once.
  ASSERT_TRUE(MakeBank(9).WriteFile(m_userFolder + "/Late.bin"));
  Attach(c);
  EXPECT_EQ(m_manager.GetBankCount(), 3);
  m_manager.GetBank(0)->GetCurrentState().lists[0][0] = MakeRecord(1, "Edited");
  Detach(m_instance);
  Detach(b);
  // With one instance still attached, the edit to bank 0 is not yet on disk.
  EXPECT_EQ(Load(m_userFolder + "/Bank0.bin"), Records(MakeBank(0)));
  Detach(c);
  EXPECT_EQ(GetPatchName(Load(m_userFolder + "/Bank0.bin")[0], 0), "Edited          ");
  // A further detach without an attach changes nothing.
  m_manager.Terminate(nullptr);
  EXPECT_EQ(m_manager.GetBankCount(), 0);
}

TEST_F(LibraryTest, AutosaveEvery6002Ticks) {
  Attach(m_instance);
  const GT::CTimerInfo info;
  // The count runs on across the tests of this process: tick to the next save first.
  GT::RemoveFile(m_userFolder + "/Bank0.bin");
  // Stops at the first save, at most 6002 ticks, so the next save is due exactly 6002 ticks later.
  for (int i = 0; i < 6002 && !GT::IsFile(m_userFolder + "/Bank0.bin"); ++i)
    m_manager.OnTimer(info);
  ASSERT_TRUE(GT::IsFile(m_userFolder + "/Bank0.bin"));
  GT::RemoveFile(m_userFolder + "/Bank0.bin");
  for (int i = 1; i <= 100; ++i) m_manager.OnTimer(info);
  // The count is not reset when the library stops and starts again.
  Detach(m_instance);
  Attach(m_instance);
  // The last Detach itself saved the banks, so the file is removed again before counting on.
  GT::RemoveFile(m_userFolder + "/Bank0.bin");
  // 100 ticks before the restart plus 5901 here make 6001, one short of a save; the next tick is
  // the 6002nd.
  for (int i = 101; i <= 6001; ++i) m_manager.OnTimer(info);
  EXPECT_FALSE(GT::IsFile(m_userFolder + "/Bank0.bin"));
  m_manager.OnTimer(info);
  EXPECT_TRUE(GT::IsFile(m_userFolder + "/Bank0.bin"));
}

TEST_F(LibraryTest, SelectionIsClamped) {
  Attach(m_instance);
  Value(m_instance, "vm.vs.bankId")->SetNumber(250);
  Value(m_instance, "vm.vs.patchId")->SetNumber(100);
  // Reading from the buffer clamps: bankId 250 becomes 2, the last of three banks, and patchId 100
  // becomes 63, the last of 64.
  m_manager.ReadSelectionFromBuffer(m_instance, 0);
  EXPECT_EQ(m_manager.GetCurrentBank(0), 2);
  EXPECT_EQ(m_manager.GetCurrentPatch(0, 0), 63);
  EXPECT_EQ(m_manager.GetCurrentBank(1), 0);  // the sub list is not touched

  struct Case {
    int bank, patch, wantBank, wantPatch;
  } cases[] = {{-5, 100, 0, 63}, {1, 7, 1, 7}, {3, -1, 2, 0}};
  for (const Case& c : cases) {
    m_manager.SelectBank(c.bank, 1);
    m_manager.SelectPatch(0, c.patch, 1);
    EXPECT_EQ(m_manager.GetCurrentBank(1), c.wantBank);
    EXPECT_EQ(m_manager.GetCurrentPatch(0, 1), c.wantPatch);
  }
  // SetCurrentPatch stores the value unclamped.
  m_manager.SetCurrentPatch(0, 70, 0);
  EXPECT_EQ(m_manager.GetCurrentPatch(0, 0), 70);
  EXPECT_EQ(m_manager.GetPatch(0, -1, 0), nullptr);  // out of range gives no record
  EXPECT_EQ(m_manager.GetPatch(1, 0, 0), nullptr);
  EXPECT_EQ(m_manager.GetBankPatches(5, 0), nullptr);
  // Unlike bank 5, bank -1 is not rejected and yields Bank2.
  EXPECT_EQ(m_manager.GetBankPatches(-1, 1)->name, "Bank2");
}

TEST_F(LibraryTest, HistoryHoldsSixtyFourStates) {
  Attach(m_instance);
  CPatchBank& bank = *m_manager.GetBank(0);
  // Each push keeps the state before its edit, so 65 pushes would give 66 states, the initial one
  // and edits 1 to 65; the cap keeps the newest 64, edits 2 to 65.
  for (int edit = 1; edit <= 65; ++edit) {
    m_manager.PushUndoStateOfList(0);
    m_manager.GetPatch(0, 0, 0)->assign(kRecordSize, static_cast<uint8_t>(edit));
  }
  EXPECT_EQ(bank.GetStateCount(), 64);
  for (int i = 0; i < 63; ++i) m_manager.Undo(0);
  EXPECT_EQ((*m_manager.GetPatch(0, 0, 0))[0], 2);  // as it was after the second edit
  m_manager.Undo(0);
  EXPECT_EQ((*m_manager.GetPatch(0, 0, 0))[0], 2);

  // A push after two undos drops the two redo states.
  for (int i = 0; i < 5; ++i) m_manager.Redo(0);
  m_manager.Undo(0);
  m_manager.Undo(0);
  m_manager.PushUndoStateOfList(0);
  const int32_t count = bank.GetStateCount();
  m_manager.Redo(0);
  EXPECT_EQ(bank.GetCurrentIndex(), count - 1);
  EXPECT_EQ(count, 5);

  // Opening a patch grid collapses every history.
  FakePatchControl grid;
  // Registering a grid collapses the history to the current state, index 3, whose bytes are 5
  // since index k holds edit k + 2; undo then has nowhere to go.
  m_manager.SetPatchControl(&grid, 0, 0);
  EXPECT_EQ(bank.GetStateCount(), 1);
  m_manager.Undo(0);
  EXPECT_EQ((*m_manager.GetPatch(0, 0, 0))[0], 5);
  m_manager.ResetPatchControl(0);
  EXPECT_EQ(grid.m_resets, 1);
  // With nullptr registered, ResetPatchControl reaches no grid and the count stays 1.
  m_manager.SetPatchControl(nullptr, 0, 0);
  m_manager.ResetPatchControl(0);
  EXPECT_EQ(grid.m_resets, 1);
}

TEST_F(LibraryTest, UndoAcrossALoadGivesTheInstanceItsSoundBack) {
  Attach(m_instance);
  const CPatchRecord before = MakeRecord(1, "Before");
  Play(m_instance, before);
  m_manager.SelectPatch(0, 3, 0);
  // With the push flag set, the sound before the load is kept so undo can restore it.
  m_manager.LoadPatch(m_instance, 0, true, -1, kBlockSetEdit);
  EXPECT_EQ(Sound(m_instance), Records(MakeBank(0))[3]);
  const CPatchRecord tweaked = MakeRecord(2, "Tweaked");  // edits after the load
  Play(m_instance, tweaked);

  m_manager.Undo(0);
  EXPECT_EQ(Sound(m_instance), before);
  // Redo brings back what the instance played when Undo ran, tweaked, not record 3 as loaded.
  m_manager.Redo(0);
  EXPECT_EQ(Sound(m_instance), tweaked);
  m_manager.Redo(0);  // at the last state: nothing
  EXPECT_EQ(Sound(m_instance), tweaked);
}

TEST_F(LibraryTest, UndoAcrossStorePasteAndRenameLeavesTheSoundAlone) {
  Attach(m_instance);
  FakePatchControl grid;
  m_manager.SetPatchControl(&grid, 0, 0);
  const std::string original = Name(0);

  Play(m_instance, MakeRecord(4, "Stored"));
  // The instance's sound goes into bank 0's selected record, which takes the name "Stored".
  m_manager.StorePatch(m_instance, 0, true, kBlockSetEdit, -1);
  EXPECT_EQ(Name(0), "Stored          ");
  m_manager.GetClipboard(0) = MakeRecord(5, "Pasted");
  m_manager.PastePatch(-1, 0);
  EXPECT_EQ(Name(0), "Pasted          ");
  grid.m_answer = "Renamed";
  m_manager.RenamePatch(0, 0);
  EXPECT_EQ(Name(0), "Renamed         ");
  grid.m_confirm = false;  // a cancelled edit pushes nothing
  m_manager.RenamePatch(0, 0);

  const CPatchRecord playing = MakeRecord(6, "Playing");
  Play(m_instance, playing);
  // The cancelled rename pushed nothing, so three undos step back through Renamed, Pasted and
  // Stored to the original name while the instance keeps its sound.
  const std::string expected[] = {"Pasted          ", "Stored          ", original};
  for (const std::string& name : expected) {
    m_manager.Undo(0);
    EXPECT_EQ(Name(0), name);
    EXPECT_EQ(Sound(m_instance), playing);
  }
  for (int i = 0; i < 3; ++i) m_manager.Redo(0);
  EXPECT_EQ(Name(0), "Renamed         ");
  EXPECT_EQ(Sound(m_instance), playing);
}

TEST_F(LibraryTest, PasteAndRenameRules) {
  Attach(m_instance);
  m_manager.GetClipboard(0) = MakeRecord(8, "Clip");
  const int32_t states = m_manager.GetBank(0)->GetStateCount();
  m_manager.PastePatch(1, 0);  // another part: only the push
  EXPECT_EQ(m_manager.GetBank(0)->GetStateCount(), states + 1);
  EXPECT_EQ(*m_manager.GetPatch(0, 0, 0), Records(MakeBank(0))[0]);
  m_manager.PastePatch(0, 0);
  EXPECT_EQ(*m_manager.GetPatch(0, 0, 0), m_manager.GetClipboard(0));

  // Without a registered grid nothing happens; on a part grid the name is the text before the first
  // "|".
  m_manager.RenamePatch(0, 0);
  EXPECT_EQ(Name(0), "Clip            ");
  FakePatchControl grid;
  grid.m_partRole = true;
  // On a part grid the text before the first "|" is trimmed, "   Lead Synth   " becoming "Lead
  // Synth", then padded to sixteen.
  grid.m_answer = "   Lead Synth   | one || two | three";
  m_manager.SetPatchControl(&grid, 0, 0);
  m_manager.RenamePatch(0, 0);
  EXPECT_EQ(Name(0), "Lead Synth      ");
  grid.m_partRole = false;
  // Off a part grid the whole answer is used and cut to sixteen characters.
  grid.m_answer = "A name much longer than sixteen";
  m_manager.RenamePatch(0, 0);
  EXPECT_EQ(Name(0), "A name much long");
  // grid lives on the stack, so it is unregistered before the test returns.
  m_manager.SetPatchControl(nullptr, 0, 0);
}

// Undo and redo states keep no reference to an instance that has closed.
TEST_F(LibraryTest, ClosedInstanceIsForgotten) {
  Attach(m_instance);
  CQelSystemObject* other = OpenInstance();
  Attach(other);
  // The push makes a history state tied to the other instance, leaving index 1 current.
  m_manager.LoadPatch(other, 0, true, 2, kBlockSetEdit);
  Detach(other);
  Close(other->bufferObject);
  // The state still exists but has no owner: undo and redo change only the index.
  const CPatchRecord playing = Sound(m_instance);
  m_manager.Undo(0);
  m_manager.Redo(0);
  // With the owner closed, undo and redo move between indices 0 and 1 and leave m_instance's sound
  // alone.
  EXPECT_EQ(m_manager.GetBank(0)->GetCurrentIndex(), 1);
  EXPECT_EQ(Sound(m_instance), playing);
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
    // FormatPatchNumber is a free function yet follows the style set on m_manager: style 0 prints
    // index + 1 in two digits, style 1 prints index / 8 + 1, a dash and index % 8 + 1, so 9 gives
    // "2-2", style 2 uses a letter first, so 40 gives "F-1", and styles 7 and -1 print nothing,
    // suffix included.
    m_manager.SetNumberStyle(c.style);
    EXPECT_EQ(FormatPatchNumber(c.index, c.suffix), c.text) << c.style << " " << c.index;
  }
  m_manager.SetNumberStyle(2);
  m_profile.values["Patch/Format"] = "7";
  // A stored "7" is taken as is, though style 7 formats nothing.
  m_manager.LoadNumberStyle();
  EXPECT_EQ(m_manager.GetNumberStyle(), 7);
  m_manager.SetNumberStyle(1);
  m_manager.SaveNumberStyle();
  EXPECT_EQ(m_profile.values["Patch/Format"], "1");
  m_profile.values.erase("Patch/Format");
  m_manager.LoadNumberStyle();  // the current style is the default
  EXPECT_EQ(m_manager.GetNumberStyle(), 1);

  CPatchRecord r = MakeRecord(1, "x");
  // These records carry no extra text: setting it changes no byte and reading it gives an empty
  // string.
  EXPECT_FALSE(HasPatchExtraText(r, 0));
  SetPatchExtraText(r, 0, 0, "extra");
  EXPECT_EQ(GetPatchExtraText(r, 0, 0), "");
  EXPECT_EQ(r, MakeRecord(1, "x"));
}

TEST_F(LibraryTest, Menus) {
  ASSERT_TRUE(MakeBank(300).WriteFile(m_userFolder + "/Bank3.bin"));
  Attach(m_instance);
  m_manager.SelectBank(1, 1);
  // Four bank files now; entries follow bank order and only list 1's current bank, Bank1, is
  // checked.
  const std::vector<CPatchMenuItem> banks = m_manager.BuildBankMenu(1);
  ASSERT_EQ(banks.size(), 4u);
  EXPECT_EQ(banks[1], (CPatchMenuItem{"Bank1", true, {}}));
  EXPECT_FALSE(banks[0].checked);

  // Current patch 40 of bank 3: the fourth bank's second sub-menu, item 8.
  m_manager.SelectBank(3, 0);
  m_manager.SelectPatch(0, 40, 0);
  m_manager.SetNumberStyle(0);
  std::vector<int> marked;
  const std::vector<CPatchMenuItem> patches = m_manager.BuildPatchMenu(0, marked);
  // Each bank gives two 32-patch sub-menus, the first titled with its name and the second " ";
  // patch 40 is 32 + 8, so the path is entry 7, item 8, reading number 41, ": " and the padded
  // name.
  EXPECT_EQ(marked, (std::vector<int>{7, 8}));
  ASSERT_EQ(patches.size(), 8u);
  EXPECT_EQ(patches[6].text, "Bank3");
  EXPECT_EQ(patches[7].text, " ");
  ASSERT_EQ(patches[7].items.size(), 32u);
  EXPECT_EQ(patches[7].items[8].text, "41: P340            ");

  // Entry 3 is bank 1's second half, so item 31 selects patch 32 + 31 = 63 of bank 1.
  EXPECT_TRUE(m_manager.ChoosePatchMenuPath(0, {3, 31}));
  EXPECT_EQ(m_manager.GetCurrentBank(0), 1);
  EXPECT_EQ(m_manager.GetCurrentPatch(0, 0), 63);
  // There is no entry 8 and no item 32, so both paths fail and the selection stays.
  EXPECT_FALSE(m_manager.ChoosePatchMenuPath(0, {8, 0}));
  EXPECT_FALSE(m_manager.ChoosePatchMenuPath(0, {0, 32}));
  EXPECT_EQ(m_manager.GetCurrentBank(0), 1);
}
