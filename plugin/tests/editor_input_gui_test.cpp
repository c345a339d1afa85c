// The product's editor under a user's hands, under wine: instances of the installed plug-in with
// their editor in our host's editor mode, driven by synthesised pointer input through the window
// system (hit testing, activation and capture as for a real mouse). Every knob, fader and switch
// of both layouts at 100 % and 200 % answers its first press with one gesture however the value
// tip of the control moved before stands; the tip sits clear of the other controls and captions,
// grows with the zoom and wears the panel's colours; a dragged knob shows its new picture within
// a display frame of the move. A drag carried past any edge of the window stays where the
// pointer is.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/application_module_b.h"
#include "app/root_panel.h"
#include "instance/cc_assign_table.h"
#include "plugin/tests/editor_instance.h"
#include "plugin/vst2/vst2_processor.h"
#include "qel/model/monitor_out.h"
#include "qel/model/value.h"
#include "qel/view/button_control.h"
#include "qel/view/bitmap.h"
#include "qel/view/knob.h"
#include "qel/view/label_control.h"
#include "qel/view/panel.h"
#include "qel/view/slider.h"
#include "qel/view/text_writer.h"
#include "qel/view/tip_bar_operator.h"
#include "tools/vsthost/editor_host.h"
#include "ul/text_layout.h"
#include "ul/tests/gui_harness.h"
#include "ul/tip_bar_win.h"

