/*
 * Implements the application's own control kinds for the view layer's panels. Each control reads
 * its script tags in ReadAttributes, refuses a too-short list of value references in Create, and
 * refreshes what it shows in OnValueChanged. The meters and engine displays also call
 * OnValueChanged from OnTick and repaint only when the drawn part or state changed. Engine-backed
 * controls look up their instance's conductor through the conductor map until one is found, then
 * keep it. Value writes happen under the buffer object's lock, followed by transmit, view update
 * and flush, in that order.
 */
#include "app/controls/app_controls.h"

#include <algorithm>
#include <cmath>

#include "engine/render/wave_gen.h"
#include "instance/conductor.h"
#include "instance/conductor_map.h"
#include "qel/model/buffer_object.h"
#include "qel/model/value.h"
#include "qel/view/attribute_schema.h"
#include "qel/view/bitmap.h"
#include "qel/view/resource_manager.h"
#include "qel/view/text_operator.h"
#include "toolkit/text_format.h"

namespace {

// Callers treat a null result as no conductor yet and ask again on later updates, so a control
// made before its instance's conductor still binds to it later.
AConductor* FindInstanceConductor(CQelSystemObject* object) {
  return CConductorMap::GetInstance().FindConductor(object);
}

// The index of a bound value; 0 for a value that is not bound.
int32_t IndexOf(const CQelValue* value) { return value ? value->GetIndex() : 0; }

// The default meter picture maker, used whenever g_meterPictureMaker is null. It wraps the window
// library's picture in a unique_ptr, which then owns it.
std::unique_ptr<UL::APicture> MakeLibraryPicture() {
  return std::unique_ptr<UL::APicture>(UL::CreatePicture());
}

// Null means the library's picture maker; set only through SetMeterPictureMaker.
MeterPictureMaker g_meterPictureMaker = nullptr;

}  // namespace

// ---------------------------------------------------------------------------------------------
// vt6Slider

const std::string& CVt6SliderControl::Kind() {
  static const std::string kind = "vt6Slider";
  return kind;
}

// The slider's own tags are read first; if they fail, "role" is never read.
bool CVt6SliderControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelSliderControl::ReadAttributes(pairs)) return false;
  using A = QelAttribute<CVt6SliderControl>;
  // The row table is static, so it is built once and shared by every vt6Slider.
  static const A kRows[] = {A::Int<&CVt6SliderControl::m_role>("role")};
  return QelReadAttributes(*this, kRows, pairs, QelReportThrough<CQelControl>(*this));
}

bool CVt6SliderControl::Create(CQelSystemObject* object, CQelView* parent) {
  // This calls the drag control's Create rather than the slider's, so the slider's knob checks are
  // skipped.
  if (!CQelDragControl::Create(object, parent)) {
    CQelControl::ReportError("Unable to create.");
    return false;
  }
  // The switch reads and writes its second value.
  if (m_role == 0 && m_references.size() < 2) {
    CQelControl::ReportError("Two value references are necessary.");
    return false;
  }
  if (!OpenBitmap()) return false;
  // The picture is the knob the slider's gestures grab; it never moves along the track.
  m_knobPosition = GT::CPoint(m_rect.left, m_rect.top + 5);
  return true;
}

void CVt6SliderControl::SetRect(const GT::CRect& rect) {
  // The offset is taken against the old m_rect, so it must come before the base call replaces it.
  // Example: left moves from 10 to 30, so the picture moves 20 to the right.
  m_knobPosition += GT::CPoint(rect.left - m_rect.left, rect.top - m_rect.top);
  CQelSliderControl::SetRect(rect);
}

void CVt6SliderControl::Draw(UL::ADrawInfo& draw) {
  // This draws the state cached by OnValueChanged, not a fresh GetIndex.
  if (m_bitmap && draw.IsVisible(m_rect)) m_bitmap->DrawState(draw, m_knobPosition, m_shownIndex);
}

void CVt6SliderControl::OnValueChanged() { m_shownIndex = GetIndex(); }

