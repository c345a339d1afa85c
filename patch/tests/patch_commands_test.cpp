// The library's bank and patch commands on the product's own description script, with the
// user's answers given by a fake in place of the file dialogs and message boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "patch/hardware_import.h"
#include "patch/patch_file_ops.h"
#include "services/text_code_table_a.h"
#include "product_fixture.h"
#include "toolkit/text_format.h"
#include "toolkit/tokenizer.h"

namespace {

// Answers the commands' questions from its fields and records what it was asked.
class FakeDialogs : public IPatchLibraryDialogs {
 public:
  // Records the question before answering, so a cancelled save still counts as asked; an empty
  // m_savePath plays the user pressing Cancel, otherwise the path is handed back as the user's
  // choice.
  bool SaveFile(const std::string& initialPath, const std::string& title,
                const std::vector<std::string>& extensions, std::string& path) override {
    m_asked.push_back({initialPath, title, extensions});
    if (m_savePath.empty()) return false;
    path = m_savePath;
    return true;
  }
  // Same as SaveFile for opening: an empty m_openPaths cancels, otherwise every listed path is
  // returned at once, as a multi-select would.
  bool OpenFiles(const std::string& initialPath, const std::string& title,
                 const std::vector<std::string>& extensions,
                 std::vector<std::string>& paths) override {
    m_asked.push_back({initialPath, title, extensions});
    if (m_openPaths.empty()) return false;
    paths = m_openPaths;
    return true;
  }
  // Keeps each message code it was asked to confirm, and answers with m_confirm, which starts true
  // so deletes go ahead unless a test turns it off.
  bool Confirm(int code) override {
    m_confirmed.push_back(code);
    return m_confirm;
  }
  // Only records the code; tests compare m_messages with the error codes they expect, and an empty
  // list means nothing was shown.
  void ShowMessage(int code) override { m_messages.push_back(code); }

  // One dialog question as the command put it: the proposed file name, the title and the offered
  // extensions in order.
  struct Question {
    std::string initialPath, title;
    std::vector<std::string> extensions;
  };
  std::vector<Question> m_asked;
  std::string m_savePath;
  std::vector<std::string> m_openPaths;
  bool m_confirm = true;
  std::vector<int> m_confirmed, m_messages;
};

class PatchCommandsTest : public ProductTest {
 protected:
  void SetUp() override {
    ProductTest::SetUp();
    // The same -1 is set again in TearDown, so a failure that one test sets up, such as the export
    // test's FailOperation(0), is replaced before the next test starts.
    CPatchFileOps::FailOperation(-1);
    // Every bank command that asks the user goes through these dialogs; TearDown removes them
    // before the base fixture tears down.
    CPatchManager::SetDialogs(&m_dialogs);
  }
  void TearDown() override {
    CPatchManager::SetDialogs(nullptr);
    CPatchFileOps::FailOperation(-1);
    ProductTest::TearDown();
  }

  // The initial patch named "P0" .. "P63".
  CPatchBank NamedBank(const std::string& prefix = "P") {
    // Only the name of each of the 64 records is set, so two banks differ from the initial bank
    // just in their names.
    CPatchBank bank;
    for (int k = 0; k < kPatchesPerBank; ++k)
      SetPatchName(bank.GetCurrentState().lists[0][static_cast<size_t>(k)],
                   prefix + std::to_string(k), 0);
    return bank;
  }
  // The trimmed patch names of a list's current bank; the initial patch shows as "I".
  std::vector<std::string> Names(int list = 0) {
    std::vector<std::string> names;
    // -1 selects the list's current bank. Comparing with m_initial comes first because the initial
    // patch has a real name of its own, and would otherwise appear under that name.
    for (const CPatchRecord& record : m_manager.GetBankPatches(-1, list)->lists[0])
      names.push_back(record == m_initial ? "I" : Trimmed(record));
    return names;
  }
  static std::string Trimmed(const CPatchRecord& record) {
    std::string name = GetPatchName(record, 0);
    // For an all-blank name find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
    // name is erased; "P7" padded with spaces becomes "P7".
    return name.erase(name.find_last_not_of(' ') + 1);
  }
  // "0-2,I,5" -> P0 P1 P2 I P5.
  static std::vector<std::string> Expand(const std::string& spec) {
    std::vector<std::string> names;
    // The items of "0-1,9,2-62" are "0-1", "9" and "2-62", giving P0 P1 P9 P2 .. P62.
    const GT::CTokenizer items(spec, ',', true);
    for (int i = 0; i < items.GetCount(); ++i) {
      const std::string item = items.GetToken(i, "");
      if (item == "I") {
        names.push_back("I");
        continue;
      }
      const size_t dash = item.find('-');
      const int first = std::stoi(item.substr(0, dash));
      // Without a dash, substr(0, npos) takes the whole item and first equals last, so "9" yields
      // the single name P9.
      const int last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1));
      for (int k = first; k <= last; ++k) names.push_back("P" + std::to_string(k));
    }
    return names;
  }
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The position of the current bank's state in its undo history; a command that pushes a state
  // raises it by exactly 1.
  int32_t UndoIndex(int list = 0) {
    return m_manager.GetBank(m_manager.GetCurrentBank(list))->GetCurrentIndex();
  }
  std::string UserFile(const std::string& name) {
    // Exports are written into the environment's common data folder, so the tests look for them
    // there.
    return CQelEnvironment::GetInstance().commonDataFolder + "/" + name;
  }

  FakeDialogs m_dialogs;
};

