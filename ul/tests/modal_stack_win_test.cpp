// Modal frames with real windows: which windows each frame disables and enables again, and
// which window is active afterwards.
#include "ul/modal_stack_win.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gui_harness.h"

namespace {

// True when the window is anywhere in the list.
bool Contains(const std::vector<HWND>& list, HWND w) {
  return std::find(list.begin(), list.end(), w) != list.end();
}

class ModalStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stack is one shared instance, so each test must start and finish at depth 0, or later
    // tests inherit open frames.
    ASSERT_EQ(stack.GetDepth(), 0u);
    SetActiveWindow(host);
  }
  void TearDown() override { EXPECT_EQ(stack.GetDepth(), 0u); }
  UL::CModalStack& stack = UL::CModalStack::GetInstance();
  ULTest::CTestWindow host{"host", {0, 0, 500, 400}};
  ULTest::CTestWindow tool{"tool", {520, 0, 720, 200}};
};

TEST_F(ModalStackTest, NestedFramesEnableExactlyWhatTheyDisabled) {
  ULTest::CTestWindow already("already disabled", {0, 420, 200, 520});
  // A window that was disabled before any frame opened must still be disabled after all frames
  // close. Frames enable again only what they themselves disabled.
  EnableWindow(already, FALSE);
  SetActiveWindow(host);

  // A modal panel opens from the host: every window of the process goes disabled.
  EXPECT_EQ(stack.BeginModal(host), host.Get());
  EXPECT_FALSE(IsWindowEnabled(host));
  EXPECT_FALSE(IsWindowEnabled(tool));
  ULTest::CTestWindow panel("panel", {100, 100, 300, 300}, host);
  SetActiveWindow(panel);
  ASSERT_EQ(GetActiveWindow(), panel.Get());

  // A message box from the panel: only the panel is new to disable.
  EXPECT_EQ(stack.BeginModal(panel), panel.Get());
  EXPECT_FALSE(IsWindowEnabled(panel));
  ULTest::CTestWindow box("box", {150, 150, 250, 250}, panel);
  SetActiveWindow(box);
  // Closing the inner frame enables the panel again and makes it active, while the outer frame
  // keeps the host and tool disabled.
  stack.EndModal();
  EXPECT_TRUE(IsWindowEnabled(panel));
  EXPECT_FALSE(IsWindowEnabled(host));
  EXPECT_FALSE(IsWindowEnabled(tool));
  EXPECT_EQ(GetActiveWindow(), panel.Get());

  stack.EndModal();
  EXPECT_TRUE(IsWindowEnabled(host));
  EXPECT_TRUE(IsWindowEnabled(tool));
  EXPECT_FALSE(IsWindowEnabled(already));
  EXPECT_EQ(GetActiveWindow(), host.Get());
  stack.EndModal();  // empty stack: nothing happens
  EXPECT_TRUE(IsWindowEnabled(host));
}

TEST_F(ModalStackTest, OwnerlessFrameDisablesNothingAndClosesOnlyItself) {
  stack.BeginModal(host);
  // With no owner, the frame still counts towards the depth but disables nothing.
  EXPECT_EQ(stack.BeginModal(nullptr), nullptr);
  EXPECT_EQ(stack.GetDepth(), 2u);
  stack.EndModal();
  EXPECT_FALSE(IsWindowEnabled(host));  // the outer frame is still open
  stack.EndModal();
  EXPECT_TRUE(IsWindowEnabled(host));
}

TEST_F(ModalStackTest, DesktopCountsAsNoOwner) {
  // The desktop is treated as no owner: the frame answers null and leaves every window enabled.
  EXPECT_EQ(stack.BeginModal(GetDesktopWindow()), nullptr);
  EXPECT_TRUE(IsWindowEnabled(GetDesktopWindow()));
  EXPECT_TRUE(IsWindowEnabled(host));
  stack.EndModal();
}

TEST_F(ModalStackTest, OwnerFromAChildAndItsLastActivePopup) {
  ULTest::CTestWindow child("child", {10, 10, 50, 50}, host, WS_CHILD | WS_VISIBLE);
  SetParent(child, host);
  ULTest::CTestWindow popup("popup", {200, 200, 300, 300}, host, WS_POPUP | WS_VISIBLE);
  SetActiveWindow(popup);
  // The child resolves to its top-level host and then to the host's last active popup. The popup
  // is answered and disabled along with the host.
  EXPECT_EQ(stack.BeginModal(child), popup.Get());
  EXPECT_FALSE(IsWindowEnabled(host));
  EXPECT_FALSE(IsWindowEnabled(popup));
  stack.EndModal();
  EXPECT_TRUE(IsWindowEnabled(popup));
}

TEST_F(ModalStackTest, DestroyedWindowsAreSkipped) {
  auto doomed = std::make_unique<ULTest::CTestWindow>("doomed", RECT{0, 0, 100, 100});
  SetActiveWindow(*doomed);
  stack.BeginModal(host);
  // The window is destroyed while its frame still has it disabled. EndModal passes over the dead
  // handle and still enables the host again.
  doomed.reset();
  stack.EndModal();
  EXPECT_TRUE(IsWindowEnabled(host));
}

TEST_F(ModalStackTest, WindowListsOfProcessAndThread) {
  std::vector<HWND> process, thread, all;
  UL::GetProcessWindows(process);
  UL::GetThreadWindows(thread);
  UL::GetTopLevelWindows(all);
  for (HWND w : {host.Get(), tool.Get()}) {
    EXPECT_TRUE(Contains(process, w));
    EXPECT_TRUE(Contains(thread, w));
    EXPECT_TRUE(Contains(all, w));
  }
  // The top-level list also holds other processes' windows, so it is at least as long as this
  // process's list.
  EXPECT_GE(all.size(), process.size());
}

}  // namespace
