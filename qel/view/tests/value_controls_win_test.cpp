// A latch button and a display drawn through the window library into a bitmap and read back,
// and the popup editor's real edit box driven from a timer while its modal run waits.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui_harness.h"
#include "image_files.h"
#include "qel/view/button_control.h"
#include "qel/view/pop_control.h"
#include "ul/draw_info_win.h"
#include "ul/gdiplus_win.h"
#include "ul/popup_edit_win.h"
#include "ul/window_functions_win.h"
#include "value_fixture.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
// The latch's five states, top to bottom in its picture.
constexpr uint32_t kStateColours[] = {0xC00000, 0x00C000, 0x0000C0, 0xC0C000, 0xC000C0};
constexpr uint32_t kButtonUp = 0x00C0C0, kButtonDown = 0x808080;

ULTest::CRgba Rgba(uint32_t c) {
  return {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c),
          255};
}

// A strip of states, each a block of one colour.
bool WriteStates(const std::string& path, int width, int height,
                 const std::vector<uint32_t>& colours) {
  std::vector<ULTest::CRgba> pixels;
  for (uint32_t c : colours)
    pixels.insert(pixels.end(), static_cast<size_t>(width * height), Rgba(c));
  return ULTest::WriteBmp24(path, width, height * static_cast<int>(colours.size()), pixels);
}

uint32_t g_now = 1000;
uint32_t Now() { return g_now; }

bool IsInk(uint32_t c) { return (c >> 16) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60; }

// Black text on white, and black text alone.
const char kLabelWriter[] =
    "<textWriter><name>label</name><fontFaceName>Arial</fontFaceName><fontHeight>14</fontHeight>"
    "<fontColor>0,0,0</fontColor><backColor>255,255,255</backColor></textWriter>"
    "<textWriter><name>ink</name><fontFaceName>Arial</fontFaceName><fontHeight>14</fontHeight>"
    "<fontColor>0,0,0</fontColor><alignH>center</alignH></textWriter>";

class ValueControlsDrawTest : public ValueControlTest {
 protected:
  void SetUp() override {
    ValueControlTest::SetUp();
    QelSetViewPlatform(&QelGetWindowLibraryPlatform());
    const std::string folder = std::string(VELTRA_TEST_TMP_DIR) + "/value_controls_draw";
    CreateDirectoryA(folder.c_str(), nullptr);
    CQelEnvironment::GetInstance().scriptFolder = folder;
    ASSERT_TRUE(
        WriteStates(folder + "/b5.bmp", 40, 20,
                    std::vector<uint32_t>(std::begin(kStateColours), std::end(kStateColours))));
    ASSERT_TRUE(WriteStates(folder + "/b2.bmp", 10, 10, {kButtonUp, kButtonDown}));
  }
  // Draws the panel's controls onto white.
  ULTest::CDibSurface& Paint(CQelControl& control) {
    m_surface = std::make_unique<ULTest::CDibSurface>(200, 100, kWhite);
    {
      UL::CDrawInfo info(m_surface->GetDC());
      control.Draw(info);
      if (info.GetGraphics()) info.GetGraphics()->Flush(Gdiplus::FlushIntentionSync);
    }
    GdiFlush();
    return *m_surface;
  }
  int CountInk(const GT::CRect& r) {
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) ink += IsInk(m_surface->At(x, y)) ? 1 : 0;
    return ink;
  }

  UL::CGdiplusScope m_gdiplus;
  std::unique_ptr<ULTest::CDibSurface> m_surface;
};

