// The progress dialog with its real template: bar, text, cancel, the modal frame it holds,
// and what happens without a template.
#include "ul/progress_bar_win.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include "gui_harness.h"
#include "ul/modal_stack_win.h"
#include "ul/resource_ids.h"
#include "ul/window_functions_win.h"

namespace {

// Posted to host before a call, it shows up in host.messages only if that call pumped the queue.
constexpr UINT kProbe = WM_APP + 7;

class ProgressBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dialog template holds a progress bar, whose window class comes from the common controls.
    InitCommonControls();
    SetActiveWindow(host);
  }
  // End on a closed dialog does nothing, so each test may finish with the dialog open or closed.
  // Either way, host must be enabled again and no modal frame may be left.
  void TearDown() override {
    progress.End();
    EXPECT_TRUE(IsWindowEnabled(host));
    EXPECT_EQ(UL::CModalStack::GetInstance().GetDepth(), 0u);
  }
  int BarPosition() {
    return static_cast<int>(SendMessageA(progress.GetBarControl(), PBM_GETPOS, 0, 0));
  }
  int BarHigh() {
    // With FALSE, PBM_GETRANGE answers the high limit.
    return static_cast<int>(SendMessageA(progress.GetBarControl(), PBM_GETRANGE, FALSE, 0));
  }

  ULTest::CTestWindow host{"host", {0, 0, 600, 500}};
  UL::CProgressBarA progress{UL_IDD_PROGRESS, UL_IDC_PROGRESS_TEXT, UL_IDC_PROGRESS_BAR};
};

TEST_F(ProgressBarTest, BarFollowsTheWorkInAtMostAThousandSteps) {
  struct Case {
    int range, position, high, bar;
  };
  // Ranges over 1000 are scaled to 1000, so 2500 of 5000 shows as 500. Position 1 of 2000 shows as
  // 1 rather than the 0 a truncating scale would give. A range of 0 or below shows 0 of 0.
  const Case cases[] = {
      {100, 50, 100, 50}, {5000, 2500, 1000, 500}, {2000, 1, 1000, 1}, {0, 7, 0, 0}, {-5, 3, 0, 0}};
  for (const Case& c : cases) {
    progress.SetRange(c.range);
    progress.Begin();
    ASSERT_TRUE(progress.IsOpen());
    progress.SetPosition(c.position);
    EXPECT_EQ(progress.GetShownRange(), c.high) << c.range;
    EXPECT_EQ(progress.GetShownPosition(), c.bar) << c.range;
    EXPECT_EQ(BarHigh(), c.high) << c.range;
    EXPECT_EQ(BarPosition(), c.bar) << c.range;
    progress.End();
    EXPECT_FALSE(progress.IsOpen());
  }
}

TEST_F(ProgressBarTest, OnlyAChangeOfWhatIsShownPumpsMessages) {
  progress.SetRange(5000);
  progress.Begin();
  progress.SetPosition(2500);
  // Counts add up from here, so each expectation builds on the last.
  host.messages.clear();
  PostMessageA(host, kProbe, 0, 0);
  progress.SetPosition(2501);  // same bar position: no pumping
  EXPECT_EQ(host.Count(kProbe), 0);
  // 2600 of 5000 scales to 520, a visible change, so the pending probe is pumped.
  progress.SetPosition(2600);
  EXPECT_EQ(host.Count(kProbe), 1);
  PostMessageA(host, kProbe, 0, 0);
  // The first "same" changes the text, so it pumps.
  progress.SetText("same");
  EXPECT_EQ(host.Count(kProbe), 2);
  PostMessageA(host, kProbe, 0, 0);
  progress.SetText("same");  // unchanged text: no pumping
  EXPECT_EQ(host.Count(kProbe), 2);
  progress.IsCancelled();  // asking always pumps
  EXPECT_EQ(host.Count(kProbe), 3);
}