// ---- patch commands ----

struct PatchCase {
  const char* what;
  int current;  // the current patch of part 0 in the main list
  std::function<void(CPatchManager&)> command;
  const char* expected;  // the list afterwards, as Expand reads it
  // Whether the command adds one undo state; a command that leaves the list unchanged may still
  // push one, as the insert into another part does.
  bool pushesUndo;
  const char* clipboard;  // the clipboard's name afterwards ("I" the initial patch)
};

TEST_F(PatchCommandsTest, PatchCommandsEditTheListAndUndoBringsItBack) {
  // clang-format off
  const PatchCase cases[] = {
    {"cut 10", 10, [](CPatchManager& m) { m.CutPatch(0, 0); }, "0-9,11-63,I", true, "P10"},
    {"cut every part", 63, [](CPatchManager& m) { m.CutPatch(-1, 0); }, "0-62,I", true, "P63"},
    {"copy pushes nothing", 7, [](CPatchManager& m) { m.CopyPatch(0, 0); }, "0-63", false, "P7"},
    {"copy every part", 0, [](CPatchManager& m) { m.CopyPatch(-1, 0); }, "0-63", false, "P0"},
    {"insert initial at 0", 0, [](CPatchManager& m) { m.InsertInitialPatch(0, 0); }, "I,0-62", true, "I"},
    {"insert initial at 63", 63, [](CPatchManager& m) { m.InsertInitialPatch(0, 0); }, "0-62,I", true, "I"},
    // The clipboard starts as the initial patch.
    {"paste before 5", 5, [](CPatchManager& m) { m.InsertClipboardPatch(0, 0); }, "0-4,I,5-62", true, "I"},
    {"copy then insert", 5,
     [](CPatchManager& m) { m.SelectPatch(0, 9, 0); m.CopyPatch(0, 0); m.SelectPatch(0, 2, 0);
                            // With part -1 every part's clipboard is inserted before patch 2, so
                            // the copied P9 lands at 2 and P63 drops off the end: 0-1,9,2-62.
                            m.InsertClipboardPatch(-1, 0); },
     "0-1,9,2-62", true, "P9"},
    {"insert clipboard of another part", 5, [](CPatchManager& m) { m.InsertClipboardPatch(2, 0); }, "0-63", true, "I"},
    {"delete 0", 0, [](CPatchManager& m) { m.DeletePatch(0, 0); }, "1-63,I", true, "I"},
    {"delete 40", 40, [](CPatchManager& m) { m.DeletePatch(0, 0); }, "0-39,41-63,I", true, "I"},
    {"move 2 to 5", 0, [](CPatchManager& m) { m.MovePatch(0, 2, 5, 0); }, "0-1,3-5,2,6-63", true, "I"},
    {"move 5 to 2", 0, [](CPatchManager& m) { m.MovePatch(0, 5, 2, 0); }, "0-1,5,2-4,6-63", true, "I"},
    {"move 0 to 63", 0, [](CPatchManager& m) { m.MovePatch(0, 0, 63, 0); }, "1-63,0", true, "I"},
    {"move 63 to 0", 0, [](CPatchManager& m) { m.MovePatch(0, 63, 0, 0); }, "63,0-62", true, "I"},
    {"move 3 to 3", 0, [](CPatchManager& m) { m.MovePatch(0, 3, 3, 0); }, "0-63", false, "I"},
    {"move from outside", 0, [](CPatchManager& m) { m.MovePatch(0, -1, 3, 0); }, "0-63", false, "I"},
    {"move to outside", 0, [](CPatchManager& m) { m.MovePatch(0, 3, -1, 0); }, "0-63", false, "I"},
    {"move past the bank", 0, [](CPatchManager& m) { m.MovePatch(0, 3, 64, 0); }, "0-63", false, "I"},
  };
  // clang-format on
  AttachWithBank(NamedBank(), "Bank");
  // Each case begins with a fresh named bank, the clipboard set back to the initial patch and its
  // own current patch, so no case depends on the one before it.
  for (const PatchCase& c : cases) {
    SCOPED_TRACE(c.what);
    *m_manager.GetBank(0) = NamedBank();
    // Resetting the clipboard is what makes "paste before 5" insert the initial patch.
    m_manager.GetClipboard(0) = m_initial;
    m_manager.SelectPatch(0, c.current, 0);
    const int32_t before = UndoIndex();

    c.command(m_manager);
    EXPECT_EQ(Names(), Expand(c.expected));
    EXPECT_EQ(UndoIndex(), before + (c.pushesUndo ? 1 : 0));
    const CPatchRecord& clipboard = m_manager.GetClipboard(0);
    EXPECT_EQ(clipboard == m_initial ? "I" : Trimmed(clipboard), c.clipboard);

    // For the commands that push a state, one undo must bring back the full list; for the others
    // the list never changed, so the same expectation holds.
    m_manager.Undo(0);
    EXPECT_EQ(Names(), Expand("0-63"));
  }
}