namespace {

using A = VstHost::EditorAction;
using Clock = std::chrono::steady_clock;

// The controls' clock, held still: a tip stays up for as long as its control keeps the focus,
// however slow the machine, and nothing ends on a timer between two steps of a gesture.
struct ControlClock {
  static inline uint32_t now = 0;
  static uint32_t Now() { return now; }
};

UL::CTipBar& Tip() { return dynamic_cast<UL::CTipBar&>(UL::ITipBar::GetInstance()); }

// The tip's window rectangle on the screen while it shows, else empty.
RECT TipRect() {
  RECT r = {0, 0, 0, 0};
  HWND tip = Tip().GetHwnd();
  if (tip && IsWindowVisible(tip)) GetWindowRect(tip, &r);
  return r;
}

// The controls the sweep moves, each with the host parameter it shows (-1: none).
struct Swept {
  CQelControl* control;
  int32_t parameter;
};

void ForEachControl(CQelPanel& panel, const std::function<void(CQelControl&)>& visit) {
  for (auto& control : panel.GetControls()) visit(*control);
  for (auto& child : panel.GetChildPanels()) ForEachControl(*child, visit);
}

int32_t HostIndex(const std::string& name) {
  const auto& names = CCcAssignTable::GetHostParameterNames();
  const auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? -1 : static_cast<int32_t>(it - names.begin());
}

bool IsTipShowing() {
  const RECT r = TipRect();
  return !IsRectEmpty(&r);
}

bool IsSwitch(CQelControl& control) { return dynamic_cast<CQelLatchButton*>(&control); }
bool IsDragged(CQelControl& control) {
  return dynamic_cast<CQelKnobControl*>(&control) || dynamic_cast<CQelSliderControl*>(&control);
}

struct Instance : CEditorInstance {
  CQelPanel* Layout(int32_t layout) {
    return Main()->FindPanel("main.layout" + std::to_string(layout));
  }
  // A view point as a point of the editor window.
  GT::CPoint Window(const GT::CPoint& view) { return Main()->ViewToScreenPoint(view); }
  GT::CPoint Centre(const GT::CRect& r) {
    return Window(GT::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  // Where a drag takes hold of the control: a fader's handle, a knob's centre.
  GT::CPoint Grip(CQelControl& control) {
    if (auto* slider = dynamic_cast<CQelSliderControl*>(&control)) {
      const GT::CSize handle = slider->GetBitmap()->GetStateSize(-1);
      return Window(slider->GetKnobPosition() + GT::CPoint(handle.cx / 2, handle.cy / 2));
    }
    return Centre(control.GetRect());
  }
  void Play(A::Kind kind, const GT::CPoint& at) {
    std::string error;
    EXPECT_TRUE(m_editor.Play(A{kind, at.x, at.y}, error)) << error;
  }
  // Up by `reach` window pixels, then as far down, as a musician tries a control; whether the
  // value moved on the way.
  bool DragUpAndDown(CQelControl& control, int32_t reach) {
    CQelValue* value = control.GetValue(0);
    const int32_t before = value->GetNumber();
    bool moved = false;
    GT::CPoint at = Grip(control);
    Play(A::kPress, at);
    for (const int32_t step : {-reach, 2 * reach}) {
      at.y += step;
      Play(A::kMove, at);
      moved = moved || value->GetNumber() != before;
    }
    Play(A::kRelease, at);
    return moved;
  }
  // The tip's rectangle in the editor window's pixels while it shows, else empty.
  GT::CRect TipInWindow() {
    RECT r = TipRect();
    if (IsRectEmpty(&r)) return GT::CRect();
    MapWindowPoints(nullptr, static_cast<HWND>(m_editor.Window()), reinterpret_cast<POINT*>(&r), 2);
    return GT::CRect(r.left, r.top, r.right, r.bottom);
  }
  // Where the control's tip goes: the middle of its top edge, in window pixels.
  GT::CPoint TipAnchor(CQelControl& control) {
    auto* drag = dynamic_cast<CQelDragControl*>(&control);
    const GT::CPoint offset = drag && drag->GetTipBarOperator()
                                  ? drag->GetTipBarOperator()->GetTipPosition()
                                  : GT::CPoint();
    const GT::CRect& r = control.GetRect();
    return Window(GT::CPoint(r.left + offset.x, r.bottom + offset.y));
  }
  bool IsTipAt(CQelControl& control) {
    const GT::CRect tip = TipInWindow();
    const GT::CPoint anchor = TipAnchor(control);
    return !QelIsEmpty(tip) && tip.top == anchor.y &&
           std::abs((tip.left + tip.right) / 2 - anchor.x) <= 1;
  }
  // What the tip of the control covers besides its own caption, in `shown` (the window without
  // tips): other controls' rectangles, and other captions' letters (their pixels that differ
  // from the caption's background). Empty when it covers nothing.
  std::string TipCovers(CQelControl& control, const VstHost::Image& shown) {
    const GT::CRect tip = TipInWindow();
    const GT::CRect& own = control.GetRect();
    const int32_t middle = (own.left + own.right) / 2;
    std::string covered;
    ForEachControl(*Main(), [&](CQelControl& other) {
      if (&other == &control || !other.IsOpen()) return;
      const GT::CRect& r = other.GetRect();
      auto* label = dynamic_cast<CQelLabelControl*>(&other);
      // The control's own caption right below it, and its own track behind it.
      if (label && r.left <= middle && middle < r.right && r.top >= own.bottom &&
          r.top <= own.bottom + 20)
        return;
      if (label && r == own) return;
      const GT::CRect box(Window(GT::CPoint(r.left, r.top)), Window(GT::CPoint(r.right, r.bottom)));
      const GT::CRect overlap(std::max(tip.left, box.left), std::max(tip.top, box.top),
                              std::min(tip.right, box.right), std::min(tip.bottom, box.bottom));
      if (overlap.left >= overlap.right || overlap.top >= overlap.bottom) return;
      if (!label || label->GetText().empty()) {
        covered += " " + other.GetAbsoluteName();
        return;
      }
      // A caption's background is the colour of its box's corner.
      const uint32_t back = shown.At(box.left, box.top);
      for (int32_t y = overlap.top; y < overlap.bottom; ++y)
        for (int32_t x = overlap.left; x < overlap.right; ++x)
          if (shown.At(x, y) != back) {
            covered += " " + other.GetAbsoluteName() + " (" + label->GetText() + ")";
            return;
          }
    });
    return covered;
  }
  // The sweep's controls of the layout: its sections' knobs, faders and switches, section by
  // section and row by row from the left, so each comes right after its left neighbour.
  std::vector<Swept> SweptControls(int32_t layout) {
    const auto& names = CCcAssignTable::GetHostParameterNames();
    std::vector<std::pair<CQelPanel*, std::vector<Swept>>> sections;
    for (auto& child : Layout(layout)->GetChildPanels()) {
      if (!child->IsOpen()) continue;
      std::vector<Swept> controls;
      ForEachControl(*child, [&](CQelControl& control) {
        if (!control.IsOpen() || control.GetValueReferences().empty()) return;
        if (!IsSwitch(control) && !IsDragged(control)) return;
        CQelValue* value = control.GetValue(0);
        int32_t parameter = -1;
        for (size_t n = 0; n < names.size(); ++n)
          if (Value(names[n]) == value) parameter = static_cast<int32_t>(n);
        controls.push_back({&control, parameter});
      });
      std::sort(controls.begin(), controls.end(), [](const Swept& a, const Swept& b) {
        const GT::CRect &p = a.control->GetRect(), &q = b.control->GetRect();
        // Rows: a fader and a switch beside it share a row when their tops are near.
        if (std::abs(p.top - q.top) > 40) return p.top < q.top;
        return p.left < q.left;
      });
      sections.push_back({child.get(), controls});
    }
    std::sort(sections.begin(), sections.end(), [](const auto& a, const auto& b) {
      const GT::CRect &p = a.first->GetRect(), &q = b.first->GetRect();
      return p.top != q.top ? p.top < q.top : p.left < q.left;
    });
    std::vector<Swept> all;
    for (auto& section : sections)
      all.insert(all.end(), section.second.begin(), section.second.end());
    return all;
  }
};

class EditorInputGuiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    BeginEditorSuite(VELTRA6_FOLDER, VELTRA_TEST_TMP_DIR "/editor-input-data", &ControlClock::Now);
  }
  static void TearDownTestSuite() { EndEditorSuite(); }
  void TearDown() override { m_instances.clear(); }