TEST_F(ValueControlsDrawTest, LatchButtonShowsItsStateAndLabel) {
  CQelRootPanel* main = Build(
      "<control><type>latchButton</type><name>l</name><position>10,10</position>"
      "<valueRef>vm.vs.sel</valueRef><bitmapRef>b5</bitmapRef><textWriterRef>ink</"
      "textWriterRef><label>I</label><flatLabel>1</flatLabel><enableCondition>vm.vs.en</"
      "enableCondition></control>",
      kLabelWriter);
  ASSERT_NE(main, nullptr) << TakeMonitor();
  auto* latch = Find<CQelLatchButton>(main, "l");
  ASSERT_EQ(latch->GetRect(), GT::CRect(10, 10, 50, 30));
  struct Case {
    const char* what;
    std::function<void()> act;
    uint32_t colour;
  };
  const Case cases[] = {
      {"off", [] {}, kStateColours[0]},
      {"off pressed", [&] { main->OnMouse(Mouse(UL::CMouseEvent::kDown, 12, 12)); },
       kStateColours[1]},
      {"on", [&] { main->OnMouse(Mouse(UL::CMouseEvent::kUp, 12, 12)); }, kStateColours[2]},
      {"disabled", [&] { SetNumber("en", 0); }, kStateColours[4]},
  };
  for (const Case& c : cases) {
    c.act();
    ULTest::CDibSurface& s = Paint(*latch);
    EXPECT_EQ(s.At(11, 11), c.colour) << c.what;
    EXPECT_EQ(s.At(48, 28), c.colour) << c.what;
    EXPECT_EQ(s.At(51, 20), kWhite) << c.what;
    EXPECT_EQ(s.At(20, 31), kWhite) << c.what;
    // The label's stroke in the middle of the button.
    EXPECT_GT(CountInk(GT::CRect(25, 10, 35, 30)), 4) << c.what;
  }
}

TEST_F(ValueControlsDrawTest, DisplayShowsItsButtonAndTextAndBlanksAfterItsTimeout) {
  CQelRootPanel* main = Build(
      "<control><type>display</type><name>d</name><position>60,10</position><size>100,24</size>"
      "<valueRef>vm.vs.sel</valueRef><bitmapRef>b2</bitmapRef><textWriterRef>label</"
      "textWriterRef><stringTableRef>four</stringTableRef><timeout>100</timeout></control>",
      kLabelWriter);
  ASSERT_NE(main, nullptr) << TakeMonitor();
  auto* display = Find<CQelDisplayControl>(main, "d");
  QelSetControlClock(&Now);
  SetNumber("sel", 3);
  ULTest::CDibSurface& s = Paint(*display);
  EXPECT_EQ(s.At(61, 11), kButtonUp);
  EXPECT_EQ(s.At(69, 19), kButtonUp);
  EXPECT_EQ(s.At(61, 25), kWhite);  // below the button: the text's background
  const GT::CRect text(70, 10, 160, 34);
  EXPECT_GT(CountInk(text), 20);
  EXPECT_EQ(s.At(165, 20), kWhite);

  // Once the time-out has passed, a tick blanks the text; the button stays.
  g_now += 100;
  main->OnTick(GT::CTimerInfo());
  Paint(*display);
  EXPECT_EQ(CountInk(text), 0);
  EXPECT_EQ(m_surface->At(61, 11), kButtonUp);
  QelSetControlClock(nullptr);
}

// Steps run one per tick of a thread timer while a modal run waits; a step answers true to go
// on. When the time is up a run still open is ended by destroying the edit, so that a fault
// never hangs the test.
class CTimerScript {
 public:
  explicit CTimerScript(std::vector<std::function<bool()>> steps) : m_steps(std::move(steps)) {
    s_current = this;
    m_timer = SetTimer(nullptr, 0, 10, OnTimer);
  }
  ~CTimerScript() {
    KillTimer(nullptr, m_timer);
    s_current = nullptr;
  }
  bool Finished() const { return m_next >= m_steps.size(); }
  bool TimedOut() const { return m_timedOut; }
  static HWND EditWindow() {
    return dynamic_cast<UL::CPopupEdit&>(UL::IPopupEdit::GetInstance()).GetEditWindow();
  }

 private:
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    CTimerScript* self = s_current;
    if (!self) return;
    if (++self->m_ticks > 300) {
      if (HWND edit = EditWindow()) {
        self->m_timedOut = true;
        DestroyWindow(edit);
      }
      return;
    }
    if (!self->Finished() && self->m_steps[self->m_next]()) ++self->m_next;
  }

  static inline CTimerScript* s_current = nullptr;
  std::vector<std::function<bool()>> m_steps;
  size_t m_next = 0;
  int m_ticks = 0;
  bool m_timedOut = false;
  UINT_PTR m_timer = 0;
};

std::function<bool()> Type(const std::string& text) {
  return [=] {
    HWND edit = CTimerScript::EditWindow();
    if (!edit) return false;
    for (char c : text) PostMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
    return true;
  };
}

std::function<bool()> Key(WPARAM key) {
  return [=] {
    HWND edit = CTimerScript::EditWindow();
    return edit && PostMessageA(edit, WM_KEYDOWN, key, 1);
  };
}