int32_t CVt6SliderControl::GetIndex() {
  if (m_role != 0) return IQelSingleControl::GetIndex();
  // This guard returns the middle position; Create already refuses role 0 with fewer than two
  // references.
  if (m_references.size() < 2) return 1;
  // Any index but 0 counts as on.
  const int32_t a = IndexOf(GetValue(0)) != 0 ? 1 : 0;
  const int32_t b = IndexOf(GetValue(1)) != 0 ? 1 : 0;
  // The table is indexed by a + 2b. Example: value 0 on and value 1 off gives a=1, b=0, so
  // position 0. Both on gives index 3, so position 1, the middle.
  static constexpr int32_t kPosition[4] = {1, 0, 2, 1};
  return kPosition[a + 2 * b];
}

void CVt6SliderControl::SetIndex(int32_t index, bool final) {
  if (m_role != 0) {
    CQelSingleDragControl::SetIndex(index, final);
    return;
  }
  CQelBufferObject* buffers = GetBufferObject();
  if (!buffers || m_references.size() < 2) return;
  // Positions 0, 1, 2: value 0 on; both off; value 1 on.
  static constexpr int32_t kTargets[3][2] = {{1, 0}, {0, 0}, {0, 1}};
  // An out-of-range index is clamped. Example: 5 becomes 2, which writes value 0 off and value 1
  // on.
  const int32_t position = std::clamp(index, 0, 2);
  // The lock covers both writes and the transmit, update and flush that follow.
  CQelBufferObject::CLock lock(*buffers);
  for (int32_t i = 0; i < 2; ++i) {
    CQelValue* value = GetValue(i);
    const int32_t target = kTargets[position][i];
    // A non-final write skips a value already at its target, so a drag does not resend unchanged
    // values.
    if (value && (final || value->GetIndex() != target))
      buffers->SetValueIndex(value, target, final);
  }
  buffers->TransmitChanges();
  buffers->UpdateViews();
  buffers->FlushChanges();
}

// ---------------------------------------------------------------------------------------------
// vt6Button

const std::string& CVt6ButtonControl::Kind() {
  static const std::string kind = "vt6Button";
  return kind;
}

bool CVt6ButtonControl::Create(CQelSystemObject* object, CQelView* parent) {
  // The reference count is checked after the base Create succeeds, so a base failure reports its
  // own error.
  if (!CQelLatchButton::Create(object, parent)) return false;
  if (m_references.size() < 2) {
    ReportError("Two value references are necessary.");
    return false;
  }
  return true;
}

void CVt6ButtonControl::OnValueChanged() {
  bool selected = false;
  if (m_references.size() >= 2) {
    const CQelValue* mode = GetValue(0);
    const CQelValue* on = GetValue(1);
    // Example: with onValue 2, the mode index at 2 and the on index at 1, the button is selected.
    // If it is also pressed, state 3 is shown.
    selected = mode && on && mode->GetIndex() == GetOnValue() && on->GetIndex() == 1;
  }
  SetBitmapState((selected ? 2 : 0) + (IsPressed() ? 1 : 0));
}

void CVt6ButtonControl::OnRelease() {
  // The base release runs first. Values change only when the release ends inside the button.
  CQelButtonControl::OnRelease();
  if (!m_pointerInside || m_references.size() < 2) return;
  CQelValue* mode = GetValue(0);
  CQelValue* on = GetValue(1);
  CQelBufferObject* buffers = GetBufferObject();
  if (!mode || !on || !buffers) return;
  const int32_t n = GetOnValue();
  CQelBufferObject::CLock lock(*buffers);
  // Numbers are compared here, while OnValueChanged compares indices.
  if (mode->GetNumber() == n) {
    // The selected button toggles on/off, e.g. 1 becomes 0.
    buffers->SetValueNumber(on, on->GetNumber() == 0 ? 1 : 0, true);
  } else {
    // An unselected button takes the mode and switches the row on, but leaves it alone when it is
    // already on.
    buffers->SetValueNumber(mode, n, true);
    if (on->GetNumber() == 0) buffers->SetValueNumber(on, 1, true);
  }
  buffers->TransmitChanges();
  buffers->UpdateViews();
  buffers->FlushChanges();
}

// ---------------------------------------------------------------------------------------------
// menuButton (the menu itself lives in settings_menu.cpp)

const std::string& CMenuButtonControl::Kind() {
  static const std::string kind = "menuButton";
  return kind;
}

