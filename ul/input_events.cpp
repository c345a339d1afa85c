#include "ul/input_events.h"

#include <array>

namespace UL {
namespace {

// Virtual keys with codes of their own, in code order from kFirstKeyCode. The numeric-pad
// operators follow the order decimal, add, subtract, multiply, divide, which is not the
// virtual-key order.
constexpr std::array<int32_t, 40> kTranslatedKeys = {
    38,  40,  37,  39,  36,  35,  33,  34,  // up, down, left, right, home, end, prior, next
    13,  27,  8,   46,  9,  // return, escape, back, delete, tab
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,  // F1 to F12
    96,  97,  98,  99,  100, 101, 102, 103, 104, 105,  // numeric pad 0 to 9
    110, 107, 109, 106, 111};  // . + - * /

}  // namespace

int32_t TranslateVirtualKey(int32_t virtualKey) {
  for (size_t i = 0; i < kTranslatedKeys.size(); ++i)
    if (kTranslatedKeys[i] == virtualKey) return kFirstKeyCode + static_cast<int32_t>(i);
  return virtualKey;
}

CKeyEvent MakeKeyEvent(uint32_t message, int32_t virtualKey, uint32_t modifiers) {
  CKeyEvent event;
  event.kind = message == kMsgKeyDown ? CKeyEvent::kDown
               : message == kMsgKeyUp ? CKeyEvent::kUp
                                      : CKeyEvent::kOther;
  event.keyCode = TranslateVirtualKey(virtualKey);
  event.modifiers = modifiers;
  return event;
}

uint32_t GetMouseModifiers(uint32_t message, uint32_t keyState, bool altDown) {
  uint32_t modifiers = 0;
  if (keyState & kMkShift) modifiers |= kModShift;
  if (keyState & kMkControl) modifiers |= kModCtrl;
  if (message == kMsgRButtonDown || message == kMsgRButtonUp || message == kMsgRButtonDblClk)
    modifiers |= kModRightButton;
  if (altDown) modifiers |= kModAlt;
  return modifiers;
}

int32_t GetMouseEventKind(uint32_t message) {
  switch (message) {
    case kMsgMouseMove: return CMouseEvent::kMove;
    case kMsgLButtonDown:
    case kMsgRButtonDown: return CMouseEvent::kDown;
    case kMsgLButtonUp:
    case kMsgRButtonUp: return CMouseEvent::kUp;
    case kMsgLButtonDblClk:
    case kMsgRButtonDblClk: return CMouseEvent::kDoubleClick;
    default: return CMouseEvent::kOther;
  }
}

CMouseEvent MakeMouseEvent(uint32_t message, const GT::CPoint& point, uint32_t keyState,
                           bool altDown) {
  CMouseEvent event;
  event.kind = GetMouseEventKind(message);
  event.point = point;
  event.modifiers = GetMouseModifiers(message, keyState, altDown);
  return event;
}

CWheelInfo MakeWheelInfo(uint32_t message, int16_t delta, const GT::CPoint& point,
                         uint32_t keyState, bool altDown) {
  // One notch of the wheel is 120 units.
  return CWheelInfo(0, delta / 120.0, point, GetMouseModifiers(message, keyState, altDown));
}

}  // namespace UL