  // A started instance in the layout at the zoom with its editor open, main on screen and the
  // pointer steps played as system input.
  Instance* Open(int32_t layout, int32_t zoom) {
    auto instance = std::make_unique<Instance>();
    instance->m_editor.SetInputMode(VstHost::InputMode::kSystem);
    if (!instance->StartAndOpen(layout, zoom)) return nullptr;
    // 200 % needs a screen of about 2000 by 1600 pixels (the test display is made so).
    EXPECT_EQ(instance->Main()->GetZoom(), zoom) << "the screen is too small for the zoom";
    m_instances.push_back(std::move(instance));
    return m_instances.back().get();
  }

  std::vector<std::unique_ptr<Instance>> m_instances;
};

// How the host heard one control's gesture: records of its parameter, and of any other.
struct Heard {
  int begins = 0, automates = 0, ends = 0, others = 0;
};
Heard HeardSince(Instance& i, size_t from, int32_t parameter) {
  Heard heard;
  const auto all = i.m_host.Automation();
  for (size_t n = from; n < all.size(); ++n) {
    if (all[n].index != parameter) {
      ++heard.others;
      continue;
    }
    switch (all[n].kind) {
      case VstHost::AutomationRecord::kBeginEdit: ++heard.begins; break;
      case VstHost::AutomationRecord::kAutomate: ++heard.automates; break;
      case VstHost::AutomationRecord::kEndEdit: ++heard.ends; break;
    }
  }
  return heard;
}

// The host heard one gesture of the parameter since `from`, and nothing of another.
void ExpectOneGesture(Instance& i, size_t from, int32_t parameter) {
  const Heard heard = HeardSince(i, from, parameter);
  EXPECT_EQ(heard.begins, 1);
  EXPECT_GE(heard.automates, 1);
  EXPECT_EQ(heard.ends, 1);
  EXPECT_EQ(heard.others, 0);
}

// A drag on LFO FINE, then at once one on DELAY, its right-hand neighbour, while FINE's tip
// shows; then DELAY's tip is stood right over FINE's centre and FINE is dragged through it.
// Each drag is one gesture for the host.
TEST_F(EditorInputGuiTest, APressReachesTheControlUnderItWhateverTipShows) {
  Instance* i = Open(0, 50);
  ASSERT_NE(i, nullptr);
  CQelControl* fine = i->Main()->FindControl("main.layout0.lfo.rateFine");
  CQelControl* delay = i->Main()->FindControl("main.layout0.lfo.delay");
  ASSERT_NE(fine, nullptr);
  ASSERT_NE(delay, nullptr);
  const int32_t fineIndex = HostIndex("fm.PATCH2.LFO.LFO RATE H");
  const int32_t delayIndex = HostIndex("fm.PATCH.LFO.LFO DELAY TIME");
  ASSERT_GE(fineIndex, 0);
  ASSERT_GE(delayIndex, 0);
  size_t from = i->m_host.Automation().size();
  i->DragUpAndDown(*fine, 10);
  ASSERT_TRUE(i->m_editor.PumpUntil(IsTipShowing));
  ExpectOneGesture(*i, from, fineIndex);
  {
    SCOPED_TRACE("DELAY right after FINE");
    from = i->m_host.Automation().size();
    i->DragUpAndDown(*delay, 10);
    ExpectOneGesture(*i, from, delayIndex);
  }

  // DELAY's tip, stood over the middle of FINE.
  POINT middle = {i->Centre(fine->GetRect()).x, i->Centre(fine->GetRect()).y};
  ClientToScreen(GetWindow(static_cast<HWND>(i->m_editor.Window()), GW_CHILD), &middle);
  UL::ITipBar::GetInstance().SetPosition(GT::CPoint(middle.x, middle.y - 4));
  ASSERT_TRUE(i->m_editor.PumpUntil([&] {
    const RECT r = TipRect();
    return PtInRect(&r, middle) != FALSE;
  }));
  SCOPED_TRACE("FINE through a tip over it");
  from = i->m_host.Automation().size();
  i->DragUpAndDown(*fine, 10);
  ExpectOneGesture(*i, from, fineIndex);
}

// Every knob, fader and switch of both layouts at 100 % and 200 %, each moved right after its
// left-hand neighbour, whose tip still shows: each host parameter's control gives the host
// exactly one begin and one end with automates between, and nothing for another parameter;
// every other control takes its value.
TEST_F(EditorInputGuiTest, EveryControlAnswersItsFirstPressInBothLayoutsAtBothZooms) {
  for (const int32_t layout : {0, 1})
    for (const int32_t zoom : {50, 100}) {
      const std::string pass = "layout " + std::to_string(layout) + " zoom " + std::to_string(zoom);
      SCOPED_TRACE(pass);
      Instance* i = Open(layout, zoom);
      ASSERT_NE(i, nullptr);
      const auto start = Clock::now();
      const std::vector<Swept> controls = i->SweptControls(layout);
      EXPECT_GE(controls.size(), 80u);
      int parameters = 0;
      for (const Swept& swept : controls) {
        CQelControl& control = *swept.control;
        SCOPED_TRACE(control.GetAbsoluteName());
        CQelValue* value = control.GetValue(0);
        const int32_t before = value->GetNumber();
        const size_t from = i->m_host.Automation().size();
        bool moved = false;
        if (IsSwitch(control)) {
          i->Play(A::kClick, i->Centre(control.GetRect()));
          moved = value->GetNumber() != before;
        } else {
          moved = i->DragUpAndDown(control, zoom / 2);
          // The next control is pressed with this one's tip up.
          EXPECT_TRUE(i->m_editor.PumpUntil([&] { return i->IsTipAt(control); }));
        }
        EXPECT_TRUE(moved) << "the value did not move";
        if (swept.parameter < 0) continue;
        ++parameters;
        ExpectOneGesture(*i, from, swept.parameter);
      }
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      std::printf("[ sweep    ] %s: %zu controls (%d host parameters) in %.1f s\n", pass.c_str(),
                  controls.size(), parameters, seconds);
      i->m_editor.Close();
      m_instances.clear();
    }
}

// Every knob's and fader's tip in both layouts at 100 % and 200 %, showing the widest text its
// value can take: centred below the control, clear of every other control and caption.
TEST_F(EditorInputGuiTest, EveryTipStaysClearOfTheOtherControlsAndCaptions) {
  for (const int32_t layout : {0, 1})
    for (const int32_t zoom : {50, 100}) {
      SCOPED_TRACE("layout " + std::to_string(layout) + " zoom " + std::to_string(zoom));
      Instance* i = Open(layout, zoom);
      ASSERT_NE(i, nullptr);
      const VstHost::Image shown = i->m_editor.Capture();
      int tips = 0;
      for (const Swept& swept : i->SweptControls(layout)) {
        auto* drag = dynamic_cast<CQelDragControl*>(swept.control);
        auto* tip =
            drag ? dynamic_cast<CQelSingleTipBarOperator*>(drag->GetTipBarOperator()) : nullptr;
        if (!tip) continue;
        SCOPED_TRACE(drag->GetAbsoluteName());
        drag->SetFocus(true);
        // The widest text of its value's indices (a sample of a long range).
        const CQelValueDefinition* definition = drag->GetValue(0)->GetDefinition();
        const int32_t count = definition->GetIndexCount();
        std::string widest;
        int32_t width = -1;
        for (int32_t index = 0; index < count; index += std::max(1, count / 512)) {
          std::string text, unit;
          tip->FormatNumber(definition->IndexToNumber(index), index, text, unit);
          Tip().SetText(text + unit);
          const int32_t w = Tip().MeasureCells().GetContentSize().cx;
          if (w > width) width = w, widest = text + unit;
        }
        Tip().SetText(widest);
        Tip().Update();
        ASSERT_TRUE(i->IsTipAt(*drag));
        const GT::CRect r = i->TipInWindow();
        EXPECT_EQ(i->TipCovers(*drag, shown), "")
            << widest << " at " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
        ++tips;
      }
      EXPECT_GE(tips, 80);
      i->m_editor.Close();
      m_instances.clear();
    }
}

// The pixels of a part of a window as the window holds them now, without making it paint.
std::vector<uint32_t> ReadPixels(HWND window, const GT::CRect& r) {
  ULTest::CDibSurface surface(r.Width(), r.Height(), 0);
  HDC dc = GetDC(window);
  BitBlt(surface.GetDC(), 0, 0, r.Width(), r.Height(), dc, r.left, r.top, SRCCOPY);
  ReleaseDC(window, dc);
  GdiFlush();
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < r.Height(); ++y)
    for (int32_t x = 0; x < r.Width(); ++x) pixels.push_back(surface.At(x, y));
  return pixels;
}

