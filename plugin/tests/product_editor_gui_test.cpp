// The product's editor end to end, under wine: instances of the installed plug-in with their
// editor in our host's editor mode, in both layouts of main. Each layout at each zoom is saved
// as a screenshot beside the tests for a look; every host parameter's control, found through
// the view tree, gives the host one gesture when operated with real window input; a click on
// the keyboard sounds its note. Closing the editor lets go of a held key and ends its popups.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/controls/patch_control.h"
#include "app/controls/patch_name_controls.h"
#include "app/root_panel.h"
#include "patch/patch_manager.h"
#include "app/application_module_b.h"
#include "instance/cc_assign_table.h"
#include "plugin/vst2/vst2_processor.h"
#include "qel/model/buffer_object.h"
#include "qel/model/monitor_out.h"
#include "qel/model/system_object.h"
#include "qel/model/value.h"
#include "qel/view/bitmap.h"
#include "qel/view/button_control.h"
#include "qel/view/keyboard_control.h"
#include "qel/view/knob.h"
#include "qel/view/label_control.h"
#include "qel/view/text_writer.h"
#include "qel/view/panel.h"
#include "qel/view/single_value_control.h"
#include "qel/view/slider.h"
#include "qel/view/value_popup.h"
#include "qel/view/view_object.h"
#include "plugin/tests/editor_instance.h"
#include "tools/vsthost/editor_host.h"
#include "tools/vsthost/plugin_host.h"
#include "ul/text_layout.h"

namespace {

// The controls' clock, held still while a gesture is played so that a slow machine cannot end
// a gesture between two of its steps, and moved on at once to end a timed one.
struct ControlClock {
  static inline uint32_t now = 0;
  static uint32_t Now() { return now; }
};

// Every control under the panel.
void ForEachControl(CQelPanel& panel, const std::function<void(CQelControl&)>& visit) {
  for (auto& control : panel.GetControls()) visit(*control);
  for (auto& child : panel.GetChildPanels()) ForEachControl(*child, visit);
}

struct Instance : CEditorInstance {
  CQelPanel* Layout(int32_t layout) {
    return Main()->FindPanel("main.layout" + std::to_string(layout));
  }
  // The open control of the layout whose first value is the named one.
  CQelControl* ControlOf(int32_t layout, CQelValue* value) {
    CQelControl* found = nullptr;
    ForEachControl(*Layout(layout), [&](CQelControl& control) {
      if (!found && control.IsOpen() && !control.GetValueReferences().empty() &&
          control.GetValue(0) == value)
        found = &control;
    });
    return found;
  }
  CQelKeyboardControl* Keyboard(int32_t layout) {
    CQelKeyboardControl* keys = nullptr;
    ForEachControl(*Layout(layout), [&](CQelControl& control) {
      if (!keys) keys = dynamic_cast<CQelKeyboardControl*>(&control);
    });
    return keys;
  }
  const int32_t* Notes() {
    return static_cast<const int32_t*>(Value("ms.ch[0].note")->GetCustomData());
  }
  // A view point as a point of the editor window.
  GT::CPoint Window(const GT::CPoint& view) { return Main()->ViewToScreenPoint(view); }
  bool Play(VstHost::EditorAction::Kind kind, const GT::CPoint& at) {
    std::string error;
    const bool played = m_editor.Play(VstHost::EditorAction{kind, at.x, at.y}, error);
    EXPECT_TRUE(played) << error;
    return played;
  }
};

class ProductEditorGuiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    BeginEditorSuite(VELTRA6_FOLDER, VELTRA_TEST_TMP_DIR "/product-editor-data",
                     &ControlClock::Now);
  }
  static void TearDownTestSuite() { EndEditorSuite(); }
  void TearDown() override { m_instances.clear(); }

  // A started instance in the layout at the zoom with its editor open and main on screen; the
  // monitor's lines on failure.
  Instance* Open(int32_t layout, int32_t zoom) {
    auto instance = std::make_unique<Instance>();
    if (!instance->StartAndOpen(layout, zoom)) return nullptr;
    m_instances.push_back(std::move(instance));
    return m_instances.back().get();
  }

  std::vector<std::unique_ptr<Instance>> m_instances;
};