TEST_F(ProgressBarTest, TextTitleAndTheOpeningCalls) {
  progress.SetTitle("Loading");
  // SetText, like Begin and the later SetPosition, opens a closed dialog.
  progress.SetText("Reading the bank");  // opens the dialog
  ASSERT_TRUE(progress.IsOpen());
  HWND dialog = progress.GetHwnd();
  EXPECT_EQ(UL::GetWindowString(dialog), "Loading");
  EXPECT_EQ(UL::GetDlgItemString(dialog, UL_IDC_PROGRESS_TEXT), "Reading the bank");
  EXPECT_TRUE(IsWindowVisible(dialog));
  // The dialog is owned by the window that was active when it opened, here host, which stays
  // disabled while the dialog is open.
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), host.Get());
  EXPECT_FALSE(IsWindowEnabled(host));
  progress.SetTitle("Saving");
  EXPECT_EQ(UL::GetWindowString(dialog), "Saving");
  progress.Begin();  // already open: the same dialog
  EXPECT_EQ(progress.GetHwnd(), dialog);
  // End destroys the dialog, re-enables host and gives host activation back.
  progress.End();
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_TRUE(IsWindowEnabled(host));
  EXPECT_EQ(GetActiveWindow(), host.Get());
  progress.End();  // closed: nothing
  progress.SetPosition(3);  // opens again
  EXPECT_TRUE(progress.IsOpen());
  // Reopening keeps the last text.
  EXPECT_EQ(progress.GetText(), "Reading the bank");
}

TEST_F(ProgressBarTest, CancelCountsOnlyWhileShown) {
  progress.Begin();
  HWND cancel = GetDlgItem(progress.GetHwnd(), IDCANCEL);
  // The cancel button starts hidden. While it is hidden, neither pressing it nor Escape cancels or
  // closes the dialog.
  EXPECT_FALSE(IsWindowVisible(cancel));
  ULTest::PressDialogButton(progress.GetHwnd(), IDCANCEL);
  EXPECT_FALSE(progress.IsCancelled());
  PostMessageA(progress.GetHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(progress.IsCancelled());
  EXPECT_TRUE(progress.IsOpen());  // never closed by the user

  progress.ShowCancel(true);
  EXPECT_TRUE(IsWindowVisible(cancel));
  SendMessageA(cancel, BM_CLICK, 0, 0);
  // Once the button is shown, a click marks the work cancelled but leaves the dialog open; Begin
  // clears the mark.
  EXPECT_TRUE(progress.IsCancelled());
  EXPECT_TRUE(progress.IsOpen());
  progress.Begin();
  EXPECT_FALSE(progress.IsCancelled());
  progress.ShowCancel(false);
  EXPECT_FALSE(IsWindowVisible(cancel));
}

TEST_F(ProgressBarTest, QuitEndsTheWorkAndIsKeptForItsLoop) {
  progress.Begin();
  PostQuitMessage(3);
  // IsCancelled pumps, meets the WM_QUIT and answers true. It leaves a WM_QUIT with exit code 3 in
  // the queue for the outer loop.
  EXPECT_TRUE(progress.IsCancelled());
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST(ProgressBarWithoutTemplate, ShowsNothingAndLeavesNoWindowDisabled) {
  ULTest::CTestWindow host("host", {0, 0, 300, 200});
  ULTest::CTestWindow other("other", {320, 0, 500, 200});
  SetActiveWindow(host);
  // 12345 names no template in the resources, so the dialog cannot be made.
  UL::CProgressBarA progress(12345, UL_IDC_PROGRESS_TEXT, UL_IDC_PROGRESS_BAR);
  progress.Begin();
  EXPECT_FALSE(progress.IsOpen());
  EXPECT_TRUE(IsWindowEnabled(host));
  EXPECT_TRUE(IsWindowEnabled(other));
  EXPECT_EQ(UL::CModalStack::GetInstance().GetDepth(), 0u);
  // The failed opening gave its frame back; later reports do not open another one.
  const int enables = host.Count(WM_ENABLE);
  // Two WM_ENABLE messages arrive: host was disabled for the opening and enabled again when the
  // opening failed.
  EXPECT_EQ(enables, 2);
  progress.SetPosition(10);
  progress.SetText("text");
  progress.Step();
  EXPECT_EQ(host.Count(WM_ENABLE), enables);
  EXPECT_FALSE(progress.IsCancelled());
  // The position is still counted without a dialog: 10, then Step adds one.
  EXPECT_EQ(progress.GetPosition(), 11);
  EXPECT_TRUE(IsWindowEnabled(host));
  EXPECT_TRUE(IsWindowEnabled(other));
  EXPECT_EQ(UL::CModalStack::GetInstance().GetDepth(), 0u);
  progress.End();
  EXPECT_TRUE(IsWindowEnabled(host));
  EXPECT_EQ(GetActiveWindow(), host.Get());
}

}  // namespace