// Twenty moves of a drag on the cutoff knob, at 100 % and 200 %: the time from each move's input
// to the knob's new picture in the window is under a display frame (20 ms) at the median; the
// host hears one gesture with at most one automate per move.
TEST_F(EditorInputGuiTest, ADraggedKnobShowsItsNewPictureWithinAFrame) {
  for (const int32_t zoom : {50, 100}) {
    SCOPED_TRACE(zoom);
    Instance* i = Open(0, zoom);
    ASSERT_NE(i, nullptr);
    CQelControl* knob = i->Main()->FindControl("main.layout0.vcf.cutoff");
    ASSERT_NE(knob, nullptr);
    auto* panel = static_cast<HWND>(static_cast<CRootPanel*>(i->Main())->GetWindowHandle());
    const GT::CRect& r = knob->GetRect();
    const GT::CRect shown(i->Window(GT::CPoint(r.left, r.top)),
                          i->Window(GT::CPoint(r.right, r.bottom)));
    const int32_t index = HostIndex("fm.PATCH.FLT.VCF CUTOFF");
    const size_t from = i->m_host.Automation().size();
    GT::CPoint at = i->Centre(r);
    i->Play(A::kPress, at);
    std::vector<double> latencies;
    std::vector<uint32_t> before = ReadPixels(panel, shown);
    constexpr int kMoves = 20;
    for (int move = 0; move < kMoves; ++move) {
      // Down from the top of the range, then back up: each step turns the knob's picture.
      at.y += (move < kMoves / 2 ? 8 : -8) * zoom / 50;
      const auto sent = Clock::now();
      i->Play(A::kMove, at);
      std::vector<uint32_t> now = ReadPixels(panel, shown);
      const auto limit = sent + std::chrono::seconds(2);
      while (now == before && Clock::now() < limit) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        i->m_editor.Pump();
        now = ReadPixels(panel, shown);
      }
      ASSERT_NE(now, before) << "move " << move << " left the knob's picture as it was";
      latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      before = now;
    }
    i->Play(A::kRelease, at);
    std::sort(latencies.begin(), latencies.end());
    const double median = (latencies[kMoves / 2 - 1] + latencies[kMoves / 2]) / 2;
    std::printf("[ latency  ] zoom %d: median %.1f ms, from %.1f to %.1f ms\n", zoom, median,
                latencies.front(), latencies.back());
    EXPECT_LT(median, 20.0);
    const Heard heard = HeardSince(*i, from, index);
    EXPECT_EQ(heard.begins, 1);
    EXPECT_EQ(heard.ends, 1);
    EXPECT_GE(heard.automates, kMoves / 2);
    EXPECT_LE(heard.automates, kMoves + 1);  // the release's too
    EXPECT_EQ(heard.others, 0);
    i->m_editor.Close();
    m_instances.clear();
  }
}