TEST_F(PatchCommandsTest, CommandsOnTheSubListChangeOnlyItsBank) {
  AttachWithBank(NamedBank(), "A");
  // NewBank selects the new bank in the main list only; list 1 stays on bank 0, "A".
  ASSERT_TRUE(m_manager.NewBank());  // "Initial", the main list's current bank
  *m_manager.GetBank(1) = NamedBank("Q");
  // Bank 0 is chosen for list 1, so the cut below works on "A" while the main list stays on the
  // "Q" bank.
  m_manager.SelectBank(0, 1);
  m_manager.SelectPatch(0, 3, 1);
  m_manager.SelectPatch(0, 9, 0);

  m_manager.CutPatch(0, 1);
  EXPECT_EQ(Names(1), Expand("0-2,4-63,I"));
  EXPECT_EQ(Trimmed(m_manager.GetClipboard(0)), "P3");
  // The main list's bank at index 1 keeps Q9 at position 9, so the cut touched only list 1's bank.
  EXPECT_EQ(Trimmed(m_manager.GetBankPatches(1, 0)->lists[0][9]), "Q9");

  // An undo of the main list leaves the sub list's bank as it is.
  m_manager.Undo(0);
  EXPECT_EQ(Names(1), Expand("0-2,4-63,I"));
  // Undo takes a list number, and only list 1's own undo restores its bank.
  m_manager.Undo(1);
  EXPECT_EQ(Names(1), Expand("0-63"));
}

TEST_F(PatchCommandsTest, CopyPushesNoUndoStateSoUndoTakesBackTheEditBefore) {
  AttachWithBank(NamedBank(), "Bank");
  m_manager.SelectPatch(0, 0, 0);
  // Once patch 0 is deleted, P1 moves up to position 0, so the copy below takes P1.
  m_manager.DeletePatch(0, 0);
  m_manager.CopyPatch(0, 0);
  m_manager.Undo(0);
  EXPECT_EQ(Names(), Expand("0-63"));
  // Undo restores the list but not the clipboard, which still holds the P1 copied after the
  // delete.
  EXPECT_EQ(Trimmed(m_manager.GetClipboard(0)), "P1");
}

// ---- banks ----

