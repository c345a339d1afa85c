// Without a window system no key is ever held.
#include "ul/input_events.h"

namespace UL {

// No key is ever reported held, so each maker below passes zero modifiers or a false Alt to the
// version that takes the state explicitly.
uint32_t GetKeyModifiers() { return 0; }
bool IsAltDown() { return false; }
CKeyEvent MakeKeyEvent(uint32_t message, int32_t virtualKey) {
  return MakeKeyEvent(message, virtualKey, 0);
}
uint32_t GetMouseModifiers(uint32_t message, uint32_t keyState) {
  return GetMouseModifiers(message, keyState, false);
}
CMouseEvent MakeMouseEvent(uint32_t message, const GT::CPoint& point, uint32_t keyState) {
  return MakeMouseEvent(message, point, keyState, false);
}
CWheelInfo MakeWheelInfo(uint32_t message, int16_t delta, const GT::CPoint& point,
                         uint32_t keyState) {
  // The delta is still turned into notches by the shared maker.
  return MakeWheelInfo(message, delta, point, keyState, false);
}
// Alt is never down here, so the code returns unchanged.
int32_t AddAltKeyBit(int32_t code) { return code; }

}  // namespace UL
