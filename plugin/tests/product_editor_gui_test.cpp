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
#include "qel/view/pop_control.h"
#include "qel/view/text_operator.h"
#include "qel/view/single_value_control.h"
#include "qel/view/slider.h"
#include "qel/view/value_popup.h"
#include "qel/view/view_object.h"
#include "plugin/tests/editor_instance.h"
#include "tools/vsthost/editor_host.h"
#include "tools/vsthost/plugin_host.h"
#include "ul/draw_info_win.h"
#include "ul/text_layout.h"
#include "ul/text_writer.h"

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
  void SetText(const char* name, const std::string& text) {
    CQelBufferObject& model = *System()->bufferObject;
    model.SetValueText(Value(name), text);
    model.UpdateViews();
    model.FlushChanges();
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
  // The height of a line, which a writer centres in its box.
  int32_t Height() const {
    TEXTMETRICA metrics = {};
    GetTextMetricsA(m_dc, &metrics);
    return metrics.tmHeight;
  }
  // The widest name of `length` characters a user can type: one printable character repeated.
  std::string WidestName(size_t length) const {
    std::string widest;
    for (char c = ' '; c <= '~'; ++c) {
      const std::string name(length, c);
      if (widest.empty() || Width(name) > Width(widest)) widest = name;
    }
    return widest;
  }

 private:
  HDC m_dc;
  HFONT m_font;
  HGDIOBJ m_old;
};

// With the fonts this system draws them in, in both layouts: every caption fits its box, keeps
// a gap to its neighbours' text and stays clear of every control beside it; every patch name
// field shows the widest name a user can type, 16 times the widest printable character, in
// full (main's field and the library's); each cell of the patch grid shows its number and a
// long ordinary name. Views draw at their view size, so this holds at every zoom.
TEST_F(ProductEditorGuiTest, CaptionsAndNameFieldsFitTheirTexts) {
  const std::string ordinary = "LONGPATCHNAME-16";
  ASSERT_EQ(ordinary.size(), 16u);
  for (const int32_t layout : {0, 1}) {
    SCOPED_TRACE(layout);
    Instance* i = Open(layout, 50);
    ASSERT_NE(i, nullptr);
    int32_t names = 0;
    std::function<void(CQelPanel&)> visit = [&](CQelPanel& panel) {
      // The drawn extent of each caption: its width centred in its box, a line's height
      // centred between its top and bottom.
      std::vector<std::pair<GT::CRect, std::string>> texts;
      for (auto& control : panel.GetControls()) {
        const std::string name = control->GetAbsoluteName();
        if (auto* label = dynamic_cast<CQelLabelControl*>(control.get())) {
          if (label->GetText().empty() || !label->GetTextWriter()) continue;
          const GT::CRect& box = label->GetRect();
          const CMeasuringFont font(label->GetTextWriter()->GetSettings());
          const int32_t width = font.Width(label->GetText());
          EXPECT_LE(width, box.Width()) << name << " " << label->GetText();
          const int32_t left = (box.left + box.right - width) / 2;
          const int32_t top = (box.top + box.bottom - font.Height()) / 2;
          texts.push_back({GT::CRect(left, std::max(top, box.top), left + width,
                                     std::min(top + font.Height(), box.bottom)),
                           label->GetText()});
        } else if (auto* field = dynamic_cast<CPatchNameControl*>(control.get())) {
          CQelSingleTextOperator* text = field->GetTextOperator();
          const CMeasuringFont font(text->GetTextWriters().at(0)->GetSettings());
          const std::string widest = font.WidestName(16);
          EXPECT_LE(font.Width(widest), text->GetTextRect().Width()) << name << " " << widest;
          ++names;
        } else if (auto* grid = dynamic_cast<CPatchControl*>(control.get())) {
          const int32_t cell = grid->GetCellRect(0).Width();
          for (const CQelTextWriter* writer : grid->GetTextWriters()) {
            const CMeasuringFont font(writer->GetSettings());
            for (int32_t patch = 0; patch < CPatchControl::kPatchCount; ++patch)
              EXPECT_LE(font.Width(FormatPatchNumber(patch, ": ") + ordinary), cell)
                  << name << " patch " << patch;
          }
          ++names;
        }
      }
      for (size_t a = 0; a < texts.size(); ++a) {
        const GT::CRect& p = texts[a].first;
        for (size_t b = a + 1; b < texts.size(); ++b) {
          const GT::CRect& q = texts[b].first;
          if (p.top >= q.bottom || q.top >= p.bottom) continue;
          EXPECT_TRUE(p.right + 2 <= q.left || q.right + 2 <= p.left)
              << texts[a].second << " and " << texts[b].second << " in " << panel.GetAbsoluteName();
        }
        for (auto& control : panel.GetControls()) {
          if (dynamic_cast<CQelLabelControl*>(control.get()) || !control->IsOpen()) continue;
          const GT::CRect& c = control->GetRect();
          EXPECT_TRUE(p.right <= c.left || c.right <= p.left || p.bottom <= c.top ||
                      c.bottom <= p.top)
              << texts[a].second << " and " << control->GetAbsoluteName();
        }
      }
      for (auto& child : panel.GetChildPanels()) visit(*child);
    };
    visit(*i->Layout(layout));
    EXPECT_EQ(names, 3);
    i->m_editor.Close();
    m_instances.clear();
  }
}

