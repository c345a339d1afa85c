// The shell's item dialogs under a real window system, answered from a timer.
#include "ul/file_dialog_win.h"

#include <gtest/gtest.h>

#include <fstream>

#include "gui_harness.h"
#include "toolkit/paths.h"
#include "ul/modal_stack_win.h"
#include "ul/window_functions_win.h"

namespace {

// Every file the tests use lives in this one folder under the test temp directory. Bank1.abc has
// to exist beforehand so that saving over it raises the overwrite question.
const std::string kFolder = std::string(VELTRA_TEST_TMP_DIR) + "/file_dialog_win_test";

void WriteFile(const std::string& name) { std::ofstream(kFolder + "/" + name) << "x"; }

class FileDialogWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The shell's item dialogs are COM objects and need an apartment-threaded thread, so COM is
    // initialised once for the whole suite.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    GT::MakeDirectory(kFolder, false);
    // Bank1.abc is the file the open and overwrite tests pick. a.abc and b.abc are for the
    // several-files test.
    for (const char* name : {"Bank1.abc", "a.abc", "b.abc"}) WriteFile(name);
  }
  void SetUp() override {
    SetForegroundWindow(host);
    SetActiveWindow(host);
    // The waits are bounded by PumpUntil's default of 5000 ms. If activation never comes, the test
    // goes on with whatever window is active.
    ULTest::PumpUntil([&] { return GetActiveWindow() == host.Get(); });
  }
  // Presses a button of the dialog once it shows, noting what the dialog looked like.
  std::unique_ptr<ULTest::CDialogAnswerer> Answer(int button) {
    // The action records, while the dialog is still up, whether the host is disabled and what the
    // dialog's title is. It then posts the button press and answers true, so the answerer acts on
    // one dialog only.
    return std::make_unique<ULTest::CDialogAnswerer>([this, button](HWND dialog) {
      hostDisabled = !IsWindowEnabled(host);
      title = UL::GetWindowString(dialog);
      ULTest::PressDialogButton(dialog, button);
      return true;
    });
  }

  ULTest::CTestWindow host{"host", {0, 0, 300, 200}};
  bool hostDisabled = false;
  std::string title;
};

TEST_F(FileDialogWindowTest, CancelledFromATimerAnswersCancelled) {
  {
    UL::CFileOpenDialog dialog(kFolder + "/Bank1.abc", "", {}, 0x840, "Cancel me");
    ASSERT_TRUE(dialog.GetDialog());
    auto answer = Answer(IDCANCEL);
    // ShowModal runs its own modal loop. The answerer's thread timer is dispatched from inside
    // that loop, which is how the cancel arrives while ShowModal is still waiting.
    EXPECT_EQ(dialog.ShowModal(host), UL::kFileDialogCancelled);
    EXPECT_TRUE(answer->IsDone());
    EXPECT_TRUE(hostDisabled);
    EXPECT_EQ(title, "Cancel me");
    // After ShowModal returns, the host is enabled again and no modal frame is left open, so the
    // frame opened for the dialog was closed exactly once.
    EXPECT_TRUE(IsWindowEnabled(host));
    EXPECT_EQ(UL::CModalStack::GetInstance().GetDepth(), 0u);
  }
  // The facade answers 1 and leaves its outputs alone.
  std::string path = "unchanged";
  std::vector<std::string> paths = {"unchanged"};
  // Each reassignment constructs the new answerer before the old one is destroyed. The old
  // destructor then finds the global pointer already moved on and leaves it alone.
  auto answer = Answer(IDCANCEL);
  EXPECT_EQ(UL::IFileDialogA::GetInstance().OpenFile(kFolder + "/Bank1.abc", "t", {".abc"}, path),
            1);
  answer = Answer(IDCANCEL);
  // A folder ending in a slash with no names: the dialog opens there with nothing preselected.
  EXPECT_EQ(UL::IFileDialogA::GetInstance().OpenFiles(kFolder + "/", "t", {".abc"}, paths), 1);
  answer = Answer(IDCANCEL);
  EXPECT_EQ(UL::IFileDialogA::GetInstance().SaveFile(kFolder + "/New.abc", "t", {".abc"}, path), 1);
  EXPECT_EQ(path, "unchanged");
  EXPECT_EQ(paths, (std::vector<std::string>{"unchanged"}));
}

