// The popup edit driven from a timer while its modal run waits: keys, clicks elsewhere,
// deactivation, growth with the text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui_harness.h"
#include "ul/gdiplus_win.h"
#include "ul/popup_edit_win.h"
#include "ul/text_writer_win.h"
#include "ul/window_functions_win.h"
#include "ul/window_win.h"

namespace {

// Steps run one a tick from a thread timer; a step answers true to go on to the next. When
// the time is up the script ends a run that is still open by destroying the edit, so that a
// fault never hangs the test, and says so.
class CTimerScript {
 public:
  // Registers itself in s_current, since a timer procedure gets no pointer to its owner. It then
  // starts a 10 ms thread timer with no window. The ticks reach OnTimer through whatever loop
  // dispatches this thread's messages, here the modal run inside Popup. Only one script can be
  // live at a time.
  explicit CTimerScript(std::vector<std::function<bool()>> steps) : m_steps(std::move(steps)) {
    s_current = this;
    m_timer = SetTimer(nullptr, 0, 10, OnTimer);
  }
  // Killing the timer and clearing s_current keeps a tick that is already queued from reaching a
  // destroyed script.
  ~CTimerScript() {
    KillTimer(nullptr, m_timer);
    s_current = nullptr;
  }
  bool Finished() const { return m_next >= m_steps.size(); }
  bool TimedOut() const { return m_timedOut; }

 private:
  // Each tick runs at most one step. After 200 ticks, nominally two seconds, it destroys the edit
  // if one exists and marks the timeout. From then on every tick returns early.
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    CTimerScript* self = s_current;
    if (!self) return;
    if (++self->m_ticks > 200) {
      if (HWND edit = Edit().GetEditWindow()) {
        self->m_timedOut = true;
        DestroyWindow(edit);
      }
      return;
    }
    // A step that answers false is called again on the next tick, so a step can wait for a state,
    // such as the edit's window existing.
    if (!self->Finished() && self->m_steps[self->m_next]()) ++self->m_next;
  }

 public:
  // The reference form of dynamic_cast throws std::bad_cast if the instance is not a CPopupEdit,
  // so a wrong singleton fails the test loudly.
  static UL::CPopupEdit& Edit() {
    return dynamic_cast<UL::CPopupEdit&>(UL::IPopupEdit::GetInstance());
  }

 private:
  static inline CTimerScript* s_current = nullptr;
  std::vector<std::function<bool()>> m_steps;
  size_t m_next = 0;
  int m_ticks = 0;
  bool m_timedOut = false;
  UINT_PTR m_timer = 0;
};

// This may be null when no edit is open, which is why Post checks it before posting.
HWND EditWindow() { return CTimerScript::Edit().GetEditWindow(); }

// The step answers false, and so is tried again on the next tick, until the edit's window exists
// and the post succeeds.
std::function<bool()> Post(UINT message, WPARAM wParam, LPARAM lParam = 1) {
  return [=] { return EditWindow() && PostMessageA(EditWindow(), message, wParam, lParam); };
}
// All the characters are posted in one tick, and the step always answers true. The cast through
// unsigned char keeps a byte above 127 from sign-extending into the WPARAM.
std::function<bool()> Type(const std::string& text) {
  return [=] {
    for (char c : text) PostMessageA(EditWindow(), WM_CHAR, static_cast<unsigned char>(c), 1);
    return true;
  };
}

// A press of the mouse at a screen point through the system's input queue.
bool Click(POINT at, bool right) {
  // Three inputs are sent: an absolute move, then the button down and up. Absolute coordinates run
  // from 0 to 65535 across the primary screen, so on a 1920-pixel-wide screen x = 960 becomes 960
  // * 65535 / 1919 = 32784. The answer is true only if all three events were inserted.
  INPUT input[3] = {};
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  input[0].type = INPUT_MOUSE;
  input[0].mi.dx = at.x * 65535 / (w - 1);
  input[0].mi.dy = at.y * 65535 / (h - 1);
  input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  input[1].type = input[2].type = INPUT_MOUSE;
  input[1].mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  input[2].mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  return SendInput(3, input, sizeof(INPUT)) == 3;
}