bool CMenuButtonControl::Create(CQelSystemObject* object, CQelView* parent) {
  if (!CQelUnlatchButton::Create(object, parent)) return false;
  // kValueCount is 5: the layout, zoom, voices, lower-CPU and developer-code settings the menu
  // reads.
  if (m_references.size() < kValueCount) {
    ReportError("Five value references are necessary.");
    return false;
  }
  return true;
}

bool CMenuButtonControl::OnMouse(const UL::CMouseEvent& event) {
  // The event is stored before the base handles it, so OnPress and OnRelease can hand the menu the
  // event that led to them.
  m_event = event;
  return CQelUnlatchButton::OnMouse(event);
}

void CMenuButtonControl::OnValueChanged() {
  CQelUnlatchButton::OnValueChanged();
  if (!m_conductor) m_conductor = FindInstanceConductor(GetSystemObject());
}

void CMenuButtonControl::OnPress() {
  CQelButtonControl::OnPress();
  // Only action 0 opens the menu at the press; other actions open it in OnRelease.
  if (GetAction() != 0) return;
  const UL::CMouseEvent event = m_event;
  ShowSettingsMenu(event);
  // The menu took the button-up: let go now, or the button would stay pressed and take the
  // next click as that release.
  m_pointerInside = false;
  SetCapture(false);
  SetFocus(false);
  UpdateState();
  Invalidate(GT::CRect());
}

void CMenuButtonControl::OnRelease() {
  CQelButtonControl::OnRelease();
  // The menu opens only for a release inside, and only for actions other than 0, so each click
  // opens it once.
  if (m_pointerInside && GetAction() != 0) {
    const UL::CMouseEvent event = m_event;
    ShowSettingsMenu(event);
  }
}

// ---------------------------------------------------------------------------------------------
// barGraphX

void SetMeterPictureMaker(MeterPictureMaker maker) { g_meterPictureMaker = maker; }

const std::string& CBarGraphControl::Kind() {
  static const std::string kind = "barGraphX";
  return kind;
}

bool CBarGraphControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelBarGraphControl::ReadAttributes(pairs)) return false;
  using A = QelAttribute<CBarGraphControl>;
  static const A kRows[] = {
      A::Int<&CBarGraphControl::m_decay>("decay", nullptr, 0),
      A::Int<&CBarGraphControl::m_channel>("ch", nullptr, 0, 1),
      A::Int<&CBarGraphControl::m_fade>("fade"),
  };
  // The base bar graph's tags come first; a failure in any row refuses the control.
  if (!QelReadAttributes(*this, kRows, pairs)) return false;
  return true;
}

bool CBarGraphControl::Create(CQelSystemObject* object, CQelView* parent) {
  if (!CQelBarGraphControl::Create(object, parent)) return false;
  // The blended lines need the picture itself; the bitmap has just loaded the same file, so
  // only a window-less build goes without (and draws nothing).
  m_picture = (g_meterPictureMaker ? g_meterPictureMaker : MakeLibraryPicture)();
  // If the file does not load, the picture is dropped, so Draw returns before drawing anything.
  if (m_picture && !m_picture->LoadFile(m_bitmap->GetFilePath())) m_picture.reset();
  return true;
}

// Examples: 1.0 gives log10 0, so step 999. 0.01 gives -2 × 333 + 999 = 333. 0.001 and below, or
// not a number, gives 0. The cast truncates toward zero.
int32_t CBarGraphControl::LevelToStep(float level) {
  double x = level;
  if (!(level >= 0.001f))  // not a number reads as silence
    x = 0.001;
  else if (level > 1.0f)
    x = 1.0;
  const auto step = static_cast<int32_t>(std::log10(x) * 333.0 + 999.0);
  return std::clamp(step, 0, 999);
}

void CBarGraphControl::OnValueChanged() {
  if (!m_conductor) m_conductor = FindInstanceConductor(GetSystemObject());
  AWaveGen* engine = m_conductor ? m_conductor->Engine() : nullptr;
  // With no engine the bar is set empty.
  if (!engine) {
    UpdateBar(100, 0);
    return;
  }
  // The target is kept in thousandths, e.g. step 333 becomes 333000.
  const int32_t target = LevelToStep(engine->TakePeakLevel(m_channel)) * 1000;
  // Example: decay 100 falls 5000 thousandths, or 5 steps, per update. The bar never drops below
  // the new target or 0. A decay of 0 or less jumps straight to the target.
  if (m_decay > 0)
    m_shownLevel = std::max(std::max(m_shownLevel - 500000 / m_decay, target), 0);
  else
    m_shownLevel = target;
  UpdateBar(999, m_shownLevel / 1000);
}

