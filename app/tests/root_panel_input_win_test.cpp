// A small script's panel in its window under wine, driven by synthesised pointer input through
// the window system (hit testing, capture and the window's leave reports as for a real mouse):
// a knob, a knob over level steps, a fader, a bar slider and a scroll dragged past each edge of
// the window, and a hover look that ends when the pointer leaves the window.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/editor_link.h"
#include "app/root_panel.h"
#include "gui_harness.h"
#include "image_files.h"
#include "qel/view/bar_slider_control.h"
#include "qel/view/button_control.h"
#include "qel/view/knob.h"
#include "qel/view/scroll_control.h"
#include "qel/view/slider.h"
#include "toolkit/version_info.h"
#include "ul/gdiplus_win.h"
#include "view_fixture.h"

namespace {

const char kScript[] = R"(<script>
  <structType>
    <type>settings</type><name>vs</name>
    <value><type>int1x7</type><name>level</name><range>0,127</range><default>64</default></value>
    <value><type>int8x4</type><name>fine</name><range>0,1065353216</range><default>1056964608</default></value>
    <value><type>int1x7</type><name>small</name><range>0,10</range><default>5</default></value>
    <value><type>int1x7</type><name>bar</name><range>0,127</range><default>64</default></value>
    <value><type>int1x7</type><name>first</name><range>0,127</range><default>0</default></value>
    <value><type>int1x7</type><name>last</name><range>0,127</range><default>9</default></value>
    <value><type>int1x7</type><name>low</name><range>0,127</range><default>0</default></value>
    <value><type>int1x7</type><name>high</name><range>0,127</range><default>99</default></value>
    <value><type>int1x7</type><name>scrolled</name><range>0,1</range><default>0</default></value>
    <value><type>int1x7</type><name>lit</name><range>0,1</range><default>0</default></value>
    <value><type>int2x7</type><name>zoom</name><range>1,400</range><default>100</default></value>
  </structType>
  <structType><type>machine</type><name>m</name><address>00</address><struct><type>settings</type></struct></structType>
  <struct><type>machine</type></struct>
  <bitmap><name>dial</name><stateCount>4</stateCount></bitmap>
  <bitmap><name>thumb</name></bitmap>
  <panelType>
    <type>mainType</type><name>main</name><size>300,200</size>
    <zoomValueRef>m.vs.zoom</zoomValueRef><backColor>40,44,52</backColor>
    <control><type>knob</type><name>knob</name><position>20,80</position>
      <valueRef>m.vs.level</valueRef><bitmapRef>dial</bitmapRef></control>
    <control><type>knob</type><name>fine</name><position>60,80</position>
      <valueRef>m.vs.fine</valueRef><bitmapRef>dial</bitmapRef><levelSteps>300</levelSteps></control>
    <control><type>slider</type><name>fader</name><position>110,40</position><size>20,120</size>
      <valueRef>m.vs.small</valueRef><bitmapRef>thumb</bitmapRef></control>
    <control><type>barSlider</type><name>bar</name><position>150,40</position><size>20,120</size>
      <valueRef>m.vs.bar</valueRef><barColor>240,176,72</barColor></control>
    <control><type>scroll</type><name>scroll</name><position>190,20</position><size>16,160</size>
      <currentRangeLowerValueRef>m.vs.first</currentRangeLowerValueRef>
      <currentRangeUpperValueRef>m.vs.last</currentRangeUpperValueRef>
      <scrollRangeLowerValueRef>m.vs.low</scrollRangeLowerValueRef>
      <scrollRangeUpperValueRef>m.vs.high</scrollRangeUpperValueRef>
      <operatedValueRef>m.vs.scrolled</operatedValueRef><knobColor>200,204,210</knobColor></control>
    <control><type>latchButton</type><name>hover</name><position>240,20</position>
      <valueRef>m.vs.lit</valueRef><bitmapRef>dial</bitmapRef><feedback>1</feedback></control>
  </panelType>
  <panel><type>mainType</type></panel>
</script>)";

// Four 20 by 20 states, top to bottom, and the fader's 8 by 12 handle.
constexpr uint32_t kStates[] = {0x303030, 0x606060, 0x909090, 0xC0C0C0};
constexpr uint32_t kThumb = 0xE0E0E0;