// The tip of a knob in both layouts at 100 % and 200 %: in the display's colours (its text style
// in the script), its letters twice as tall at 200 %, clear of every other control and caption
// (TipCovers). Each is saved with the window for a look.
TEST_F(EditorInputGuiTest, TheTipGrowsWithTheZoomInThePanelsColours) {
  constexpr uint32_t kBack = 0x121519, kText = 0xF0B048;
  for (const int32_t layout : {0, 1}) {
    int32_t heights[2] = {0, 0};
    for (const int32_t zoom : {50, 100}) {
      SCOPED_TRACE("layout " + std::to_string(layout) + " zoom " + std::to_string(zoom));
      Instance* i = Open(layout, zoom);
      ASSERT_NE(i, nullptr);
      const VstHost::Image without = i->m_editor.Capture();
      CQelControl* knob =
          i->Main()->FindControl("main.layout" + std::to_string(layout) + ".vcf.cutoff");
      ASSERT_NE(knob, nullptr);
      i->DragUpAndDown(*knob, zoom / 5);
      ASSERT_TRUE(i->m_editor.PumpUntil([&] { return i->IsTipAt(*knob); }));
      EXPECT_EQ(i->TipCovers(*knob, without), "");
      const ULTest::CPixels tip = ULTest::CaptureClient(Tip().GetHwnd());
      ASSERT_GT(tip.width, 0);
      EXPECT_EQ(tip.At(0, 0), kBack);
      EXPECT_GT(tip.Count(kBack), tip.width * tip.height / 2);
      int32_t top = tip.height, bottom = -1, full = 0;
      for (int32_t y = 0; y < tip.height; ++y)
        for (int32_t x = 0; x < tip.width; ++x) {
          const uint32_t p = tip.At(x, y);
          if (p == kBack) continue;
          top = std::min(top, y);
          bottom = std::max(bottom, y);
          full += p == kText;
        }
      EXPECT_GT(full, 0) << "no letter in the text colour";
      heights[zoom / 100] = bottom - top + 1;
      std::string error;
      const std::string path = VELTRA_TEST_TMP_DIR "/editor_tip_layout" + std::to_string(layout) +
                               "_zoom" + std::to_string(zoom) + ".bmp";
      EXPECT_TRUE(VstHost::WriteBmp(path, i->m_editor.Capture(), error)) << error;
      i->m_editor.Close();
      m_instances.clear();
    }
    // The letters' height, at least 7 pixels at 100 % as in the system's own small text.
    std::printf("[ tip      ] layout %d: letters %d pixels tall at 100 %%, %d at 200 %%\n", layout,
                heights[0], heights[1]);
    EXPECT_GE(heights[0], 7) << layout;
    EXPECT_GE(heights[1], heights[0] * 2 - 2) << layout;
  }
}