class PopupEditTest : public ::testing::Test {
 protected:
  PopupEditTest() {
    // The owner reflects the edit's notifications back to it, as the panel windows do.
    owner.onMessage = [](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
      // Only WM_COMMAND is reflected; every other message answers false.
      return message == WM_COMMAND && UL::ReflectNotification(message, wParam, lParam, result);
    };
    // Activation is settled and pumped here so that a late activation message cannot reach an open
    // edit, which would cancel it, as AnotherActiveWindowCancels shows.
    SetForegroundWindow(owner);
    SetActiveWindow(owner);
    ULTest::PumpPending();
  }

  bool Run(std::vector<std::function<bool()>> steps, std::string& out,
           const std::string& in = "start", const UL::ATextWriter* writer = nullptr,
           bool password = false) {
    // The script is built before Popup so that its timer ticks inside the modal run. Popup returns
    // only when the edit ends, and the script's destructor then stops the timer. The rectangle is
    // 100 by 20 at (150, 150), the sizes that GrowsWithItsTextAndShrinksBack checks.
    CTimerScript script(std::move(steps));
    const bool confirmed = UL::IPopupEdit::GetInstance().Popup(
        GT::CRect(150, 150, 250, 170), in, out, 0, -1, writer, false, owner, password);
    // Together these catch a run that ended before its last step and a run that only the timeout
    // ended.
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(script.TimedOut());
    return confirmed;
  }

  // Declared first, so it is built before the windows and torn down after them.
  UL::CGdiplusScope gdiplus;
  ULTest::CTestWindow owner{"owner", {100, 100, 500, 400}};
  // other lies to the right of owner, so its centre is outside both the owner and the edit.
  ULTest::CTestWindow other{"other", {600, 100, 900, 400}};
};

TEST_F(PopupEditTest, KeysEndTheEdit) {
  std::string out = "unchanged";
  // Enter confirms, and Popup answers true.
  EXPECT_TRUE(Run({Type("abc"), Post(WM_KEYDOWN, VK_RETURN)}, out));
  EXPECT_EQ(out, "abc");  // the whole text was selected, so typing replaced it

  out = "unchanged";
  // Escape cancels: Popup answers false, and out keeps its earlier value.
  EXPECT_FALSE(Run({Type("abc"), Post(WM_KEYDOWN, VK_ESCAPE)}, out));
  EXPECT_EQ(out, "unchanged");

  // Alt combinations do nothing while the edit is open.
  out = "unchanged";
  bool stillOpen = false;
  // Posted messages are handled before the next WM_TIMER, which the system makes only when the
  // queue is otherwise empty, so the following step sees the state after the Alt key.
  EXPECT_TRUE(Run({Post(WM_SYSKEYDOWN, VK_F4, 0x20000001),
                   [&] {
                     stillOpen = IsWindow(EditWindow()) && IsWindowVisible(EditWindow());
                     return true;
                   },
                   Post(WM_KEYDOWN, VK_RETURN)},
                  out, "kept"));
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(out, "kept");
}

TEST_F(PopupEditTest, OpensOverADisabledOwnerWithTheTextSelected) {
  // The 99s remain if EM_GETSEL never writes them.
  DWORD start = 99, end = 99;
  bool ownerDisabled = false, hooked = false, password = false;
  std::string out;
  const std::string in = "selected";
  EXPECT_TRUE(Run({[&] {
                     SendMessageA(EditWindow(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                  reinterpret_cast<LPARAM>(&end));
                     // The disabled owner and the set mouse hook are looked at during the run; the
                     // checks after Run show both are undone once it ends.
                     ownerDisabled = !IsWindowEnabled(owner);
                     hooked = UL::CMouseHookRegistry::GetInstance().IsHooked();
                     password = (GetWindowLongA(EditWindow(), GWL_STYLE) & ES_PASSWORD) != 0;
                     return true;
                   },
                   Post(WM_KEYDOWN, VK_RETURN)},
                  out, in, nullptr, true));
  // The whole input, 0 to 8 for "selected", is selected on opening.
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, in.size());
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(hooked);
  EXPECT_TRUE(password);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_FALSE(UL::CMouseHookRegistry::GetInstance().IsHooked());
}