// Each layout at each of the settings menu's zooms: the window takes main's size for the layout
// at the zoom (at most the screen's), shows the layout alone, and is saved as a screenshot; at
// 100 % with the setup and library pages too.
TEST_F(ProductEditorGuiTest, EachLayoutOpensAtEachZoomAndIsSavedForALook) {
  for (const int32_t layout : {0, 1})
    for (const int32_t zoom : {50, 62, 75, 87, 100}) {
      SCOPED_TRACE("layout " + std::to_string(layout) + " zoom " + std::to_string(zoom));
      Instance* i = Open(layout, zoom);
      ASSERT_NE(i, nullptr);
      EXPECT_TRUE(i->Layout(layout)->IsOpen());
      EXPECT_FALSE(i->Layout(1 - layout)->IsOpen());
      const GT::CRect& view = i->Main()->GetRect();
      const GT::CPoint corner = i->Window(GT::CPoint(view.right, view.bottom));
      int32_t width = 0, height = 0;
      ASSERT_TRUE(i->m_editor.ClientSize(width, height));
      EXPECT_EQ(width, corner.x);
      EXPECT_EQ(height, corner.y);
      EXPECT_LE(i->Main()->GetZoom(), zoom);
      const VstHost::Image image = i->m_editor.Capture();
      std::string error;
      const std::string path = VELTRA_TEST_TMP_DIR "/product_editor_layout" +
                               std::to_string(layout) + "_zoom" + std::to_string(zoom) + ".bmp";
      EXPECT_TRUE(VstHost::WriteBmp(path, image, error)) << error;
      if (zoom == 50) {
        // The setup and library pages over the layout, one at a time.
        const std::string prefix =
            VELTRA_TEST_TMP_DIR "/product_editor_layout" + std::to_string(layout);
        for (const auto& [number, page] :
             {std::pair{1, "setupPage"}, std::pair{2, "libraryPage"}}) {
          i->Set("vm.vs.setup", number);
          i->m_editor.Pump(5);
          CQelPanel* shown =
              i->Main()->FindPanel("main.layout" + std::to_string(layout) + "." + page);
          ASSERT_NE(shown, nullptr) << page;
          EXPECT_TRUE(shown->IsOpen()) << page;
          EXPECT_TRUE(VstHost::WriteBmp(prefix + "_" + page + ".bmp", i->m_editor.Capture(), error))
              << error;
        }
        i->Set("vm.vs.setup", 0);
      }
      i->m_editor.Close();
      m_instances.clear();
    }
}

// Paints reaching one window, counted by a subclass of its window procedure.
class CPaintCounter {
 public:
  explicit CPaintCounter(HWND window) : m_window(window) {
    s_counter = this;
    m_old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
  }
  ~CPaintCounter() {
    SetWindowLongPtrA(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_old));
    s_counter = nullptr;
  }
  int Take() { return std::exchange(m_paints, 0); }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) ++s_counter->m_paints;
    return CallWindowProcA(s_counter->m_old, window, message, wParam, lParam);
  }
  static inline CPaintCounter* s_counter = nullptr;
  HWND m_window;
  WNDPROC m_old = nullptr;
  int m_paints = 0;
};

