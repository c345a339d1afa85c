#include "plugin/vst2/vst2_view.h"

#include <algorithm>
#include <iterator>

#include "app/root_panel.h"
#include "qel/view/view_object.h"
#include "toolkit/version_info.h"

namespace {

struct KeyRow {
  uint8_t virtualKey;
  int32_t code;
};

// clang-format off
constexpr KeyRow kKeyRows[] = {
    {Vst2::VirtualKey::kBack, 266},   {2, 268},  // tab
    {Vst2::VirtualKey::kReturn, 264}, {Vst2::VirtualKey::kEscape, 265},
    {Vst2::VirtualKey::kEnd, 261},    {Vst2::VirtualKey::kHome, 260},
    {Vst2::VirtualKey::kLeft, 258},   {12, 256},  // up
    {13, 259},  // right
    {14, 257},  // down
    {15, 262},  // page up
    {16, 263},  // page down
    {22, 267},  // delete
    {34, 294},  // numeric pad multiply
    {35, 292},  // add
    {37, 293},  // subtract
    {38, 291},  // decimal
    {39, 295},  // divide
};
// clang-format on

// Numeric pad 0 to 9 and F1 to F12 are runs of consecutive codes on both sides.
constexpr uint8_t kFirstPadDigit = 24, kLastPadDigit = 33;
constexpr int32_t kFirstPadDigitCode = 281;
constexpr uint8_t kFirstFunctionKey = 40, kLastFunctionKey = 51;
constexpr int32_t kFirstFunctionKeyCode = 269;

// Host modifier bits: shift, alternate, command (Ctrl on Windows), control.
constexpr uint8_t kVstShift = 1, kVstAlternate = 2, kVstCommand = 4, kVstControl = 8;
constexpr uint32_t kPanelControlBit = 4;  // the host's control key has a flag of its own

int16_t ToEdge(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

}  // namespace

int32_t TranslateVstKey(const Vst2::KeyCode& key) {
  const uint8_t v = key.virtualKey;
  if (v >= kFirstPadDigit && v <= kLastPadDigit) return kFirstPadDigitCode + (v - kFirstPadDigit);
  if (v >= kFirstFunctionKey && v <= kLastFunctionKey)
    return kFirstFunctionKeyCode + (v - kFirstFunctionKey);
  const auto* row = std::find_if(std::begin(kKeyRows), std::end(kKeyRows),
                                 [v](const KeyRow& r) { return r.virtualKey == v; });
  return row != std::end(kKeyRows) ? row->code : key.character;
}

uint32_t TranslateVstKeyModifiers(uint8_t modifiers) {
  uint32_t flags = 0;
  if (modifiers & kVstShift) flags |= UL::kModShift;
  if (modifiers & kVstAlternate) flags |= UL::kModAlt;
  if (modifiers & kVstCommand) flags |= UL::kModCtrl;
  if (modifiers & kVstControl) flags |= kPanelControlBit;
  return flags;
}

bool CVst2View::FindRootPanel() {
  if (m_rootPanel) return true;
  if (m_instanceGone) return false;
  CQelSystemObject* instance = m_processor.Instance();
  auto* views = instance ? static_cast<CQelViewObject*>(instance->viewObject) : nullptr;
  // Panels of another kind have no window to put into the host's.
  m_rootPanel = views ? dynamic_cast<CRootPanel*>(views->FindRootPanel(kMainPanelName)) : nullptr;
  return m_rootPanel != nullptr;
}

// Hosts size their window from this before they open the editor: the panel's size is known
// from open on.
bool CVst2View::GetRect(Vst2::EditorRect** out) {
  if (!out || !FindRootPanel()) return false;
  const GT::CRect r = m_rootPanel->ViewToScreenRectRounded(m_rootPanel->GetRect());
  m_rect = {ToEdge(r.top), ToEdge(r.left), ToEdge(r.bottom), ToEdge(r.right)};
  *out = &m_rect;
  return true;
}

void CVst2View::OnRootPanelDeleted(CRootPanel& panel) {
  if (&panel != m_rootPanel) return;
  m_rootPanel = nullptr;
  m_systemWindow = nullptr;
  m_instanceGone = true;
}

void CVst2View::ResizeHostWindow(const GT::CSize& size) {
  if (!m_rootPanel || !m_systemWindow) return;
  // A host that resizes its own window keeps its frame and layout in step; the others get
  // their window resized under them.
  char sizeWindow[] = "sizeWindow";
  const bool hostResized = m_processor.CallHost(Vst2::HostOp::kCanDo, 0, 0, sizeWindow) == 1 &&
                           m_processor.CallHost(Vst2::HostOp::kSizeWindow, size.cx, size.cy) != 0;
  Vst2ViewPlatform::ResizeWindows(*m_rootPanel, size, hostResized);
}

CVst2ViewA::~CVst2ViewA() {
  if (IsOpen()) Close();
}

bool CVst2ViewA::Open(void* parentWindow) {
  if (!parentWindow) return false;
  if (IsOpen()) Close();  // a host that opens again without closing moves the panel
  if (!FindRootPanel()) return false;
  m_systemWindow = parentWindow;
  m_rootPanel->SetHostWindow(static_cast<GT::WindowHandle>(parentWindow));
  m_rootPanel->SetEditorLink(this);
  m_rootPanel->RequestOpen();
  m_rootPanel->OnActivate(true);
  GT::CApplication::GetInstance().mainWindow = FindHostMainWindow();
  return m_processor.StartEditorServices();
}

void CVst2ViewA::Close() {
  if (!IsOpen()) return;
  m_rootPanel->OnActivate(false);
  m_rootPanel->RequestClose();
  // The panel stays known for the next open, but no longer leads back to this editor.
  m_rootPanel->SetEditorLink(nullptr);
  m_rootPanel->SetHostWindow(nullptr);
  m_systemWindow = nullptr;
}

bool CVst2ViewA::OnKeyDown(const Vst2::KeyCode& key) { return SendKey(UL::CKeyEvent::kDown, key); }

bool CVst2ViewA::OnKeyUp(const Vst2::KeyCode& key) { return SendKey(UL::CKeyEvent::kUp, key); }

bool CVst2ViewA::SendKey(int32_t kind, const Vst2::KeyCode& key) {
  if (!m_rootPanel) return false;
  UL::CKeyEvent event;
  event.kind = kind;
  event.keyCode = TranslateVstKey(key);
  event.modifiers = TranslateVstKeyModifiers(key.modifiers);
  return m_rootPanel->OnKey(event);
}