// A 32-bit picture of a rectangle of view pixels with a device context that draws into it at
// view coordinates.
class CViewCanvas {
 public:
  explicit CViewCanvas(const GT::CRect& rect) : m_rect(rect), m_dc(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = rect.Width();
    info.bmiHeader.biHeight = -rect.Height();  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    if (m_dc) m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    if (m_bitmap) {
      m_old = SelectObject(m_dc, m_bitmap);
      SetViewportOrgEx(m_dc, -rect.left, -rect.top, nullptr);
    }
  }
  ~CViewCanvas() {
    if (m_bitmap) {
      SelectObject(m_dc, m_old);
      DeleteObject(m_bitmap);
    }
    if (m_dc) DeleteDC(m_dc);
  }
  CViewCanvas(const CViewCanvas&) = delete;
  CViewCanvas& operator=(const CViewCanvas&) = delete;

  // Null when the picture could not be made.
  HDC GetDC() const { return m_bitmap ? m_dc : nullptr; }
  // The pixels drawn so far, 0x00RRGGBB.
  VstHost::Image Take() const {
    VstHost::Image image;
    if (!m_bitmap) return image;
    GdiFlush();
    image.width = m_rect.Width();
    image.height = m_rect.Height();
    const auto* pixels = static_cast<const uint32_t*>(m_bits);
    image.pixels.assign(pixels, pixels + static_cast<size_t>(image.width) * image.height);
    for (uint32_t& pixel : image.pixels) pixel &= 0xFFFFFF;
    return image;
  }

 private:
  GT::CRect m_rect;
  HDC m_dc;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
  void* m_bits = nullptr;
};

// The panel as its views draw it, at its view size: the picture the window stretches by the
// zoom (at 200 % pixel for pixel).
VstHost::Image DrawViewPicture(CQelPanel& panel) {
  const CViewCanvas canvas(panel.GetRect());
  if (!canvas.GetDC()) return {};
  {
    UL::CDrawInfo draw(canvas.GetDC());
    panel.Draw(draw);
  }
  return canvas.Take();
}

uint32_t Rgb(const GT::CColor& c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; }

// How much of the text colour a pixel shows over the background: its colour projected on the
// line from the background to the text colour, 0 at the background and 1 at the text colour.
double Ink(uint32_t pixel, uint32_t text, uint32_t back) {
  double along = 0, length = 0;
  for (const int shift : {0, 8, 16}) {
    const double span = static_cast<double>((text >> shift) & 255) - ((back >> shift) & 255);
    along += (static_cast<double>((pixel >> shift) & 255) - ((back >> shift) & 255)) * span;
    length += span * span;
  }
  return length > 0 ? along / length : 0;
}

// A text on the panel: where its writer draws it, and the writers that may (the one whose
// background the picture shows there draws it).
struct CShownText {
  std::string text;
  GT::CRect rect;
  std::vector<const CQelTextWriter*> writers;
};