TEST_F(PopupEditTest, ClicksElsewhereEndTheEditAndAreSwallowed) {
  RECT r;
  GetWindowRect(other, &r);
  const POINT inOther = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  struct Case {
    bool right, confirmed;
  };
  // A left click outside confirms the typed "x". A right click outside cancels and leaves out as
  // it was.
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    other.messages.clear();
    std::string out = "unchanged";
    EXPECT_EQ(Run({Type("x"), [&] { return Click(inOther, c.right); }}, out), c.confirmed)
        << c.right;
    EXPECT_EQ(out, c.confirmed ? "x" : "unchanged");
    // Pumping lets any click that reached other arrive before counting, so a count of zero shows
    // the click was kept from it.
    ULTest::PumpPending();
    EXPECT_EQ(other.Count(WM_LBUTTONDOWN) + other.Count(WM_RBUTTONDOWN), 0);
  }

  // A click into the edit itself moves the caret and the edit stays open.
  bool stillOpen = false;
  std::string out;
  EXPECT_TRUE(Run({[&] {
                     RECT e;
                     GetWindowRect(EditWindow(), &e);
                     // Three pixels in from the edit's left edge, at mid height, lies inside the
                     // edit.
                     return Click({e.left + 3, (e.top + e.bottom) / 2}, false);
                   },
                   [&] {
                     stillOpen = IsWindowVisible(EditWindow());
                     return true;
                   },
                   Post(WM_KEYDOWN, VK_RETURN)},
                  out, "text"));
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(out, "text");
}

TEST_F(PopupEditTest, AnotherActiveWindowCancels) {
  std::string out = "unchanged";
  EXPECT_FALSE(Run({Type("abc"),
                    [&] {
                      // Activating a window other than the edit ends the run as a cancel.
                      SetActiveWindow(other);
                      return true;
                    }},
                   out));
  EXPECT_EQ(out, "unchanged");
}

