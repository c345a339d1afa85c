// Message boxes answered from a timer, and the about box.
#include <gtest/gtest.h>

#include "gui_harness.h"
#include "toolkit/version_info.h"
#include "ul/about_dialog_win.h"
#include "ul/dialog_codes.h"
#include "ul/message_box_win.h"
#include "ul/modal_stack_win.h"
#include "ul/resource_ids.h"
#include "ul/window_functions_win.h"

namespace {

// Provides an active host and a second top-level window, so the tests can see whether a modal box
// disables every other window.
class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application name becomes the message box caption, as the first test expects.
    GT::CApplication::GetInstance().name = "Box Test";
    SetActiveWindow(host);
  }
  ULTest::CTestWindow host{"host", {0, 0, 500, 400}};
  ULTest::CTestWindow other{"other", {520, 0, 720, 200}};
};

TEST_F(MessageBoxTest, EachButtonGivesItsAnswer) {
  struct Case {
    int32_t buttons, icon;
    int press;
    int32_t answer;
  };
  const Case cases[] = {{2, 1, IDYES, 2},    {2, 1, IDNO, 3}, {1, 3, IDOK, 0},
                        {1, 3, IDCANCEL, 1}, {0, 2, IDOK, 0}, {3, 0, IDCANCEL, 1},
                        {3, 0, IDYES, 2},    {3, 0, IDNO, 3}};
  for (const Case& c : cases) {
    // The host is reactivated before each row, so every box should come up owned by the host.
    SetActiveWindow(host);
    bool othersDisabled = false;
    HWND owner = nullptr;
    std::string caption;
    // The callback runs while the box is up. The enabled states, the owner and the caption are
    // therefore sampled inside the modal loop, before the pressed button ends it.
    ULTest::CDialogAnswerer answer([&](HWND box) {
      othersDisabled = !IsWindowEnabled(host) && !IsWindowEnabled(other);
      owner = GetWindow(box, GW_OWNER);
      caption = UL::GetWindowString(box);
      ULTest::PressDialogButton(box, c.press);
      return true;
    });
    // ShowMessage returns the mapped answer, such as 2 for IDYES and 3 for IDNO, not the raw
    // button id.
    EXPECT_EQ(UL::CTextDialog::GetInstance().ShowMessage(c.buttons, c.icon, "Question?"), c.answer)
        << c.buttons << " " << c.press;
    EXPECT_TRUE(answer.IsDone());
    EXPECT_TRUE(othersDisabled);
    EXPECT_EQ(owner, host.Get());
    EXPECT_EQ(caption, "Box Test");
    // After each box closes, both windows are enabled again and no modal stack frame is left,
    // across all eight boxes in a row.
    EXPECT_TRUE(IsWindowEnabled(host));
    EXPECT_TRUE(IsWindowEnabled(other));
    EXPECT_EQ(UL::CModalStack::GetInstance().GetDepth(), 0u);
  }
}

// A desktop owner gives a box with no owner and leaves the host enabled while it shows.
// ShowMessageBox returns the raw button id, IDOK here.
TEST_F(MessageBoxTest, DesktopOwnerGivesAnOwnerlessBox) {
  HWND owner = host.Get();
  bool hostEnabled = false;
  ULTest::CDialogAnswerer answer([&](HWND box) {
    owner = GetWindow(box, GW_OWNER);
    hostEnabled = IsWindowEnabled(host) != FALSE;
    ULTest::PressDialogButton(box, IDOK);
    return true;
  });
  EXPECT_EQ(UL::ShowMessageBox(GetDesktopWindow(), "Unable to initialize.", "", 0), IDOK);
  EXPECT_EQ(owner, nullptr);
  EXPECT_TRUE(hostEnabled);
  EXPECT_TRUE(IsWindowEnabled(GetDesktopWindow()));
}

struct AboutSeen {
  std::string caption, description, version, legal, other;
  bool icon = false;
  RECT rect = {};
};