// The texts of the open controls under the panel: captions and other labels, buttons' labels,
// the patch name and bank name fields and the cells of the patch grid.
void CollectTexts(CQelPanel& panel, std::vector<CShownText>& out) {
  if (!panel.IsOpen()) return;
  for (auto& owned : panel.GetControls()) {
    CQelControl* control = owned.get();
    if (!control->IsOpen()) continue;
    if (auto* label = dynamic_cast<CQelLabelControl*>(control)) {
      if (!label->GetText().empty() && label->GetTextWriter())
        out.push_back({label->GetText(), label->GetRect(), {label->GetTextWriter()}});
    } else if (auto* button = dynamic_cast<CQelButtonControl*>(control)) {
      // Inside the button's edge, which is a picture of its own.
      GT::CRect inner = button->GetRect();
      inner = GT::CRect(inner.left + 4, inner.top + 4, inner.right - 4, inner.bottom - 4);
      if (!button->GetLabel().empty() && !button->GetTextWriters().empty())
        out.push_back({button->GetLabel(),
                       inner,
                       {button->GetTextWriters().begin(), button->GetTextWriters().end()}});
    } else if (auto* display = dynamic_cast<CQelDisplayControl*>(control)) {
      const CQelSingleTextOperator* text = display->GetTextOperator();
      if (text->GetTextWriters().empty()) continue;
      const std::vector<const CQelTextWriter*> writers(text->GetTextWriters().begin(),
                                                       text->GetTextWriters().end());
      out.push_back({text->GetText(), text->GetTextRect(), writers});
      if (auto* field = dynamic_cast<CPatchNameControl*>(control)) {
        for (const GT::CRect& rect : {field->GetPatchIdRect(), field->GetBankNameRect()})
          if (!QelIsEmpty(rect)) out.push_back({"patch number or bank", rect, writers});
      }
    } else if (auto* grid = dynamic_cast<CPatchControl*>(control)) {
      const std::vector<const CQelTextWriter*> writers(grid->GetTextWriters().begin(),
                                                       grid->GetTextWriters().end());
      for (int32_t cell = 0; cell < CPatchControl::kPatchCount; ++cell) {
        GT::CRect rect = grid->GetCellRect(cell);
        rect.Offset(GT::CPoint(3, 1));  // where the grid draws the cell's text
        out.push_back({"patch " + std::to_string(cell + 1), rect, writers});
      }
    }
  }
  for (auto& child : panel.GetChildPanels()) CollectTexts(*child, out);
}