TEST_F(PatchCommandsTest, NewBanksTakeUniqueNamesAndBecomeCurrent) {
  AttachWithBank(NamedBank(), "Bank");
  ASSERT_TRUE(m_manager.NewBank());
  ASSERT_TRUE(m_manager.NewBank());
  EXPECT_EQ(m_manager.GetBankNames(), (std::vector<std::string>{"Bank", "Initial", "Initial 1"}));
  // The new bank becomes current in the main list, while the sub list stays on bank 0.
  EXPECT_EQ(m_manager.GetCurrentBank(0), 2);
  EXPECT_EQ(m_manager.GetCurrentBank(1), 0);
  const CPatchBankState& state = *m_manager.GetBankPatches(2, 0);
  EXPECT_EQ(state.lists[0], std::vector<CPatchRecord>(kPatchesPerBank, m_initial));
  EXPECT_EQ(state.sound, m_initial);
  // A new bank starts with a single undo state, so it has nothing to undo.
  EXPECT_EQ(m_manager.GetBank(2)->GetStateCount(), 1);
  // The name comparison ignores case, as the bank files' names do.
  m_manager.GetBank(1)->GetCurrentState().name = "INITIAL";
  // Renaming bank 2 to "x" frees the name "Initial 1", and "INITIAL" still blocks "Initial", so
  // the next bank takes "Initial 1" again.
  m_manager.GetBank(2)->GetCurrentState().name = "x";
  ASSERT_TRUE(m_manager.NewBank());
  EXPECT_EQ(m_manager.GetBankNames().back(), "Initial 1");
  EXPECT_TRUE(m_dialogs.m_messages.empty());
}

TEST_F(PatchCommandsTest, DeleteBankAsksFirstAndKeepsEachListsIndexInRange) {
  AttachWithBank(NamedBank(), "A");
  ASSERT_TRUE(m_manager.NewBank());
  ASSERT_TRUE(m_manager.NewBank());
  m_manager.SelectBank(2, 0);
  // The main list is on bank 2 and the sub list on bank 1, so the delete has a different index to
  // keep in range for each list.
  m_manager.SelectBank(1, 1);

  m_dialogs.m_confirm = false;
  EXPECT_FALSE(m_manager.DeleteBank());
  EXPECT_EQ(m_manager.GetBankCount(), 3);
  // The refused confirmation was asked with the delete message and left all three banks in place.
  EXPECT_EQ(m_dialogs.m_confirmed, std::vector<int>{TextCode::CodeDeletePatchBankMessage});

  m_dialogs.m_confirm = true;
  ASSERT_TRUE(m_manager.DeleteBank());
  EXPECT_EQ(m_manager.GetBankNames(), (std::vector<std::string>{"A", "Initial"}));
  EXPECT_EQ(m_manager.GetCurrentBank(0), 1);
  // Deleting bank 2 leaves the main list's index past the end, so it moves down to 1; the sub
  // list's index 1 is still valid and stays.
  EXPECT_EQ(m_manager.GetCurrentBank(1), 1);

  // The sub list's index stays where it was, even though the bank under it changed.
  m_manager.SelectBank(0, 0);
  ASSERT_TRUE(m_manager.DeleteBank());
  EXPECT_EQ(m_manager.GetBankNames(), std::vector<std::string>{"Initial"});
  // With only one bank left, the sub list's index of 1 would be out of range, so it becomes 0.
  EXPECT_EQ(m_manager.GetCurrentBank(1), 0);

  // Deleting the only bank leaves a new "Initial" selected in both lists.
  m_manager.GetBank(0)->GetCurrentState().name = "Last";
  ASSERT_TRUE(m_manager.DeleteBank());
  EXPECT_EQ(m_manager.GetBankNames(), std::vector<std::string>{"Initial"});
  EXPECT_EQ(m_manager.GetCurrentBank(0), 0);
  EXPECT_EQ(m_manager.GetCurrentBank(1), 0);
  EXPECT_EQ(m_manager.GetBankPatches(0, 0)->lists[0][0], m_initial);
  EXPECT_TRUE(m_dialogs.m_messages.empty());
}

TEST_F(PatchCommandsTest, WithoutInstalledDialogsNothingIsDeletedOrChosen) {
  AttachWithBank(NamedBank(), "A");
  CPatchManager::SetDialogs(nullptr);
  EXPECT_FALSE(m_manager.DeleteBank());
  EXPECT_FALSE(m_manager.SaveBankAs(m_instance, false));
  EXPECT_FALSE(m_manager.LoadBankOrImport(m_instance, false));
  EXPECT_EQ(m_manager.GetBankNames(), std::vector<std::string>{"A"});
  // No message reached the fixture's recording dialog either.
  EXPECT_TRUE(m_dialog.m_texts.empty());
}