// An open editor with nothing playing paints nothing however many ticks pass, in both layouts,
// at 100 % and 200 %, with the setup page open or not; a changed knob paints once.
TEST_F(ProductEditorGuiTest, AnIdleEditorPaintsNothing) {
  for (const int32_t layout : {0, 1})
    for (const int32_t zoom : {50, 100})
      for (const int32_t setup : {0, 1}) {
        SCOPED_TRACE("layout " + std::to_string(layout) + " zoom " + std::to_string(zoom) +
                     " setup " + std::to_string(setup));
        Instance* i = Open(layout, zoom);
        ASSERT_NE(i, nullptr);
        i->Set("vm.vs.setup", setup);
        auto* window = static_cast<HWND>(static_cast<CRootPanel*>(i->Main())->GetWindowHandle());
        ASSERT_NE(window, nullptr);
        i->m_editor.Pump(5);
        UpdateWindow(window);
        CPaintCounter counter(window);
        // The window's own timer ticks too; these drive 100 more without waiting for it.
        for (int tick = 0; tick < 100; ++tick) {
          SendMessageA(window, WM_TIMER, 1, 0);
          i->m_editor.Pump(1);
        }
        EXPECT_EQ(counter.Take(), 0);
        i->Set("fm.PATCH.LFO.LFO RATE", i->Value("fm.PATCH.LFO.LFO RATE")->GetNumber() ^ 64);
        i->m_editor.Pump(5);
        UpdateWindow(window);
        EXPECT_EQ(counter.Take(), 1);
        i->m_editor.Close();
        m_instances.clear();
      }
}

// A change restretches only around itself, and the window then shows what a stretch of the
// whole panel shows, at 2:1 and at 125 %, whose ratio repeats only every 192 view pixels.
TEST_F(ProductEditorGuiTest, APartlyRestretchedWindowShowsWhatAWholeStretchShows) {
  for (const int32_t zoom : {50, 62}) {
    SCOPED_TRACE(zoom);
    Instance* i = Open(0, zoom);
    ASSERT_NE(i, nullptr);
    const VstHost::Image before = i->m_editor.Capture();
    i->Set("fm.PATCH.LFO.LFO RATE", i->Value("fm.PATCH.LFO.LFO RATE")->GetNumber() ^ 64);
    i->m_editor.Pump(5);
    const VstHost::Image part = i->m_editor.Capture();
    i->Main()->Invalidate(GT::CRect());
    i->m_editor.Pump(5);
    const VstHost::Image whole = i->m_editor.Capture();
    EXPECT_NE(part.pixels, before.pixels);
    ASSERT_EQ(part.pixels.size(), whole.pixels.size());
    int64_t different = 0;
    for (size_t p = 0; p < part.pixels.size(); ++p) different += part.pixels[p] != whole.pixels[p];
    EXPECT_EQ(different, 0);
    i->m_editor.Close();
    m_instances.clear();
  }
}

// A text style's font as the window library makes it, for measuring texts in view pixels.
class CMeasuringFont {
 public:
  explicit CMeasuringFont(const QelFontSettings& settings) : m_dc(CreateCompatibleDC(nullptr)) {
    const UL::CFontRecord record = UL::MakeFontRecord(settings.face, settings.height, false);
    LOGFONTA font = {};
    font.lfHeight = record.height;
    font.lfWeight = record.weight;
    font.lfCharSet = record.charSet;
    font.lfOutPrecision = record.outPrecision;
    font.lfClipPrecision = record.clipPrecision;
    lstrcpynA(font.lfFaceName, record.faceName.c_str(), LF_FACESIZE);
    m_font = CreateFontIndirectA(&font);
    m_old = SelectObject(m_dc, m_font);
  }
  ~CMeasuringFont() {
    SelectObject(m_dc, m_old);
    DeleteObject(m_font);
    DeleteDC(m_dc);
  }
  int32_t Width(const std::string& text) const {
    SIZE extent = {};
    GetTextExtentPoint32A(m_dc, text.c_str(), static_cast<int>(text.size()), &extent);
    return extent.cx;
  }

 private:
  HDC m_dc;
  HFONT m_font;
  HGDIOBJ m_old;
};