// Whether a text drawn into `rect` still shows every stroke in the window at 100 %, where the
// window shows view pixel (x, y) in its pixel (x / 2, y / 2): averaged over the 2 x 2 block by
// the HALFTONE stretch on Windows, sampled from one pixel of the block under wine (whose
// stretch drops the other three, and with them a one-pixel bar in the wrong row).
// The tolerance: a stroke may move by up to one view pixel, half a window pixel, as either
// stretch moves it, but must not vanish. So every view pixel of the text at least half inked
// needs a window pixel within one view pixel of it that shows at least a quarter of the ink,
// as much as averaging one inked view pixel with three blank ones gives. A view pixel without
// one is lost. A lone lost pixel is the tip of a curve or a diagonal that the halving rounds
// off and the eye does not miss; a lost stroke (the middle bar of an F, the crossbar of an H)
// is at least two view pixels long, so two lost pixels that touch fail the text. Comparing
// whole glyphs instead (a correlation, ink profiles) lets a lost bar hide among the half-pixel
// shifts of every other stroke. The answer is empty for a legible text, otherwise it shows the
// window's pixels beside the view picture's, halved, and the lost pixels.
std::string LostStrokes(const CShownText& shown, const VstHost::Image& view,
                        const VstHost::Image& window) {
  const GT::CRect rect(std::max(shown.rect.left, 0), std::max(shown.rect.top, 0),
                       std::min(shown.rect.right, view.width),
                       std::min(shown.rect.bottom, view.height));
  if (QelIsEmpty(rect)) return "";
  // The background is the colour the text's box shows most.
  std::vector<uint32_t> colours;
  for (int32_t y = rect.top; y < rect.bottom; ++y)
    for (int32_t x = rect.left; x < rect.right; ++x) colours.push_back(view.At(x, y));
  std::sort(colours.begin(), colours.end());
  uint32_t back = colours[0];
  size_t most = 0;
  for (size_t k = 0, run = 0; k < colours.size(); ++k) {
    run = k > 0 && colours[k] == colours[k - 1] ? run + 1 : 1;
    if (run > most) most = run, back = colours[k];
  }
  const CQelTextWriter* writer = shown.writers.front();
  for (const CQelTextWriter* w : shown.writers)
    if (w->GetSettings().backColor.a != 0 && Rgb(w->GetSettings().backColor) == back) writer = w;
  const uint32_t text = Rgb(writer->GetColor());
  const auto inkOfView = [&](int32_t x, int32_t y) { return Ink(view.At(x, y), text, back); };
  const auto inkOfWindow = [&](int32_t x, int32_t y) {
    const int32_t wx = x * window.width / view.width, wy = y * window.height / view.height;
    return wx < window.width && wy < window.height ? Ink(window.At(wx, wy), text, back) : 0.0;
  };
  std::vector<GT::CPoint> lost;
  for (int32_t y = rect.top; y < rect.bottom; ++y)
    for (int32_t x = rect.left; x < rect.right; ++x) {
      if (inkOfView(x, y) < 0.5) continue;
      bool kept = false;
      for (int32_t dy = -1; dy <= 1 && !kept; ++dy)
        for (int32_t dx = -1; dx <= 1 && !kept; ++dx) {
          const int32_t u = x + dx, v = y + dy;
          kept = u >= 0 && v >= 0 && u < view.width && v < view.height && inkOfWindow(u, v) >= 0.25;
        }
      if (!kept) lost.push_back(GT::CPoint(x, y));
    }
  const auto touching = [](const GT::CPoint& a, const GT::CPoint& b) {
    return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1 && !(a.x == b.x && a.y == b.y);
  };
  bool stroke = false;
  for (const GT::CPoint& a : lost)
    for (const GT::CPoint& b : lost) stroke = stroke || touching(a, b);
  if (!stroke) return "";
  const auto shade = [](double ink) { return ink >= 0.5 ? '#' : ink >= 0.25 ? '+' : ' '; };
  std::string picture = "\"" + shown.text + "\": strokes lost at view pixels";
  for (const GT::CPoint& p : lost)
    picture += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  picture += "\nthe window at 100 % | the view picture halved\n";
  for (int32_t y = rect.top / 2; y < (rect.bottom + 1) / 2; ++y) {
    for (int32_t x = rect.left / 2; x < (rect.right + 1) / 2; ++x)
      picture += shade(inkOfWindow(2 * x, 2 * y));
    picture += " | ";
    for (int32_t x = rect.left / 2; x < (rect.right + 1) / 2; ++x) {
      double sum = 0;
      for (const int32_t u : {2 * x, 2 * x + 1})
        for (const int32_t v : {2 * y, 2 * y + 1})
          sum += u < view.width && v < view.height ? inkOfView(u, v) : 0.0;
      picture += shade(sum / 4);
    }
    picture += "\n";
  }
  return picture;
}

// Every caption, label, button text and name field of both layouts, and of the setup and
// library pages over them, keeps all its strokes in the window at 100 %: the text drawn there
// matches the same text as 200 % shows it (and 400 % scaled down by two), pixel for pixel the
// panel's view picture, within the tolerance of LostStrokes.
TEST_F(ProductEditorGuiTest, EveryTextKeepsItsStrokesAt100Percent) {
  for (const int32_t layout : {0, 1}) {
    Instance* i = Open(layout, 50);
    ASSERT_NE(i, nullptr);
    ASSERT_EQ(i->Main()->GetZoom(), 50);
    // A name with strokes of every direction.
    i->SetText("fm.PATCH.NAME0.name", "HEAVY FM BASS 23");
    for (const auto& [setup, page] :
         {std::pair{0, ""}, std::pair{1, "setupPage"}, std::pair{2, "libraryPage"}}) {
      SCOPED_TRACE("layout " + std::to_string(layout) + " setup " + std::to_string(setup));
      i->Set("vm.vs.setup", setup);
      i->m_editor.Pump(5);
      const VstHost::Image window = i->m_editor.Capture();
      const VstHost::Image view = DrawViewPicture(*i->Main());
      ASSERT_EQ(view.width, 2 * window.width);
      ASSERT_EQ(view.height, 2 * window.height);
      // Over a page only the page's texts show.
      std::vector<CShownText> texts;
      if (setup == 0) {
        CollectTexts(*i->Main(), texts);
      } else {
        CQelPanel* shown =
            i->Main()->FindPanel("main.layout" + std::to_string(layout) + "." + page);
        ASSERT_NE(shown, nullptr);
        CollectTexts(*shown, texts);
      }
      EXPECT_GT(texts.size(), setup == 0 ? 60u : 5u);
      for (const CShownText& text : texts) {
        const std::string lost = LostStrokes(text, view, window);
        EXPECT_TRUE(lost.empty()) << lost;
      }
    }
    i->m_editor.Close();
    m_instances.clear();
  }
}