TEST_F(FileDialogWindowTest, AGivenNameComesBackAsAPathWithSlashes) {
  std::string path;
  auto answer = Answer(IDOK);
  ASSERT_EQ(
      UL::IFileDialogA::GetInstance().OpenFile(kFolder + "/Bank1.abc", "Open bank", {".abc"}, path),
      0);
  // The chosen name comes back as the full path with forward slashes only. The last check confirms
  // that no backslash survives.
  EXPECT_EQ(path, kFolder + "/Bank1.abc");
  EXPECT_EQ(title, "Open bank");
  EXPECT_TRUE(hostDisabled);
  EXPECT_EQ(path.find('\\'), std::string::npos);
}

TEST_F(FileDialogWindowTest, SaveAddsTheDefaultExtensionOnce) {
  std::string path;
  auto answer = Answer(IDOK);
  // The first extension in the list is the default. "NewBank" gains ".abc" once, becoming
  // NewBank.abc and not NewBank.abc.abc.
  ASSERT_EQ(UL::IFileDialogA::GetInstance().SaveFile(kFolder + "/NewBank", "Save bank",
                                                     {".abc", ".def"}, path),
            0);
  EXPECT_EQ(path, kFolder + "/NewBank.abc");
}

TEST_F(FileDialogWindowTest, SavingOverAFileAsksFirst) {
  // The save dialog first, then the shell's own question on top of it.
  bool asked = false;
  HWND saveDialog = nullptr;
  // Returning false keeps the timer running. The first tick presses OK on the save dialog, and
  // ticks whose first new dialog is still the save dialog wait. Only a different new dialog (the
  // question) gets Yes and ends the answering.
  ULTest::CDialogAnswerer answer([&](HWND dialog) {
    if (!saveDialog) {
      saveDialog = dialog;
      ULTest::PressDialogButton(dialog, IDOK);
      return false;
    }
    if (dialog == saveDialog) return false;  // the question is not up yet
    asked = true;
    ULTest::PressDialogButton(dialog, IDYES);
    return true;
  });
  std::string path;
  ASSERT_EQ(
      UL::IFileDialogA::GetInstance().SaveFile(kFolder + "/Bank1.abc", "Save bank", {".abc"}, path),
      0);
  EXPECT_TRUE(asked);
  EXPECT_EQ(path, kFolder + "/Bank1.abc");
}

TEST_F(FileDialogWindowTest, SeveralFilesComeBackAsFullPaths) {
  std::vector<std::string> paths;
  auto answer = Answer(IDOK);
  // A folder followed by quoted names selects several files at once. Each is expected back as its
  // own full path, in the order given.
  ASSERT_EQ(UL::IFileDialogA::GetInstance().OpenFiles(kFolder + "/\"a.abc\" \"b.abc\"", "t",
                                                      {".abc"}, paths),
            0);
  EXPECT_EQ(paths, (std::vector<std::string>{kFolder + "/a.abc", kFolder + "/b.abc"}));
}

TEST_F(FileDialogWindowTest, TheEventSinkAnswersOnlyItsInterfaces) {
  // The event sink is tested directly on the object, with no dialog shown.
  UL::CFileSaveDialog dialog("x.abc", ".abc", {}, 0x842, "t");
  void* object = nullptr;
  EXPECT_EQ(dialog.QueryInterface(IID_IFileDialogEvents, &object), S_OK);
  EXPECT_EQ(object, static_cast<IFileDialogEvents*>(&dialog));
  EXPECT_EQ(dialog.QueryInterface(IID_IUnknown, &object), S_OK);
  EXPECT_EQ(dialog.QueryInterface(IID_IShellItem, &object), E_NOINTERFACE);
  // A refused query also sets the output pointer to null.
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(dialog.QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  // Both AddRef and Release are expected to answer 1, so the count does not track references. The
  // object lives as long as its C++ scope.
  EXPECT_EQ(dialog.AddRef(), 1u);
  EXPECT_EQ(dialog.Release(), 1u);
}

}  // namespace