bool CBarGraphControl::OnTick(const GT::CTimerInfo& info) {
  // When the base handles the tick, the engine is not read.
  if (CQelBarGraphControl::OnTick(info)) return true;
  // A bar without area draws nothing, wherever its edges lie.
  auto drawn = [this] {
    const GT::CRect& bar = GetBarRect();
    return QelIsEmpty(bar) ? GT::CRect() : bar;
  };
  const GT::CRect before = drawn();
  OnValueChanged();
  if (drawn() != before) Invalidate(GT::CRect());
  return false;
}

void CBarGraphControl::Draw(UL::ADrawInfo& draw) {
  const GT::CRect& b = GetBarRect();
  const int32_t w = b.Width();
  const int32_t h = b.Height();
  if (!m_picture || w <= 0 || h <= 0 || !draw.IsVisible(b)) return;
  // Pieces without area are skipped: the picture reads a size of 0 by 0 as the whole of it.
  auto copy = [&](const GT::CPoint& to, const GT::CSize& size, const GT::CPoint& from) {
    if (size.cx > 0 && size.cy > 0) m_picture->Draw(draw, to, size, from);
  };
  // A negative fade counts as none.
  auto alpha = [this](int32_t i) { return 255 - (255 * (i + 1)) / m_fade; };
  if (IsHorizontal()) {
    // The fade width is capped by the lit width and the unlit remainder. A fade of 0 or less makes
    // n 0, so alpha and its division never run.
    const int32_t n = std::max(0, std::min({m_fade, w, m_rect.Width() - w}));
    copy(GT::CPoint(b.left, b.top), GT::CSize(w - n, h), GT::CPoint(0, 0));
    // Example: fade 4 on a wide bar draws the last 4 columns at alpha 192, 128, 64 and 0, so the
    // edge line is fully transparent.
    for (int32_t i = 0; i < n; ++i)
      m_picture->DrawAlpha(draw, GT::CPoint(b.left + w - n + i, b.top), alpha(i), GT::CSize(1, h),
                           GT::CPoint(w - n + i, 0));
  } else {
    // The vertical bar grows upward. Its lit rows come from the bottom of the picture's state
    // height p, and the fade lines go upward from just above the solid part.
    const int32_t n = std::max(0, std::min({m_fade, h, m_rect.Height() - h}));
    const int32_t s = h - n;
    const int32_t p = m_bitmap->GetStateSize(-1).cy;
    copy(GT::CPoint(b.left, b.top + n), GT::CSize(w, s), GT::CPoint(0, p - s));
    for (int32_t i = 0; i < n; ++i)
      m_picture->DrawAlpha(draw, GT::CPoint(b.left, b.top + n - 1 - i), alpha(i), GT::CSize(w, 1),
                           GT::CPoint(0, p - s - 1 - i));
  }
}

// ---------------------------------------------------------------------------------------------
// Engine displays: lfoLed, needleMeter

bool CEngineDisplayControl::ReadAttributes(QelTagTextList& pairs) {
  // Read before the display takes the tag: the operator keeps its bitmap to itself.
  for (const auto& [tag, text] : pairs) {
    if (tag != "pictorialBitmapRef") continue;
    std::string name;
    QelRangeMapping lists;
    // Each parsable reference overwrites m_pictorial, so the last "pictorialBitmapRef" tag wins.
    if (CQelSingleTextOperator::ParseResourceReference(text, name, lists))
      m_pictorial = CQelResourceManager::GetInstance().bitmaps.Find(name);
  }
  // The pairs are passed on unchanged, so the display still reads the tag itself.
  return CQelDisplayControl::ReadAttributes(pairs);
}

bool CEngineDisplayControl::OnTick(const GT::CTimerInfo& info) {
  if (CQelDisplayControl::OnTick(info)) return true;
  const int32_t before = GetTextOperator()->GetShownState();
  OnValueChanged();
  if (GetTextOperator()->GetShownState() != before) Invalidate(GT::CRect());
  return false;
}