// The open patch name field of main's layout (no page shown) or of the library page.
CPatchNameControl* FindNameField(CQelPanel& main, bool library) {
  CPatchNameControl* found = nullptr;
  std::function<void(CQelPanel&)> visit = [&](CQelPanel& panel) {
    if (!panel.IsOpen()) return;
    for (auto& control : panel.GetControls())
      if (auto* field = dynamic_cast<CPatchNameControl*>(control.get()))
        if (field->IsOpen() && library == (panel.GetName() == "libraryPage")) found = field;
    for (auto& child : panel.GetChildPanels()) visit(*child);
  };
  visit(main);
  return found;
}

// The pixels in which the field's text differs from the whole text drawn unshortened in the
// field's style (which fills the background); -1 when that cannot be drawn.
int64_t PixelsUnlikeTheWholeText(const CPatchNameControl& field, const VstHost::Image& view,
                                 const std::string& text) {
  const CQelSingleTextOperator* shown = field.GetTextOperator();
  const QelFontSettings& style = shown->GetTextWriters().at(0)->GetSettings();
  const GT::CRect& rect = shown->GetTextRect();
  std::unique_ptr<UL::ATextWriter> writer(UL::CreateTextWriter());
  const CViewCanvas canvas(rect);
  if (style.backColor.a == 0 || !canvas.GetDC() ||
      !writer->Create(style.face, style.height, style.color, style.backColor, style.vertical,
                      style.alignH, style.alignV, false))
    return -1;
  {
    UL::CDrawInfo draw(canvas.GetDC());
    writer->DrawText(draw, rect, text);
  }
  const VstHost::Image whole = canvas.Take();
  int64_t different = 0;
  for (int32_t y = 0; y < rect.Height(); ++y)
    for (int32_t x = 0; x < rect.Width(); ++x)
      different += whole.At(x, y) != view.At(rect.left + x, rect.top + y);
  return different;
}

// A patch name of 16 wide letters, and one of 16 times the widest character of the field's
// font, shows in full in main's name field and the library's, in both layouts at every zoom:
// each field draws exactly what a writer of its style draws for the whole name, with no "..."
// in place of its last letters.
TEST_F(ProductEditorGuiTest, NameFieldsShowSixteenWideLettersInFullAtEveryZoom) {
  for (const int32_t layout : {0, 1})
    for (const int32_t zoom : {50, 62, 75, 87, 100}) {
      Instance* i = Open(layout, zoom);
      ASSERT_NE(i, nullptr);
      for (const bool library : {false, true}) {
        i->Set("vm.vs.setup", library ? 2 : 0);
        i->m_editor.Pump(5);
        CPatchNameControl* field = FindNameField(*i->Main(), library);
        ASSERT_NE(field, nullptr);
        const CMeasuringFont font(field->GetTextOperator()->GetTextWriters().at(0)->GetSettings());
        for (const std::string& name : {std::string(16, 'M'), font.WidestName(16)}) {
          SCOPED_TRACE("layout " + std::to_string(layout) + " zoom " + std::to_string(zoom) +
                       (library ? " library " : " main ") + name);
          i->SetText("fm.PATCH.NAME0.name", name);
          i->m_editor.Pump(2);
          EXPECT_EQ(field->GetTextOperator()->GetText(), name);
          EXPECT_EQ(PixelsUnlikeTheWholeText(*field, DrawViewPicture(*i->Main()), name), 0);
        }
      }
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