// With the fonts this system draws them in, in both layouts: every caption fits its box and
// keeps a gap to its neighbours' text, and every field that shows a patch name shows one of
// the longest, 16 characters, in full: main's name field, the library's and each cell of the
// patch grid with its number. Views draw at their view size, so this holds at every zoom.
TEST_F(ProductEditorGuiTest, CaptionsAndNameFieldsFitTheirTexts) {
  const std::string longest = "LONGPATCHNAME-16";
  ASSERT_EQ(longest.size(), 16u);
  for (const int32_t layout : {0, 1}) {
    SCOPED_TRACE(layout);
    Instance* i = Open(layout, 50);
    ASSERT_NE(i, nullptr);
    int32_t names = 0;
    std::function<void(CQelPanel&)> visit = [&](CQelPanel& panel) {
      // The drawn extent of each caption, centred in its box.
      std::vector<std::pair<GT::CRect, std::string>> texts;
      for (auto& control : panel.GetControls()) {
        const std::string name = control->GetAbsoluteName();
        if (auto* label = dynamic_cast<CQelLabelControl*>(control.get())) {
          if (label->GetText().empty() || !label->GetTextWriter()) continue;
          const GT::CRect& box = label->GetRect();
          const int32_t width =
              CMeasuringFont(label->GetTextWriter()->GetSettings()).Width(label->GetText());
          EXPECT_LE(width, box.Width()) << name << " " << label->GetText();
          const int32_t left = (box.left + box.right - width) / 2;
          texts.push_back({GT::CRect(left, box.top, left + width, box.bottom), label->GetText()});
        } else if (auto* field = dynamic_cast<CPatchNameControl*>(control.get())) {
          CQelSingleTextOperator* text = field->GetTextOperator();
          const CQelTextWriter* writer = text->GetTextWriters().at(0);
          EXPECT_LE(CMeasuringFont(writer->GetSettings()).Width(longest),
                    text->GetTextRect().Width())
              << name;
          ++names;
        } else if (auto* grid = dynamic_cast<CPatchControl*>(control.get())) {
          const int32_t cell = grid->GetCellRect(0).Width();
          for (const CQelTextWriter* writer : grid->GetTextWriters()) {
            const CMeasuringFont font(writer->GetSettings());
            for (int32_t patch = 0; patch < CPatchControl::kPatchCount; ++patch)
              EXPECT_LE(font.Width(FormatPatchNumber(patch, ": ") + longest), cell)
                  << name << " patch " << patch;
          }
          ++names;
        }
      }
      for (size_t a = 0; a < texts.size(); ++a)
        for (size_t b = a + 1; b < texts.size(); ++b) {
          const GT::CRect& p = texts[a].first;
          const GT::CRect& q = texts[b].first;
          if (p.top >= q.bottom || q.top >= p.bottom) continue;
          EXPECT_TRUE(p.right + 2 <= q.left || q.right + 2 <= p.left)
              << texts[a].second << " and " << texts[b].second << " in " << panel.GetAbsoluteName();
        }
      for (auto& child : panel.GetChildPanels()) visit(*child);
    };
    visit(*i->Layout(layout));
    EXPECT_EQ(names, 3);
    i->m_editor.Close();
    m_instances.clear();
  }
}