TEST_F(PopupEditTest, GrowsWithItsTextAndShrinksBack) {
  UL::CTextWriter writer;
  ASSERT_TRUE(
      writer.Create("Arial", 14, GT::CColor(0, 0, 0), GT::CColor(0, 0, 0, 0), false, 0, 1, true));
  RECT opened = {}, grown = {}, emptied = {};
  int expectedWidth = 0;
  // Forty W's measure more than the 100-pixel opening width, as EXPECT_GT confirms, so the edit
  // must grow.
  const std::string wide(40, 'W');
  std::string out;
  EXPECT_TRUE(Run(
      {[&] { return GetWindowRect(EditWindow(), &opened) != FALSE; }, Type(wide),
       [&] {
         GetWindowRect(EditWindow(), &grown);
         HDC dc = GetDC(EditWindow());
         // The text is measured with the writer's font, and the old font is put back before the DC
         // is released.
         HGDIOBJ old = SelectObject(dc, writer.GetFont());
         SIZE extent = {};
         GetTextExtentPoint32A(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
         SelectObject(dc, old);
         ReleaseDC(EditWindow(), dc);
         const auto margins = static_cast<DWORD>(SendMessageA(EditWindow(), EM_GETMARGINS, 0, 0));
         // The low word of EM_GETMARGINS is the left margin and the high word the right. With
         // margins of 2 and 2 and an extent of 320, the expected width is 2 + 320 + 2 + 4 = 328.
         expectedWidth = LOWORD(margins) + extent.cx + HIWORD(margins) + 4;
         return true;
       },
       Post(EM_SETSEL, 0, -1), Post(WM_CHAR, VK_BACK),
       [&] { return GetWindowRect(EditWindow(), &emptied) != FALSE; }, Post(WM_KEYDOWN, VK_RETURN)},
      out, "a", &writer));
  // Growth keeps the left edge at 150 and adds only width. Once the text is emptied, the width
  // falls back to the opening 100, not below it.
  EXPECT_EQ(opened.left, 150);
  EXPECT_EQ(opened.top, 150);
  EXPECT_EQ(opened.right - opened.left, 100);
  EXPECT_GE(opened.bottom - opened.top, 20);
  EXPECT_EQ(grown.left, 150);
  EXPECT_EQ(grown.right - grown.left, expectedWidth);
  EXPECT_GT(expectedWidth, 100);
  EXPECT_EQ(emptied.left, 150);
  EXPECT_EQ(emptied.right - emptied.left, 100);
  // Selecting everything and pressing backspace left an empty text, which Enter confirmed.
  EXPECT_EQ(out, "");
}

TEST_F(PopupEditTest, AnOwnerClosedMeanwhileCancels) {
  // The edit goes with its owner; the run must end rather than wait for keys forever.
  auto closing = std::make_unique<ULTest::CTestWindow>("closing", RECT{100, 450, 300, 550});
  std::string out = "unchanged";
  // Popup is called directly rather than through Run, because the owner here is a window the test
  // destroys during the run.
  CTimerScript script({Type("abc"), [&] {
                         DestroyWindow(*closing);
                         return true;
                       }});
  // Destroying the owner during the run makes Popup answer false, leave out alone and remove its
  // mouse hook.
  EXPECT_FALSE(UL::IPopupEdit::GetInstance().Popup(GT::CRect(120, 470, 200, 490), "in", out, 0, -1,
                                                   nullptr, true, *closing, false));
  EXPECT_FALSE(script.TimedOut());
  EXPECT_EQ(out, "unchanged");
  EXPECT_FALSE(UL::CMouseHookRegistry::GetInstance().IsHooked());
}

TEST_F(PopupEditTest, AWindowClosingOverTheEditCancelsItAndNoOtherDoes) {
  // A child of the owner, as a panel's window sits in its host's.
  ULTest::CTestWindow panel("panel", {10, 10, 60, 60}, owner, WS_CHILD | WS_VISIBLE);
  std::string out = "unchanged";
  bool runningAfterOther = false;
  // EndOver with a window that is not under the edit leaves the edit running. With panel, a child
  // of the owner, it cancels the run.
  EXPECT_FALSE(Run({Type("abc"),
                    [&] {
                      UL::IPopupEdit::GetInstance().EndOver(other);
                      runningAfterOther = CTimerScript::Edit().IsRunning();
                      UL::IPopupEdit::GetInstance().EndOver(panel);
                      return true;
                    }},
                   out));
  EXPECT_TRUE(runningAfterOther);
  EXPECT_EQ(out, "unchanged");
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(PopupEditTest, AnEditThatCannotBeMadeAnswersAtOnce) {
  std::string out = "unchanged";
  // A window handle that names no window: the edit cannot be made over it.
  const auto missing = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0));
  // The missing owner makes Popup answer false without a modal run, so no script is needed. It
  // leaves no hook and no disabled owner behind.
  EXPECT_FALSE(UL::IPopupEdit::GetInstance().Popup(GT::CRect(0, 0, 50, 20), "in", out, 0, -1,
                                                   nullptr, true, missing, false));
  EXPECT_EQ(out, "unchanged");
  EXPECT_FALSE(UL::CMouseHookRegistry::GetInstance().IsHooked());
  EXPECT_TRUE(IsWindowEnabled(owner));
}

}  // namespace