class ValuePopupEditTest : public ValueControlTest {
 protected:
  void SetUp() override {
    ValueControlTest::SetUp();
    QelSetViewPlatform(&QelGetWindowLibraryPlatform());
    QelSetValuePopups(nullptr);
    // The edit opens over the active window, which reflects its notifications back to it as
    // the panel windows do.
    m_owner.onMessage = [](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
      return message == WM_COMMAND && UL::ReflectNotification(message, wParam, lParam, result);
    };
    SetForegroundWindow(m_owner);
    SetActiveWindow(m_owner);
    ULTest::PumpUntil([&] { return GetActiveWindow() == m_owner.Get(); });
  }

  UL::CGdiplusScope m_gdiplus;
  ULTest::CTestWindow m_owner{"owner", {100, 100, 500, 400}};
};

TEST_F(ValuePopupEditTest, EditOpensTheZoomedBoxAndReturnsTheTypedText) {
  CQelRootPanel* main = Build("", kLabelWriter, "<zoomValueRef>vm.vs.zoom</zoomValueRef>");
  ASSERT_NE(main, nullptr) << TakeMonitor();
  const CQelTextWriter* label = CQelResourceManager::GetInstance().textWriters.Find("label");
  struct Case {
    int32_t zoom;
    std::vector<std::function<bool()>> keys;
    bool confirmed;
    const char* result;
    RECT rect;  // the edit window as it opened
  };
  const Case cases[] = {
      {100, {Type("one"), Key(VK_RETURN)}, true, "one", {150, 150, 250, 170}},
      {200, {Type("two"), Key(VK_RETURN)}, true, "two", {150, 150, 350, 190}},
      {100, {Type("three"), Key(VK_ESCAPE)}, false, "kept", {150, 150, 250, 170}},
  };
  std::vector<LONG> fontHeights;
  for (const Case& c : cases) {
    SetNumber("zoom", c.zoom);
    RECT opened = {};
    LOGFONTA font = {};
    std::vector<std::function<bool()>> steps{[&] {
      HWND edit = CTimerScript::EditWindow();
      if (!edit || !GetWindowRect(edit, &opened)) return false;
      auto handle = reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0));
      GetObjectA(handle, sizeof font, &font);
      return true;
    }};
    steps.insert(steps.end(), c.keys.begin(), c.keys.end());
    std::string result = "kept";
    CTimerScript script(steps);
    EXPECT_EQ(CQelPopupEdit::GetInstance().Edit(*main, GT::CRect(150, 150, 250, 170), result,
                                                "start", label, false),
              c.confirmed)
        << c.zoom;
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(script.TimedOut());
    EXPECT_EQ(result, c.result) << c.zoom;
    EXPECT_EQ(opened.left, c.rect.left) << c.zoom;
    EXPECT_EQ(opened.top, c.rect.top) << c.zoom;
    EXPECT_EQ(opened.right - opened.left, c.rect.right - c.rect.left) << c.zoom;
    fontHeights.push_back(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight);
  }
  ASSERT_EQ(fontHeights.size(), 3u);
  EXPECT_GT(fontHeights[0], 0);
  EXPECT_EQ(fontHeights[1], 2 * fontHeights[0]);
}

TEST_F(ValuePopupEditTest, DisplayWritesTheTextTypedIntoItsEditBox) {
  CQelRootPanel* main = Build(
      "<control><type>display</type><name>d</name><position>60,10</position><size>100,24</size>"
      "<valueRef>vm.vs.sel</valueRef><textWriterRef>label</textWriterRef>"
      "<stringTableRef>four</stringTableRef><popup>0</popup></control>",
      kLabelWriter);
  ASSERT_NE(main, nullptr) << TakeMonitor();
  std::string start;
  CTimerScript script({[&] {
                         HWND edit = CTimerScript::EditWindow();
                         if (!edit) return false;
                         char text[64] = {};
                         GetWindowTextA(edit, text, sizeof text);
                         start = text;
                         return true;
                       },
                       Type("Two"), Key(VK_RETURN)});
  EXPECT_TRUE(main->OnMouse(Mouse(UL::CMouseEvent::kDown, 70, 20)));
  EXPECT_TRUE(script.Finished());
  EXPECT_FALSE(script.TimedOut());
  EXPECT_EQ(start, "Zero");
  EXPECT_EQ(Value("sel")->GetIndex(), 2);
  EXPECT_EQ(m_edits.Take(), std::vector<std::string>{"sel=2 final"});
}

}  // namespace