// Every host parameter's control in each layout, operated as a musician would (a knob or fader
// dragged towards the far end of its range, a switch clicked): the host hears one begin,
// automates and one end for that parameter, and the parameter's value has changed.
TEST_F(ProductEditorGuiTest, OperatingEachHostParametersControlGivesTheHostOneGesture) {
  using A = VstHost::EditorAction;
  const auto& names = CCcAssignTable::GetHostParameterNames();
  for (const int32_t layout : {0, 1}) {
    Instance* i = Open(layout, 50);
    ASSERT_NE(i, nullptr);
    for (int32_t index = 0; index < static_cast<int32_t>(names.size()); ++index) {
      const std::string& name = names[static_cast<size_t>(index)];
      SCOPED_TRACE(name + " layout " + std::to_string(layout));
      CQelValue* value = i->Value(name);
      ASSERT_NE(value, nullptr);
      CQelControl* control = i->ControlOf(layout, value);
      ASSERT_NE(control, nullptr);
      const int32_t before = value->GetNumber();
      const size_t recordsBefore = i->m_host.Automation().size();
      const GT::CRect& rect = control->GetRect();
      if (dynamic_cast<CQelLatchButton*>(control)) {
        i->Play(A::kClick,
                i->Window(GT::CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2)));
      } else {
        auto* single = dynamic_cast<IQelSingleControl*>(control);
        ASSERT_NE(single, nullptr);
        // Up raises the value, unless it is at the top already.
        const int32_t step = single->GetIndex() + 1 < single->GetIndexCount() ? -30 : 30;
        GT::CPoint grab((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        if (auto* slider = dynamic_cast<CQelSliderControl*>(control)) {
          const GT::CSize handle = slider->GetBitmap()->GetStateSize(-1);
          grab = slider->GetKnobPosition() + GT::CPoint(handle.cx / 2, handle.cy / 2);
        }
        GT::CPoint at = i->Window(grab);
        i->Play(A::kPress, at);
        for (int move = 0; move < 2; ++move) {
          at.y += step;
          i->Play(A::kMove, at);
          ControlClock::now += 60;  // the tick's write
          EXPECT_TRUE(i->m_editor.PumpUntil([&] { return value->GetNumber() != before; }));
        }
        i->Play(A::kRelease, at);
      }
      ASSERT_TRUE(i->PumpUntilEnded(index));
      const auto all = i->m_host.Automation();
      std::vector<VstHost::AutomationRecord> records;
      for (size_t n = recordsBefore; n < all.size(); ++n)
        if (all[n].index == index) records.push_back(all[n]);
      ASSERT_GE(records.size(), 3u);
      EXPECT_EQ(records.front().kind, VstHost::AutomationRecord::kBeginEdit);
      EXPECT_EQ(records.back().kind, VstHost::AutomationRecord::kEndEdit);
      for (size_t n = 1; n + 1 < records.size(); ++n)
        EXPECT_EQ(records[n].kind, VstHost::AutomationRecord::kAutomate) << n;
      EXPECT_EQ(records.size(), all.size() - recordsBefore) << "another parameter moved";
      EXPECT_NE(value->GetNumber(), before);
      // The focused control lets go of its value tip before the next one is operated.
      ControlClock::now += 5000;
      i->m_editor.Pump(2);
    }
    i->m_editor.Close();
    m_instances.clear();
  }
}

// A click on middle C's white key in either layout's keyboard sounds the note until the
// release.
TEST_F(ProductEditorGuiTest, AClickOnTheKeyboardSoundsItsNote) {
  using A = VstHost::EditorAction;
  for (const int32_t layout : {0, 1}) {
    SCOPED_TRACE(layout);
    Instance* i = Open(layout, 50);
    ASSERT_NE(i, nullptr);
    CQelKeyboardControl* keys = i->Keyboard(layout);
    ASSERT_NE(keys, nullptr);
    const int32_t* notes = i->Notes();
    ASSERT_NE(notes, nullptr);
    const GT::CRect& key = keys->GetKeyRect(60);
    const GT::CPoint at = i->Window(GT::CPoint((key.left + key.right) / 2, key.bottom - 16));
    EXPECT_LT(i->Peak(4), 1e-6f) << "silent before the click";
    i->Play(A::kPress, at);
    EXPECT_GT(notes[60], 0);
    EXPECT_GT(i->Peak(4), 1e-3f);
    i->Play(A::kRelease, at);
    EXPECT_LE(notes[60], 0);
    i->m_editor.Close();
    m_instances.clear();
  }
}

// A key held down on the keyboard when the host closes the editor ends with it: the note
// table lets go of it and the sound dies away.
TEST_F(ProductEditorGuiTest, AKeyHeldWhenTheEditorClosesStopsSounding) {
  Instance* i = Open(0, 50);
  ASSERT_NE(i, nullptr);
  CQelKeyboardControl* keys = i->Keyboard(0);
  ASSERT_NE(keys, nullptr);
  const int32_t* notes = i->Notes();
  ASSERT_NE(notes, nullptr);
  const GT::CRect& key = keys->GetKeyRect(60);
  i->Play(VstHost::EditorAction::kPress,
          i->Window(GT::CPoint((key.left + key.right) / 2, key.bottom - 16)));
  ASSERT_GT(notes[60], 0);
  ASSERT_GT(i->Peak(4), 1e-3f);
  i->m_editor.Close();
  EXPECT_LE(notes[60], 0);
  // Within five seconds, the release and the effects' tails included.
  bool silent = false;
  for (int blocks = 0; blocks < 940 && !silent; blocks += 8) silent = i->Peak(8) < 1e-5f;
  EXPECT_TRUE(silent);
}

// Once a window of the class shows, runs `action` on it from a thread timer; on each later tick
// that still finds it shown, notes that it outlived the action and ends it as a user would with
// `finish` (given the count of such ticks), so that a fault fails instead of hanging.
class CPopupWatch {
 public:
  CPopupWatch(const char* className, std::function<void(HWND)> action,
              std::function<void(HWND, int)> finish)
      : m_class(className), m_action(std::move(action)), m_finish(std::move(finish)) {
    s_current = this;
    m_timer = SetTimer(nullptr, 0, 20, OnTimer);
  }
  ~CPopupWatch() {
    KillTimer(nullptr, m_timer);
    s_current = nullptr;
  }
  bool Ran() const { return m_ran; }
  bool Outlived() const { return m_outlived > 0; }

 private:
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    CPopupWatch* self = s_current;
    HWND shown = self ? FindWindowA(self->m_class, nullptr) : nullptr;
    if (!shown || !IsWindowVisible(shown)) return;
    if (!self->m_ran) {
      self->m_ran = true;
      self->m_action(shown);
    } else {
      self->m_finish(shown, self->m_outlived++);
    }
  }

  static inline CPopupWatch* s_current = nullptr;
  const char* m_class;
  std::function<void(HWND)> m_action;
  std::function<void(HWND, int)> m_finish;
  bool m_ran = false;
  int m_outlived = 0;
  UINT_PTR m_timer = 0;
};