// Until a bank is attached the library is not initialized, and every command returns without
// asking the user anything.
TEST_F(PatchCommandsTest, CommandsBeforeTheLibraryIsLoadedDoNothing) {
  EXPECT_FALSE(m_manager.NewBank());
  EXPECT_FALSE(m_manager.DeleteBank());
  m_manager.CutPatch(0, 0);
  m_manager.MovePatch(0, 1, 2, 0);
  m_manager.ExportBankText(0);
  EXPECT_FALSE(m_manager.SaveBankAs(m_instance, false));
  EXPECT_FALSE(m_manager.LoadBankOrImport(m_instance, false));
  EXPECT_FALSE(m_manager.IsInitialized());
  EXPECT_TRUE(m_dialogs.m_asked.empty());
  EXPECT_TRUE(m_dialogs.m_confirmed.empty());
}

// ---- files ----

TEST_F(PatchCommandsTest, SaveBankAsWritesTheCurrentBankWhereTheUserChose) {
  AttachWithBank(NamedBank(), "Bank");
  for (bool asText : {false, true}) {
    SCOPED_TRACE(asText);
    const std::string extension = asText ? ".txt" : ".bin";
    // A fresh fake for each format, so m_asked holds only this pass's questions.
    m_dialogs = FakeDialogs();
    EXPECT_FALSE(m_manager.SaveBankAs(m_instance, asText));  // cancelled
    ASSERT_EQ(m_dialogs.m_asked.size(), 1u);
    // The proposed name is the current bank's name plus the extension of the chosen format.
    EXPECT_EQ(m_dialogs.m_asked[0].initialPath, "Bank" + extension);
    EXPECT_EQ(m_dialogs.m_asked[0].title, "Save Patch Bank");
    EXPECT_EQ(m_dialogs.m_asked[0].extensions, std::vector<std::string>{extension});

    m_dialogs.m_savePath = m_folder + "/Saved" + extension;
    ASSERT_TRUE(m_manager.SaveBankAs(m_instance, asText));
    CPatchBank read;
    ASSERT_TRUE(asText ? read.ReadText(m_dialogs.m_savePath, m_instance)
                       : read.ReadFile(m_dialogs.m_savePath, m_instance));
    EXPECT_EQ(read.GetCurrentState().lists, m_manager.GetBankPatches(-1, 0)->lists);
    EXPECT_EQ(m_manager.GetBankNames(), std::vector<std::string>{"Bank"});
    EXPECT_TRUE(m_dialogs.m_messages.empty());

    // Saving into a folder that does not exist fails, and the user is told with the write error.
    m_dialogs.m_savePath = m_folder + "/missing/Saved" + extension;
    EXPECT_FALSE(m_manager.SaveBankAs(m_instance, asText));
    EXPECT_EQ(m_dialogs.m_messages, std::vector<int>{TextCode::CodeWriteFileError});
  }
}

TEST_F(PatchCommandsTest, LoadOrImportAddsEachReadableFileUnderAUniqueName) {
  AttachWithBank(NamedBank(), "Bank");
  ASSERT_TRUE(NamedBank("B").WriteFile(m_folder + "/Loaded.bin"));
  ASSERT_TRUE(NamedBank("T").WriteText(m_folder + "/List.txt", m_instance));
  // The bytes begin like a bank file but end too soon, so reading this file fails.
  WriteAll(m_folder + "/Broken.bin", "QelBankFile00003PG-VT6 too short");

  // Cancelled.
  EXPECT_FALSE(m_manager.LoadBankOrImport(m_instance, false));
  ASSERT_EQ(m_dialogs.m_asked.size(), 1u);
  EXPECT_EQ(m_dialogs.m_asked[0].title, "Load Patch Bank / Import Patch");
  // Bank files come first, then the extra import kinds, in the order GetExtraImportExtensions
  // returns them.
  std::vector<std::string> offered = {".bin"};
  for (const std::string& e : GetExtraImportExtensions()) offered.push_back(e);
  EXPECT_EQ(m_dialogs.m_asked[0].extensions, offered);

  // The same file twice, a patch list and a broken file: one message, three banks.
  m_dialogs.m_openPaths = {m_folder + "/Loaded.bin", m_folder + "/Broken.bin",
                           m_folder + "/Loaded.bin", m_folder + "/List.txt"};
  ASSERT_TRUE(m_manager.LoadBankOrImport(m_instance, true));
  // Passing true puts ".txt" first among the offered extensions.
  EXPECT_EQ(m_dialogs.m_asked.back().extensions.front(), ".txt");
  // The broken file is skipped, and the second copy of Loaded.bin takes "Loaded 1" because its
  // plain name is already in use.
  EXPECT_EQ(m_manager.GetBankNames(),
            (std::vector<std::string>{"Bank", "Loaded", "Loaded 1", "List"}));
  EXPECT_EQ(m_dialogs.m_messages, std::vector<int>{TextCode::CodeReadFileError});
  // The last bank added, "List", becomes the main list's current bank.
  EXPECT_EQ(m_manager.GetCurrentBank(0), 3);
  EXPECT_EQ(Trimmed(m_manager.GetBankPatches(1, 0)->lists[0][5]), "B5");
  EXPECT_EQ(Trimmed(m_manager.GetBankPatches(3, 0)->lists[0][5]), "T5");
  EXPECT_EQ(m_manager.GetBank(3)->GetStateCount(), 1);

  // Nothing readable: a message, no bank, the selection unchanged.
  m_dialogs.m_messages.clear();
  m_dialogs.m_openPaths = {m_folder + "/Broken.bin"};
  EXPECT_FALSE(m_manager.LoadBankOrImport(m_instance, false));
  EXPECT_EQ(m_dialogs.m_messages, std::vector<int>{TextCode::CodeReadFileError});
  EXPECT_EQ(m_manager.GetBankCount(), 4);
  EXPECT_EQ(m_manager.GetCurrentBank(0), 3);

  // No file of a known kind.
  m_dialogs.m_messages.clear();
  // A file of no known kind is reported with the same read error, and no bank is added.
  m_dialogs.m_openPaths = {m_folder + "/notes.doc"};
  EXPECT_FALSE(m_manager.LoadBankOrImport(m_instance, false));
  EXPECT_EQ(m_dialogs.m_messages, std::vector<int>{TextCode::CodeReadFileError});
  EXPECT_EQ(m_manager.GetBankCount(), 4);
}

