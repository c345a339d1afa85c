// The library's save, load and delete commands through the real shell file dialogs and message
// box under a window system, answered from a timer the way a user would: typing a path into the
// dialog's file name box and pressing its buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/patch_library_dialogs.h"
#include "gui_harness.h"
#include "product_fixture.h"
#include "toolkit/paths.h"
#include "ul/modal_stack_win.h"

namespace {

// The dialog's file name box: its first visible edit field.
HWND FindFileNameEdit(HWND dialog) {
  HWND found = nullptr;
  EnumChildWindows(
      dialog,
      [](HWND window, LPARAM data) -> BOOL {
        char name[16] = {};
        GetClassNameA(window, name, sizeof name);
        if (lstrcmpiA(name, "Edit") != 0 || !IsWindowVisible(window)) return TRUE;
        *reinterpret_cast<HWND*>(data) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

class PatchCommandsWindowTest : public ProductTest {
 protected:
  static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  void SetUp() override {
    ProductTest::SetUp();
    CPatchManager::SetDialogs(&CPatchLibraryDialogs::GetInstance());
    SetForegroundWindow(m_host);
    SetActiveWindow(m_host);
    ULTest::PumpUntil([&] { return GetActiveWindow() == m_host.Get(); });
  }
  void TearDown() override {
    CPatchManager::SetDialogs(nullptr);
    ProductTest::TearDown();
  }

  // Types the path into the file dialog once it shows and confirms it; notes the dialog's
  // title and the name it proposed.
  std::unique_ptr<ULTest::CDialogAnswerer> Choose(const std::string& path) {
    return std::make_unique<ULTest::CDialogAnswerer>([this, path](HWND dialog) {
      HWND edit = FindFileNameEdit(dialog);
      if (!edit) return false;
      char text[MAX_PATH] = {};
      GetWindowTextA(dialog, text, sizeof text);
      m_title = text;
      GetWindowTextA(edit, text, sizeof text);
      m_proposed = text;
      SetWindowTextA(edit, GT::ToNativePath(path).c_str());
      ULTest::PressDialogButton(dialog, IDOK);
      return true;
    });
  }
  std::unique_ptr<ULTest::CDialogAnswerer> Press(int button) {
    return std::make_unique<ULTest::CDialogAnswerer>([button](HWND dialog) {
      ULTest::PressDialogButton(dialog, button);
      return true;
    });
  }
  CPatchBank NamedBank(const std::string& prefix) {
    CPatchBank bank;
    for (int k = 0; k < kPatchesPerBank; ++k)
      SetPatchName(bank.GetCurrentState().lists[0][static_cast<size_t>(k)],
                   prefix + std::to_string(k), 0);
    return bank;
  }

  ULTest::CTestWindow m_host{"host", {0, 0, 300, 200}};
  std::string m_title, m_proposed;
};

TEST_F(PatchCommandsWindowTest, SaveAndLoadGoThroughTheShellDialogs) {
  AttachWithBank(NamedBank("S"), "Shelf");

  // Cancelled: nothing written, nothing said.
  auto answer = Press(IDCANCEL);
  EXPECT_FALSE(m_manager.SaveBankAs(m_instance, false));
  EXPECT_TRUE(answer->IsDone());

  const std::string saved = m_folder + "/Saved.bin";
  answer = Choose(saved);
  ASSERT_TRUE(m_manager.SaveBankAs(m_instance, false));
  EXPECT_TRUE(answer->IsDone());
  EXPECT_EQ(m_title, "Save Patch Bank");
  EXPECT_EQ(m_proposed, "Shelf.bin");
  CPatchBank read;
  ASSERT_TRUE(read.ReadFile(saved, m_instance));
  EXPECT_EQ(read.GetCurrentState().lists, m_manager.GetBankPatches(-1, 0)->lists);

  answer = Choose(m_folder + "/List.txt");
  ASSERT_TRUE(m_manager.SaveBankAs(m_instance, true));
  EXPECT_EQ(m_proposed, "Shelf.txt");

  // Loading the saved file adds it under its file name and makes it current.
  answer = Choose(saved);
  ASSERT_TRUE(m_manager.LoadBankOrImport(m_instance, false));
  EXPECT_TRUE(answer->IsDone());
  EXPECT_EQ(m_title, "Load Patch Bank / Import Patch");
  EXPECT_EQ(m_manager.GetBankNames(), (std::vector<std::string>{"Shelf", "Saved"}));
  EXPECT_EQ(m_manager.GetCurrentBank(0), 1);
  EXPECT_EQ(m_manager.GetBankPatches(1, 0)->lists, read.GetCurrentState().lists);

  answer = Choose(m_folder + "/List.txt");
  ASSERT_TRUE(m_manager.LoadBankOrImport(m_instance, true));
  EXPECT_EQ(m_manager.GetBankNames(), (std::vector<std::string>{"Shelf", "Saved", "List"}));
  EXPECT_TRUE(m_dialog.m_texts.empty());
  EXPECT_TRUE(IsWindowEnabled(m_host));
  EXPECT_EQ(UL::CModalStack::GetInstance().GetDepth(), 0u);
}

TEST_F(PatchCommandsWindowTest, DeletingABankWaitsForTheUsersOk) {
  AttachWithBank(NamedBank("S"), "Shelf");
  ASSERT_TRUE(m_manager.NewBank());

  auto answer = Press(IDCANCEL);
  EXPECT_FALSE(m_manager.DeleteBank());
  EXPECT_TRUE(answer->IsDone());
  EXPECT_EQ(m_manager.GetBankCount(), 2);

  answer = Press(IDOK);
  EXPECT_TRUE(m_manager.DeleteBank());
  EXPECT_TRUE(answer->IsDone());
  EXPECT_EQ(m_manager.GetBankNames(), std::vector<std::string>{"Shelf"});
}

}  // namespace