// The index a knob's or fader's gesture gives the pointer at a point of the editor window.
int32_t IndexAt(Instance& i, CQelControl& control, const GT::CPoint& at) {
  const GT::CPoint view = i.Main()->ScreenToViewPoint(at);
  if (auto* knob = dynamic_cast<CQelKnobControl*>(&control)) return knob->IndexFromDragPoint(view);
  return dynamic_cast<CQelSliderControl&>(control).IndexFromPoint(view);
}

// A knob, a FINE knob and a fader, each dragged past each edge of the editor window, rested
// there over a tick and let go out there, in both layouts at 100 % and 200 %. Crossing the edge
// makes the window report the leave (as Windows does when the pointer passes a frame), and the
// held pointer's moves keep coming. At every point the control stands where the pointer's place
// puts it: past the bottom at its lowest index, past the top of a knob's or fader's travel at
// its highest, sideways where the longer track puts it. The leave moves nothing and tells the
// host nothing; the release outside ends the host's gesture once.
TEST_F(EditorInputGuiTest, ADragPastAnEdgeOfTheWindowStaysWhereThePointerIs) {
  struct Dragged {
    const char* control;
    const char* parameter;
    bool travelsPastTheTop;  // the pointer above the window lies above the whole travel
  };
  const Dragged kDragged[] = {{"vcf.resonance", "fm.PATCH.FLT.VCF RESONANCE", true},
                              {"lfo.rateFine", "fm.PATCH2.LFO.LFO RATE H", false},
                              {"env2.release", "fm.PATCH.AMP.ENV2 RELEASE", true}};
  enum Edge { kTop, kBottom, kLeft, kRight };
  const char* const kEdgeNames[] = {"top", "bottom", "left", "right"};
  constexpr int32_t kOut = 30;  // window pixels past the edge
  for (const int32_t layout : {0, 1})
    for (const int32_t zoom : {50, 100}) {
      const std::string pass = "layout " + std::to_string(layout) + " zoom " + std::to_string(zoom);
      SCOPED_TRACE(pass);
      Instance* i = Open(layout, zoom);
      ASSERT_NE(i, nullptr);
      const auto start = Clock::now();
      ULTest::CMessageWatch watch(
          static_cast<HWND>(static_cast<CRootPanel*>(i->Main())->GetWindowHandle()));
      ASSERT_TRUE(watch.IsOn());
      int32_t width = 0, height = 0;
      ASSERT_TRUE(i->m_editor.ClientSize(width, height));
      int drags = 0;
      for (const Dragged& dragged : kDragged)
        for (const Edge edge : {kTop, kBottom, kLeft, kRight}) {
          SCOPED_TRACE(std::string(dragged.control) + " past the " + kEdgeNames[edge]);
          CQelControl* control = i->Main()->FindControl("main.layout" + std::to_string(layout) +
                                                        "." + dragged.control);
          ASSERT_NE(control, nullptr);
          auto& single = dynamic_cast<CQelSingleDragControl&>(*control);
          const int32_t parameter = HostIndex(dragged.parameter);
          ASSERT_GE(parameter, 0);
          const GT::CPoint grip = i->Grip(*control);
          // The last point inside on the way, and the point past the edge.
          const GT::CPoint inside = edge == kTop      ? GT::CPoint(grip.x, 0)
                                    : edge == kBottom ? GT::CPoint(grip.x, height - 1)
                                    : edge == kLeft   ? GT::CPoint(0, grip.y)
                                                      : GT::CPoint(width - 1, grip.y);
          const GT::CPoint outside = edge == kTop      ? GT::CPoint(grip.x, -kOut)
                                     : edge == kBottom ? GT::CPoint(grip.x, height + kOut)
                                     : edge == kLeft   ? GT::CPoint(-kOut, grip.y)
                                                       : GT::CPoint(width + kOut, grip.y);
          const size_t from = i->m_host.Automation().size();
          i->Play(A::kPress, grip);
          const GT::CPoint halfway((grip.x + inside.x) / 2, (grip.y + inside.y) / 2);
          for (const GT::CPoint& at : {halfway, inside}) {
            i->Play(A::kMove, at);
            EXPECT_EQ(single.GetIndex(), IndexAt(*i, *control, at)) << at.x << "," << at.y;
          }
          // What the host had heard, and where the control stood, as each leave came.
          std::vector<std::pair<size_t, int32_t>> atLeaves;
          ULTest::CMessageWatch::onLeave = [&] {
            atLeaves.push_back({i->m_host.Automation().size(), single.GetIndex()});
          };
          i->Play(A::kMove, outside);
          EXPECT_EQ(single.GetIndex(), IndexAt(*i, *control, outside));
          ASSERT_TRUE(i->m_editor.PumpUntil([&] { return !atLeaves.empty(); }))
              << "the window reported no leave";
          // The pointer rests outside over a tick of the panel.
          const int ticks = watch.Ticks();
          ASSERT_TRUE(i->m_editor.PumpUntil([&] { return watch.Ticks() > ticks; }));
          const int32_t rest = single.GetIndex();
          EXPECT_EQ(rest, IndexAt(*i, *control, outside));
          if (edge == kBottom) {
            EXPECT_EQ(rest, 0);
          }
          if (edge == kTop && dragged.travelsPastTheTop) {
            EXPECT_EQ(rest, single.GetIndexCount() - 1);
          }
          EXPECT_EQ(atLeaves.back().second, rest) << "the leave moved the control";
          EXPECT_EQ(i->m_host.Automation().size(), atLeaves.back().first)
              << "the host heard the leave";
          ULTest::CMessageWatch::onLeave = nullptr;
          i->Play(A::kRelease, outside);
          ASSERT_TRUE(i->PumpUntilEnded(parameter));
          EXPECT_EQ(single.GetIndex(), rest);
          const Heard heard = HeardSince(*i, from, parameter);
          EXPECT_EQ(heard.begins, 1);
          EXPECT_EQ(heard.ends, 1);
          EXPECT_EQ(heard.others, 0);
          ++drags;
        }
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      std::printf("[ edges    ] %s: %d drags past the window's edges in %.1f s\n", pass.c_str(),
                  drags, seconds);
      i->m_editor.Close();
      m_instances.clear();
    }
}

}  // namespace
