// The "Verify Buffer" dialog under wine, run modally and driven from a timer: its items, the
// names it remembers and hands to the verification, its kept position, and its layout when it
// is resized or maximised.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/standalone/documents_resource_ids.h"
#include "app/standalone/verify_buffer_dialog_win.h"
#include "gui_harness.h"
#include "qel/model/system_object.h"
#include "testing/memory_profile.h"
#include "ul/window_functions_win.h"

namespace {

// One child window of the dialog: its class, control id and text.
struct CItem {
  std::string className;
  int id;
  std::string text;
};

std::string ClassOf(HWND window) {
  char name[64] = {};
  // Names longer than the buffer are truncated, and the standard control class names fit.
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::vector<CItem> ListItems(HWND dialog) {
  std::vector<CItem> items;
  // Walks the children in Z order. The test expects the template's items first and the size grip
  // last.
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    int id = GetDlgCtrlID(child);
    // The template's -1 id reads back as 0xFFFF, so it is mapped back to -1.
    if (id == 0xFFFF) id = -1;  // the template's "no id"
    items.push_back({ClassOf(child), id, UL::GetWindowString(child)});
  }
  return items;
}

RECT ItemRect(HWND dialog, int id) {
  RECT rect;
  GetWindowRect(GetDlgItem(dialog, id), &rect);
  // Converts both corners into the dialog's client coordinates, the same coordinates the dialog
  // lays its items out in.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The base fixture provides the main window `m_main`, which owns the modal dialog.
class VerifyBufferDialogTest : public ULTest::MainWindowTest {
 protected:
  // Runs the dialog; `action` drives it once it is up and ends it.
  INT_PTR Run(const std::function<void(HWND)>& action) {
    CVerifyBufferDialog dialog(APP_IDD_VERIFY_BUFFER, APP_IDC_VERIFY_STRUCT_NAME, &m_instance);
    dialog.SetProfile(&m_profile);
    // The verifier records the names and returns false, which still ends the dialog with OK.
    dialog.SetVerifier([this](CQelSystemObject& instance, const std::string& names) {
      m_verified.push_back(names);
      EXPECT_EQ(&instance, &m_instance);
      return false;
    });
    // Lets the action reach the running dialog, for example for GetSizeGrip. It is cleared after
    // DoModal because the dialog is local to this function.
    m_dialog = &dialog;
    // Calls `action` once the dialog is up. IsDone then shows that it really ran.
    ULTest::CDialogAnswerer answerer([&](HWND window) {
      action(window);
      return true;
    });
    // Blocks until the action ends the dialog.
    const INT_PTR result = dialog.DoModal(m_main);
    EXPECT_TRUE(answerer.IsDone());
    m_dialog = nullptr;
    return result;
  }

  CQelSystemObject m_instance;
  CMemoryProfile m_profile;
  std::vector<std::string> m_verified;
  CVerifyBufferDialog* m_dialog = nullptr;
};

TEST_F(VerifyBufferDialogTest, ListsItsItemsAndHandsTheNamesOverOnePerLine) {
  m_profile.values["VerifyBufferDialog/StructName"] = "sys.common";
  const INT_PTR result = Run([&](HWND dialog) {
    EXPECT_EQ(UL::GetWindowString(dialog), "Verify Buffer");
    const std::vector<CItem> items = ListItems(dialog);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].className, "Static");
    EXPECT_EQ(items[0].id, -1);
    EXPECT_EQ(items[0].text, "&Struct Name:");
    EXPECT_EQ(items[1].className, "Edit");
    EXPECT_EQ(items[1].id, APP_IDC_VERIFY_STRUCT_NAME);
    EXPECT_EQ(items[1].text, "sys.common");  // the names of the last run
    EXPECT_EQ(items[2].className, "Button");
    EXPECT_EQ(items[2].id, IDOK);
    EXPECT_EQ(items[2].text, "OK");
    EXPECT_EQ(items[3].className, "Button");
    EXPECT_EQ(items[3].id, IDCANCEL);
    EXPECT_EQ(items[3].text, "Cancel");
    EXPECT_EQ(items[4].className, "ScrollBar");
    EXPECT_EQ(items[4].id, CVerifyBufferDialog::kSizeGripId);
    const LONG_PTR edit =
        GetWindowLongPtrA(GetDlgItem(dialog, APP_IDC_VERIFY_STRUCT_NAME), GWL_STYLE);
    EXPECT_EQ(edit & (ES_MULTILINE | ES_WANTRETURN), ES_MULTILINE | ES_WANTRETURN);
    const LONG_PTR style = GetWindowLongPtrA(dialog, GWL_STYLE);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_CLIPCHILDREN),
              WS_THICKFRAME | WS_MAXIMIZEBOX | WS_CLIPCHILDREN);