// The host closes the editor, keeping its own window, while a menu or an edit box of the editor
// is open: the popup ends with the editor and what the user would have chosen or typed into it
// afterwards is not applied.
TEST_F(ProductEditorGuiTest, ClosingTheEditorEndsItsMenusAndEditBoxesUnapplied) {
  Instance* i = Open(0, 50);
  ASSERT_NE(i, nullptr);
  const auto closeEditor = [&] { i->m_host.Dispatch(Vst2::EffectOp::kEditClose); };
  // The MIDI learn menu of a knob, opened with a right click on it; afterwards the user would
  // choose "Learn MIDI CC".
  CQelControl* knob = i->ControlOf(0, i->Value("fm.PATCH.LFO.LFO RATE"));
  ASSERT_NE(knob, nullptr);
  const GT::CRect& r = knob->GetRect();
  const GT::CPoint at = i->Window(GT::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  HWND panel = GetWindow(static_cast<HWND>(i->m_editor.Window()), GW_CHILD);
  ASSERT_NE(panel, nullptr);
  {
    CPopupWatch watch(
        "#32768", [&](HWND) { closeEditor(); },
        [](HWND menu, int tick) {
          if (tick > 50) EndMenu();
          PostMessageA(menu, WM_KEYDOWN, tick == 0 ? VK_DOWN : VK_RETURN, 1);
        });
    SendMessageA(panel, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    EXPECT_TRUE(watch.Ran());
    EXPECT_FALSE(watch.Outlived());
  }
  EXPECT_EQ(i->Processor().GetConductor().GetTable().GetLearning(), -1);

  // An edit box over the panel with a new text typed; afterwards the user would press Return.
  i->m_editor.Close();
  std::string error;
  ASSERT_TRUE(i->m_editor.Open(error)) << error;
  std::string result = "unchanged";
  {
    CPopupWatch watch(
        "VeltraUL.Edit",
        [&](HWND edit) {
          SetWindowTextA(edit, "RENAMED");
          closeEditor();
        },
        [](HWND edit, int tick) {
          PostMessageA(edit, WM_KEYDOWN, tick > 50 ? VK_ESCAPE : VK_RETURN, 1);
        });
    EXPECT_FALSE(CQelPopupEdit::GetInstance().Edit(*i->Main(), GT::CRect(100, 100, 400, 140),
                                                   result, "start", nullptr, false));
    EXPECT_TRUE(watch.Ran());
    EXPECT_FALSE(watch.Outlived());
  }
  EXPECT_EQ(result, "unchanged");
}

}  // namespace