AWaveGen* CEngineDisplayControl::FindEngine() {
  if (!m_conductor) m_conductor = FindInstanceConductor(GetSystemObject());
  return m_conductor ? m_conductor->Engine() : nullptr;
}

int32_t CEngineDisplayControl::GetLastState() const {
  // Example: 8 states gives last state 7; an empty bitmap gives 0.
  return m_pictorial ? std::max(m_pictorial->GetStateCount() - 1, 0) : 0;
}

const std::string& CLfoLedControl::Kind() {
  static const std::string kind = "lfoLed";
  return kind;
}

bool CLfoLedControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CEngineDisplayControl::ReadAttributes(pairs)) return false;
  using A = QelAttribute<CLfoLedControl>;
  static const A kRows[] = {A::Int<&CLfoLedControl::m_extraId>("extraId", nullptr, 0)};
  return QelReadAttributes(*this, kRows, pairs);
}

bool CLfoLedControl::Create(CQelSystemObject* object, CQelView* parent) {
  if (!CQelDisplayControl::Create(object, parent)) {
    ReportError("Unable to create lfoLed.");
    return false;
  }
  // The LED starts on state 0 until the first update.
  GetTextOperator()->SetShownState(0);
  return true;
}

void CLfoLedControl::OnValueChanged() {
  CQelSingleTextOperator* text = GetTextOperator();
  if (!text) return;
  AWaveGen* engine = FindEngine();
  if (!engine) {
    text->SetShownState(CQelSingleTextOperator::kShowNothing);
    return;
  }
  const int32_t last = GetLastState();
  const float level = engine->GetLfoLedLevel(m_extraId);
  // Not a number counts as dark.
  const float lit = level >= 0.0f ? static_cast<float>(last) * level : 0.0f;
  text->SetShownState(lit >= static_cast<float>(last) ? last : static_cast<int32_t>(lit));
}

const std::string& CNeedleMeterControl::Kind() {
  static const std::string kind = "needleMeter";
  return kind;
}

bool CNeedleMeterControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CEngineDisplayControl::ReadAttributes(pairs)) return false;
  // Whether "decay" is present is noted before the rows are read, because the rows may leave
  // m_decay with a value even when the tag is missing.
  const bool decayGiven = QelHasTag(pairs, "decay");
  using A = QelAttribute<CNeedleMeterControl>;
  static const A kRows[] = {
      A::Int<&CNeedleMeterControl::m_decay>("decay", nullptr, 1),
      A::Int<&CNeedleMeterControl::m_channel>("ch", nullptr, 0, 1),
  };
  if (!QelReadAttributes(*this, kRows, pairs)) return false;
  // The fall divides by it.
  if (!decayGiven) {
    ReportError("There is no decay.");
    return false;
  }
  return true;
}

bool CNeedleMeterControl::Create(CQelSystemObject* object, CQelView* parent) {
  if (!CQelDisplayControl::Create(object, parent)) {
    ReportError("Unable to create needleMeter.");
    return false;
  }
  return true;
}

void CNeedleMeterControl::OnValueChanged() {
  CQelSingleTextOperator* text = GetTextOperator();
  if (!text) return;
  AWaveGen* engine = FindEngine();
  // The decay guard keeps the division below from running with zero.
  if (!engine || m_decay <= 0) {
    text->SetShownState(CQelSingleTextOperator::kShowNothing);
    return;
  }
  const int32_t last = GetLastState();
  const float level = engine->TakePeakLevel(m_channel);
  // Held to [0, 2^21] states, so that a wild peak (or not a number) cannot overflow the
  // thousandths.
  float states = level * static_cast<float>(last);
  if (!(states > 0.0f)) states = 0.0f;
  if (states > 2097152.0f) states = 2097152.0f;
  const int32_t target = static_cast<int32_t>(states) * 1000;
  // Example: last 10 with decay 5 falls 1000 thousandths, one state, per update. A peak of 1.2
  // asks for state 12, past the last.
  m_shownLevel = std::max(std::max(m_shownLevel - last * 500 / m_decay, target), 0);
  text->SetShownState(m_shownLevel / 1000);
}