// Reads every field of the about box while it is modal, then closes it with OK. The answerer is
// made before DoModal so that it is already waiting when the dialog appears.
AboutSeen ShowAbout(HWND owner, bool ctrl) {
  AboutSeen seen;
  ULTest::CDialogAnswerer answer([&](HWND dialog) {
    seen.caption = UL::GetWindowString(dialog);
    seen.description = UL::GetDlgItemString(dialog, UL_IDC_ABOUT_DESCRIPTION);
    seen.version = UL::GetDlgItemString(dialog, UL_IDC_ABOUT_VERSION);
    seen.legal = UL::GetDlgItemString(dialog, UL_IDC_ABOUT_LEGAL);
    seen.other = UL::GetDlgItemString(dialog, UL_IDC_ABOUT_OTHER);
    seen.icon = SendDlgItemMessageA(dialog, UL_IDC_ABOUT_ICON, STM_GETICON, 0, 0) != 0;
    GetWindowRect(dialog, &seen.rect);
    ULTest::PressDialogButton(dialog, IDOK);
    return true;
  });
  // Ctrl held while the box opens makes the version line carry the bracketed build part, as the
  // second call expects. The key is released afterwards and the pending messages are run, so later
  // code sees it up.
  if (ctrl) ULTest::SendKey(VK_CONTROL, true);
  UL::CAboutDialogA about(UL_IDI_ABOUT, UL_IDD_ABOUT, UL_IDC_ABOUT_ICON, UL_IDC_ABOUT_DESCRIPTION,
                          UL_IDC_ABOUT_VERSION, UL_IDC_ABOUT_LEGAL, UL_IDC_ABOUT_OTHER,
                          "Other info", 48, 48, LR_SHARED);
  EXPECT_EQ(about.DoModal(owner), IDOK);
  if (ctrl) ULTest::SendKey(VK_CONTROL, false);
  ULTest::PumpPending();
  return seen;
}

TEST_F(MessageBoxTest, AboutBoxShowsTheVersionResource) {
  const AboutSeen plain = ShowAbout(host, false);
  EXPECT_EQ(plain.caption, "About VELTRA-6");
  EXPECT_EQ(plain.description, "VELTRA-6");
  EXPECT_EQ(plain.version, "Version 1.0.9.0");
  EXPECT_EQ(plain.legal, "Copyright (C) Orvane Depot");
  EXPECT_EQ(plain.other, "Other info");
  EXPECT_TRUE(plain.icon);
  // The host spans x 0 to 500, so a box centred over it has its middle near 250.
  EXPECT_NEAR((plain.rect.left + plain.rect.right) / 2, 250, 1);  // centred over the owner
  EXPECT_TRUE(IsWindowEnabled(host));

  const AboutSeen withCtrl = ShowAbout(host, true);
  EXPECT_EQ(withCtrl.version, "Version 1.0.9.0 (1234 64 bit)");
  EXPECT_TRUE(IsWindowEnabled(host));
  EXPECT_EQ(UL::CModalStack::GetInstance().GetDepth(), 0u);
}

// With template id -1, DoModal fails with -1. The host must still be enabled afterwards and the
// modal stack left empty.
TEST_F(MessageBoxTest, AboutBoxWithoutTemplateCannotRun) {
  UL::CAboutDialog about(12345, -1, UL_IDC_ABOUT_ICON, UL_IDC_ABOUT_DESCRIPTION,
                         UL_IDC_ABOUT_VERSION, UL_IDC_ABOUT_LEGAL, 0, "", 32, 32, LR_SHARED);
  EXPECT_EQ(about.DoModal(host), -1);
  EXPECT_TRUE(IsWindowEnabled(host));
  EXPECT_EQ(UL::CModalStack::GetInstance().GetDepth(), 0u);
}

TEST(DialogItems, EnableShowAndFocusRanges) {
  ULTest::CTestWindow dialog("items", {0, 0, 300, 200});
  HWND a =
      CreateWindowExA(0, "BUTTON", "a", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 50, 20, dialog,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(11)), nullptr, nullptr);
  HWND b =
      CreateWindowExA(0, "BUTTON", "b", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 30, 50, 20, dialog,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(12)), nullptr, nullptr);
  HWND c =
      CreateWindowExA(0, "BUTTON", "c", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 60, 50, 20, dialog,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(13)), nullptr, nullptr);
  // Ids 11 to 12 cover a and b but not c.
  UL::EnableDlgItems(dialog, 11, 12, false);
  EXPECT_FALSE(IsWindowEnabled(a));
  EXPECT_FALSE(IsWindowEnabled(b));
  EXPECT_TRUE(IsWindowEnabled(c));
  // Id 99 does not exist, so the whole range is skipped and a stays disabled even though it
  // exists.
  UL::EnableDlgItems(dialog, 11, 99, true);  // a missing last item: nothing changes
  EXPECT_FALSE(IsWindowEnabled(a));
  UL::EnableDlgItem(dialog, 11, true);
  EXPECT_TRUE(IsWindowEnabled(a));
  // Showing works over ranges the same way: 12 to 13 hides b and c and leaves a visible.
  UL::ShowDlgItems(dialog, 12, 13, false);
  EXPECT_TRUE(IsWindowVisible(a));
  EXPECT_FALSE(IsWindowVisible(b));
  EXPECT_FALSE(IsWindowVisible(c));
  UL::ShowDlgItem(dialog, 13, true);
  EXPECT_TRUE(IsWindowVisible(c));
  UL::SetDlgItemString(dialog, 13, "changed");
  EXPECT_EQ(UL::GetDlgItemString(dialog, 13), "changed");
}

}  // namespace