TEST_F(PatchCommandsTest, TheUnitsPatchFilesMakeOneImportBank) {
  AttachWithBank(NamedBank(), "Bank");
  m_dialogs.m_openPaths = {m_folder + "/EXOLINK_PATCH001.PRM", m_folder + "/EXOLINK_PATCH002.PRM"};
  // The two files of the unit produce one bank named "Import", and no message is shown.
  ASSERT_TRUE(m_manager.LoadBankOrImport(m_instance, false));
  EXPECT_EQ(m_manager.GetBankNames(), (std::vector<std::string>{"Bank", "Import"}));
  EXPECT_EQ(m_manager.GetCurrentBank(0), 1);
  EXPECT_TRUE(m_dialogs.m_messages.empty());
}

TEST_F(PatchCommandsTest, ExportWritesTheNumberedNamesIntoTheUserBankFolder) {
  AttachWithBank(NamedBank(), "Bank");
  ASSERT_TRUE(m_manager.NewBank());
  m_manager.SelectBank(0, 1);
  // Style 0 numbers lines "01:" to "64:", while style 2, which TearDown restores, numbers them
  // "A-1:" onward.
  m_manager.SetNumberStyle(0);
  // List 1 is on bank 0, so its text goes to "Bank.txt", named after the bank.
  m_manager.ExportBankText(1);
  const std::string text = ReadAll(UserFile("Bank.txt"));
  std::string expected;
  for (int k = 0; k < kPatchesPerBank; ++k) {
    std::string name = "P" + std::to_string(k);
    name.resize(16, ' ');
    // Each line holds a two-digit number, the name padded to 16 characters and a CRLF, for example
    // "01: P0" followed by 14 spaces.
    expected += GT::FormatString("%02d: ", k + 1) + name + "\r\n";
  }
  EXPECT_EQ(text, expected);

  m_manager.SetNumberStyle(2);
  m_manager.ExportBankText(0);
  const std::string initial = ReadAll(UserFile("Initial.txt"));
  // The initial bank's first line, with the initial patch's name padded to 16 characters, followed
  // by the start of the second line.
  EXPECT_EQ(initial.substr(0, 26), "A-1: INIT PATCH      \r\nA-2");
  EXPECT_EQ(std::count(initial.begin(), initial.end(), '\n'), 64);

  // A file that cannot be opened: nothing written, nothing said.
  std::remove(UserFile("Initial.txt").c_str());
  // The file operation is made to fail, so the export cannot open its output.
  CPatchFileOps::FailOperation(0);
  m_manager.ExportBankText(0);
  EXPECT_FALSE(std::ifstream(UserFile("Initial.txt")).is_open());
  EXPECT_TRUE(m_dialogs.m_messages.empty());
  EXPECT_TRUE(m_dialog.m_texts.empty());
}

}  // namespace