ULTest::CRgba Rgba(uint32_t c) {
  return {uint8_t(c >> 16), uint8_t((c >> 8) & 0xFF), uint8_t(c & 0xFF), 255};
}

// Synthesised pointer input at a point of the window's client area (a move, then the buttons'
// changes), as a user's mouse gives it; returns once this thread's input is handled.
bool Pointer(HWND window, POINT point, DWORD buttons = 0) {
  ClientToScreen(window, &point);
  const int32_t left = GetSystemMetrics(SM_XVIRTUALSCREEN),
                top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int32_t width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int32_t height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  // In 65536ths of the virtual desk, to the middle of the pixel whichever way the system rounds.
  const auto normal = [](int64_t pixel, int64_t size) {
    return static_cast<LONG>((2 * pixel + 1) * 65536 / (2 * size));
  };
  INPUT inputs[2] = {};
  UINT count = 0;
  for (const DWORD flags : {DWORD{MOUSEEVENTF_MOVE}, buttons}) {
    if (!flags) continue;
    INPUT& input = inputs[count++];
    input.type = INPUT_MOUSE;
    input.mi.dx = normal(point.x - left, width);
    input.mi.dy = normal(point.y - top, height);
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  }
  if (SendInput(count, inputs, sizeof inputs[0]) != count) return false;
  return ULTest::PumpUntil([] {
    ULTest::PumpPending();
    return !HIWORD(GetQueueStatus(QS_INPUT));
  });
}

// Every write the buffer object is given, by value.
class CWrites : public IQelBufferHandler {
 public:
  bool OnAfterSet(const std::vector<CQelBuffer*>& values, bool final) override {
    for (CQelBuffer* value : values) m_log.push_back({value->GetName(), final});
    return false;
  }
  struct Write {
    std::string name;
    bool final;
  };
  std::vector<Write> m_log;
};

class CNoLink : public IEditorLink {
 public:
  void ResizeHostWindow(const GT::CSize&) override {}
  void OnRootPanelDeleted(CRootPanel&) override {}
};

class RootPanelInputTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    QelSetViewPlatform(&QelGetWindowLibraryPlatform());
    CQelControlFactory::SetInstance(nullptr);
    InstallRootPanelMaker(true);
    const std::string folder = std::string(VELTRA_TEST_TMP_DIR) + "/root_panel_input";
    CreateDirectoryA(folder.c_str(), nullptr);
    CQelEnvironment::GetInstance().scriptFolder = folder;
    std::vector<ULTest::CRgba> dial;
    for (uint32_t c : kStates) dial.insert(dial.end(), 400, Rgba(c));
    ASSERT_TRUE(ULTest::WriteBmp24(folder + "/dial.bmp", 20, 80, dial));
    ASSERT_TRUE(ULTest::WriteBmp24(folder + "/thumb.bmp", 8, 12,
                                   std::vector<ULTest::CRgba>(96, Rgba(kThumb))));
    GT::CApplication::GetInstance().mainWindow = m_host.Get();
    SetForegroundWindow(m_host);
    SetActiveWindow(m_host);
    ULTest::PumpUntil([&] { return GetActiveWindow() == m_host.Get(); });
    ASSERT_TRUE(Load(kScript)) << TakeMonitor();
    m_instance = Open();
    ASSERT_NE(m_instance, nullptr) << TakeMonitor();
    m_main = dynamic_cast<CRootPanel*>(Views(m_instance).FindRootPanel("main"));
    ASSERT_NE(m_main, nullptr);
    m_instance->bufferObject->m_handlers.AddHandler(&m_writes);
  }
  void TearDown() override {
    if (m_instance) m_instance->bufferObject->m_handlers.RemoveHandler(&m_writes);
    ViewTest::TearDown();
    InstallRootPanelMaker(false);
    GT::CApplication::GetInstance().mainWindow = nullptr;
  }
  // Opens "main" at the zoom in the host window, as the editor does.
  HWND OpenMain(int32_t zoom) {
    Value(m_instance, "m.vs.zoom")->SetNumber(zoom);
    m_main->SetHostWindow(m_host.Get());
    m_main->SetEditorLink(&m_link);
    m_main->RequestOpen();
    m_main->OnActivate(true);
    HWND window = reinterpret_cast<HWND>(m_main->GetWindowHandle());
    if (window) UpdateWindow(window);
    return window;
  }
  void CloseMain() {
    m_main->OnActivate(false);
    m_main->RequestClose();
    m_main->SetEditorLink(nullptr);
    m_main->SetHostWindow(nullptr);
  }
  template <typename T>
  T& Control(const char* name) {
    return dynamic_cast<T&>(*m_main->FindControl(std::string("main.") + name));
  }
  POINT Window(const GT::CPoint& view) {
    const GT::CPoint p = m_main->ViewToScreenPoint(view);
    return POINT{p.x, p.y};
  }

  UL::CGdiplusScope m_gdiplus;
  // Larger than the panel at 200 %: past its right and bottom edges lies the host's client area.
  ULTest::CTestWindow m_host{"host", {40, 40, 840, 640}};
  CNoLink m_link;
  CWrites m_writes;
  CQelSystemObject* m_instance = nullptr;
  CRootPanel* m_main = nullptr;
};