    // Line ends are mixed on purpose: CR LF and a lone CR.
    UL::SetDlgItemString(dialog, APP_IDC_VERIFY_STRUCT_NAME, "sys.tone[0]\r\nsys.tone[1]\rsys.fx");
    ULTest::PressDialogButton(dialog, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  // The verifier gets LF line ends, while the profile below keeps the text as typed.
  EXPECT_EQ(m_verified, std::vector<std::string>{"sys.tone[0]\nsys.tone[1]\nsys.fx"});
  EXPECT_EQ(m_profile.values["VerifyBufferDialog/StructName"],
            "sys.tone[0]\r\nsys.tone[1]\rsys.fx");
  // The position is saved when the dialog is destroyed.
  EXPECT_FALSE(m_profile.values["VerifyBufferDialog/Position"].empty());
}

TEST_F(VerifyBufferDialogTest, CancelVerifiesNothingAndKeepsTheNames) {
  m_profile.values["VerifyBufferDialog/StructName"] = "sys.common";
  const INT_PTR result = Run([&](HWND dialog) {
    UL::SetDlgItemString(dialog, APP_IDC_VERIFY_STRUCT_NAME, "sys.fx");
    ULTest::PressDialogButton(dialog, IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(m_verified.empty());
  // Only OK stores the names, so the earlier value stays.
  EXPECT_EQ(m_profile.values["VerifyBufferDialog/StructName"], "sys.common");
}

TEST_F(VerifyBufferDialogTest, AKeptPositionOffTheScreenIsMovedOntoIt) {
  // The kept rectangle is 450 wide, and its left edge is off the screen.
  m_profile.values["VerifyBufferDialog/Position"] = "-50,100,400,420";
  RECT shown = {};
  Run([&](HWND dialog) {
    GetWindowRect(dialog, &shown);
    ULTest::PressDialogButton(dialog, IDCANCEL);
  });
  EXPECT_EQ(shown.left, 0);
  EXPECT_EQ(shown.top, 100);
  EXPECT_EQ(shown.right, 450);
  EXPECT_EQ(shown.bottom, 420);
  // The fitted position is what gets saved on close.
  EXPECT_EQ(m_profile.values["VerifyBufferDialog/Position"], "0,100,450,420");
}

TEST_F(VerifyBufferDialogTest, ResizingMovesTheButtonsAndGrowsTheEditAndMaximisingHidesTheGrip) {
  Run([&](HWND dialog) {
    const RECT ok = ItemRect(dialog, IDOK);
    const RECT cancel = ItemRect(dialog, IDCANCEL);
    const RECT edit = ItemRect(dialog, APP_IDC_VERIFY_STRUCT_NAME);
    const RECT grip = ItemRect(dialog, CVerifyBufferDialog::kSizeGripId);
    RECT window;
    GetWindowRect(dialog, &window);
    // The window grows by 40 x 30, and with an unchanged frame the client grows by the same
    // amount.
    SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + 40,
                 window.bottom - window.top + 30, SWP_NOMOVE | SWP_NOZORDER);
    const RECT okAfter = ItemRect(dialog, IDOK);
    EXPECT_EQ(okAfter.left, ok.left + 40);
    EXPECT_EQ(okAfter.top, ok.top + 30);
    // The buttons move but keep their width, the edit grows, and the grip moves with the corner.
    EXPECT_EQ(okAfter.right - okAfter.left, ok.right - ok.left);
    EXPECT_EQ(ItemRect(dialog, IDCANCEL).left, cancel.left + 40);
    const RECT editAfter = ItemRect(dialog, APP_IDC_VERIFY_STRUCT_NAME);
    EXPECT_EQ(editAfter.left, edit.left);
    EXPECT_EQ(editAfter.top, edit.top);
    EXPECT_EQ(editAfter.right, edit.right + 40);
    EXPECT_EQ(editAfter.bottom, edit.bottom + 30);
    EXPECT_EQ(ItemRect(dialog, CVerifyBufferDialog::kSizeGripId).right, grip.right + 40);

    // Not smaller than it opened.
    SetWindowPos(dialog, nullptr, 0, 0, 50, 40, SWP_NOMOVE | SWP_NOZORDER);
    RECT small;
    GetWindowRect(dialog, &small);
    EXPECT_EQ(small.right - small.left, window.right - window.left);
    EXPECT_EQ(small.bottom - small.top, window.bottom - window.top);

    HWND sizeGrip = m_dialog->GetSizeGrip();
    ShowWindow(dialog, SW_MAXIMIZE);
    EXPECT_TRUE(IsWindowMaximized(dialog));
    // The grip is hidden while maximised and shown again on restore.
    EXPECT_FALSE(IsWindowVisible(sizeGrip));
    ShowWindow(dialog, SW_RESTORE);
    EXPECT_FALSE(IsWindowMaximized(dialog));
    EXPECT_TRUE(IsWindowVisible(sizeGrip));
    ULTest::PressDialogButton(dialog, IDCANCEL);
  });
}

TEST_F(VerifyBufferDialogTest, FullScreenKeepsTheMenuAsideAndGivesItBack) {
  HMENU menu = CreateMenu();
  AppendMenuA(menu, MF_STRING, 1, "File");
  ASSERT_TRUE(SetMenu(m_main, menu));
  CMenuHolder holder;
  // Full screen takes the menu into the holder, removes the caption and maximises the window.
  // Leaving gives all three back.
  EnterFullScreen(holder, m_main);
  EXPECT_EQ(holder.menu, menu);
  EXPECT_EQ(GetMenu(m_main), nullptr);
  EXPECT_EQ(GetWindowLongPtrA(m_main, GWL_STYLE) & WS_CAPTION, 0);
  EXPECT_TRUE(IsWindowMaximized(m_main));
  LeaveFullScreen(holder, m_main);
  EXPECT_EQ(holder.menu, nullptr);
  EXPECT_EQ(GetMenu(m_main), menu);
  EXPECT_EQ(GetWindowLongPtrA(m_main, GWL_STYLE) & WS_CAPTION, WS_CAPTION);
  EXPECT_FALSE(IsWindowMaximized(m_main));
  SetMenu(m_main, nullptr);
  DestroyMenu(menu);

  ULTest::CTestWindow view("view", {0, 0, 50, 50}, nullptr, WS_OVERLAPPEDWINDOW);
  SetWindowLongPtrA(view, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
  // The maximise box is removed first, so that adding it back can be seen.
  SetWindowLongPtrA(m_main, GWL_STYLE, GetWindowLongPtrA(m_main, GWL_STYLE) & ~WS_MAXIMIZEBOX);
  PrepareFrameStyles(m_main, view);
  EXPECT_EQ(GetWindowLongPtrA(m_main, GWL_STYLE) & WS_MAXIMIZEBOX, WS_MAXIMIZEBOX);
  EXPECT_EQ(GetWindowLongPtrA(view, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
}

}  // namespace