// Each control pressed where a user takes hold of it, carried halfway to an edge of the panel's
// window, to its last pixel and 30 pixels past it, rested there over a tick and let go out
// there, at 100 % and 200 %. Crossing the edge makes the window report the leave, and the held
// pointer's moves keep coming. At every point the control stands where the pointer's place puts
// it: past the end of its travel at that end, sideways where its longer track puts it. The leave
// moves nothing and writes nothing; the release outside writes the gesture's one final edit.
TEST_F(RootPanelInputTest, ADragPastAnEdgeOfTheWindowStaysWhereThePointerIs) {
  struct Dragged {
    const char* name;
    int32_t top, bottom;  // where the pointer past that edge puts it; -1: within the travel
  };
  const Dragged kDragged[] = {
      {"knob", 127, 0}, {"fine", -1, -1}, {"fader", 10, 0}, {"bar", 127, 0}, {"scroll", 0, 90}};
  enum Edge { kTop, kBottom, kLeft, kRight };
  const char* const kEdgeNames[] = {"top", "bottom", "left", "right"};
  constexpr LONG kOut = 30;
  for (const int32_t zoom : {100, 200}) {
    SCOPED_TRACE(zoom);
    HWND window = OpenMain(zoom);
    ASSERT_NE(window, nullptr);
    ULTest::CMessageWatch watch(window);
    ASSERT_TRUE(watch.IsOn());
    RECT client;
    GetClientRect(window, &client);
    for (const Dragged& dragged : kDragged)
      for (const Edge edge : {kTop, kBottom, kLeft, kRight}) {
        SCOPED_TRACE(std::string(dragged.name) + " past the " + kEdgeNames[edge]);
        CQelControl& control = Control<CQelControl>(dragged.name);
        auto* scroll = dynamic_cast<CQelScrollControl*>(&control);
        // Where the gesture stands, and where it would stand for a point of the window.
        const auto place = [&] {
          return scroll ? scroll->GetIndexOf(CQelScrollControl::kLower)
                        : dynamic_cast<CQelSingleDragControl&>(control).GetIndex();
        };
        const auto placeAt = [&](POINT at) {
          const GT::CPoint view = m_main->ScreenToViewPoint(GT::CPoint(at.x, at.y));
          if (auto* knob = dynamic_cast<CQelKnobControl*>(&control))
            return knob->IndexFromDragPoint(view);
          if (auto* fader = dynamic_cast<CQelSliderControl*>(&control))
            return fader->IndexFromPoint(view);
          if (auto* bar = dynamic_cast<CQelBarSliderControl*>(&control))
            return bar->IndexFromPoint(view, false);
          return scroll->IndexFromPoint(view);
        };
        // A fader's handle and a scroll's knob are taken in their middle, the others anywhere.
        GT::CRect grip = control.GetRect();
        if (auto* fader = dynamic_cast<CQelSliderControl*>(&control)) {
          const GT::CPoint p = fader->GetKnobPosition();
          grip = GT::CRect(p.x, p.y, p.x + 8, p.y + 12);
        }
        if (scroll) grip = scroll->GetKnobRect();
        const POINT press =
            Window(GT::CPoint((grip.left + grip.right) / 2, (grip.top + grip.bottom) / 2));
        const POINT inside = edge == kTop      ? POINT{press.x, 0}
                             : edge == kBottom ? POINT{press.x, client.bottom - 1}
                             : edge == kLeft   ? POINT{0, press.y}
                                               : POINT{client.right - 1, press.y};
        const POINT outside = edge == kTop      ? POINT{press.x, -kOut}
                              : edge == kBottom ? POINT{press.x, client.bottom + kOut}
                              : edge == kLeft   ? POINT{-kOut, press.y}
                                                : POINT{client.right + kOut, press.y};
        m_writes.m_log.clear();
        ASSERT_TRUE(Pointer(window, press, MOUSEEVENTF_LEFTDOWN));
        ASSERT_TRUE(control.HasCapture());
        for (const POINT at : {POINT{(press.x + inside.x) / 2, (press.y + inside.y) / 2}, inside}) {
          ASSERT_TRUE(Pointer(window, at));
          EXPECT_EQ(place(), placeAt(at)) << at.x << "," << at.y;
        }
        // Where the gesture stood, and how many writes it had made, at each leave.
        std::vector<std::pair<int32_t, size_t>> atLeaves;
        ULTest::CMessageWatch::onLeave = [&] {
          atLeaves.push_back({place(), m_writes.m_log.size()});
        };
        ASSERT_TRUE(Pointer(window, outside));
        ASSERT_TRUE(ULTest::PumpUntil([&] { return !atLeaves.empty(); }))
            << "the window reported no leave";
        // Resting outside over a tick of the panel.
        const int ticks = watch.Ticks();
        ASSERT_TRUE(ULTest::PumpUntil([&] { return watch.Ticks() > ticks; }));
        const int32_t rest = place();
        EXPECT_EQ(rest, placeAt(outside));
        if (edge == kTop && dragged.top >= 0) {
          EXPECT_EQ(rest, dragged.top);
        }
        if (edge == kBottom && dragged.bottom >= 0) {
          EXPECT_EQ(rest, dragged.bottom);
        }
        EXPECT_EQ(atLeaves.back().first, rest) << "the leave moved the control";
        EXPECT_EQ(atLeaves.back().second, m_writes.m_log.size()) << "the leave wrote";
        ULTest::CMessageWatch::onLeave = nullptr;
        const size_t before = m_writes.m_log.size();
        ASSERT_TRUE(Pointer(window, outside, MOUSEEVENTF_LEFTUP));
        EXPECT_FALSE(control.HasCapture());
        EXPECT_EQ(place(), rest);
        int finals = 0;
        for (const CWrites::Write& w : m_writes.m_log) finals += w.final;
        EXPECT_EQ(finals, 1);
        ASSERT_GT(m_writes.m_log.size(), before);
        EXPECT_TRUE(m_writes.m_log.back().final);
        EXPECT_EQ(m_writes.m_log.back().name, scroll ? "scrolled" : control.GetValue(0)->GetName());
      }
    CloseMain();
  }
}

// The leave's own use: the pointer over a button with a hover look lights it; taken out of the
// window without a button held, only the window's leave report can put the look out.
TEST_F(RootPanelInputTest, AHoverLookEndsWhenThePointerLeavesTheWindow) {
  for (const int32_t zoom : {100, 200}) {
    SCOPED_TRACE(zoom);
    HWND window = OpenMain(zoom);
    ASSERT_NE(window, nullptr);
    auto& hover = Control<CQelButtonControl>("hover");
    const GT::CRect& r = hover.GetRect();
    ASSERT_TRUE(Pointer(window, Window(GT::CPoint(r.left + 5, r.top + 5))));
    EXPECT_TRUE(ULTest::PumpUntil([&] { return hover.GetBitmapState() == 1; }));
    ASSERT_TRUE(Pointer(window, POINT{-40, 20}));
    EXPECT_TRUE(ULTest::PumpUntil([&] { return hover.GetBitmapState() == 0; }))
        << "the look stayed lit";
    CloseMain();
  }
}

}  // namespace
