#pragma once
// The records through which window messages reach the panels: key, mouse and wheel events
// with one set of modifier flags. The translations here are plain functions of the message
// and its words; the platform file adds the makers that read the live keyboard state.
#include <cstdint>

#include "toolkit/value_types.h"

namespace UL {

// Modifier flags of key, mouse and wheel events; no other bit is ever set.
enum : uint32_t {
  kModShift = 1,
  kModCtrl = 2,
  kModRightButton = 4,  // mouse events from the right button only
  kModAlt = 8,
};

// Window message numbers the makers understand (the system's values).
enum : uint32_t {
  kMsgKeyDown = 0x0100,
  kMsgKeyUp = 0x0101,
  kMsgMouseMove = 0x0200,
  kMsgLButtonDown = 0x0201,
  kMsgLButtonUp = 0x0202,
  kMsgLButtonDblClk = 0x0203,
  kMsgRButtonDown = 0x0204,
  kMsgRButtonUp = 0x0205,
  kMsgRButtonDblClk = 0x0206,
  kMsgMouseWheel = 0x020A,
};

// Key-state bits of a mouse message's wParam.
enum : uint32_t { kMkShift = 0x0004, kMkControl = 0x0008 };

// Our own key codes for the cursor, editing, function and numeric-pad keys start here, above
// every virtual-key code, so that the codes passed through unchanged never collide with them.
constexpr int32_t kFirstKeyCode = 256;

struct CKeyEvent {
  enum : int32_t { kOther = 0, kDown = 1, kUp = 2 };
  int32_t kind = kOther;
  int32_t keyCode = 0;
  uint32_t modifiers = 0;
};

struct CMouseEvent {
  enum : int32_t { kDown = 0, kUp = 1, kDoubleClick = 2, kMove = 3, kOther = -1 };
  int32_t kind = kOther;
  GT::CPoint point;
  uint32_t modifiers = 0;
};

class CWheelInfo {
 public:
  CWheelInfo() = default;
  CWheelInfo(int32_t k, double s, const GT::CPoint& p, uint32_t m)
      : kind(k), steps(s), point(p), modifiers(m) {}

  virtual void SetPoint(const GT::CPoint& p) { point = p; }
  virtual GT::CPoint GetPoint() { return point; }

  int32_t kind = 0;
  double steps = 0.0;  // notches, positive away from the user
  GT::CPoint point;
  uint32_t modifiers = 0;
};

// The key code of a virtual key: the keys of the table get codes 256 to 295, every other
// virtual key passes unchanged.
int32_t TranslateVirtualKey(int32_t virtualKey);

// The makers with the modifier state given; the platform file supplies the ones that read it.
CKeyEvent MakeKeyEvent(uint32_t message, int32_t virtualKey, uint32_t modifiers);
// Shift and Ctrl from the message's key-state word, the right-button bit from the message,
// Alt from the caller.
uint32_t GetMouseModifiers(uint32_t message, uint32_t keyState, bool altDown);
// Kind of a mouse message; messages other than the move and the left and right button ones
// give CMouseEvent::kOther.
int32_t GetMouseEventKind(uint32_t message);
CMouseEvent MakeMouseEvent(uint32_t message, const GT::CPoint& point, uint32_t keyState,
                           bool altDown);
CWheelInfo MakeWheelInfo(uint32_t message, int16_t delta, const GT::CPoint& point,
                         uint32_t keyState, bool altDown);

// Live keyboard state (platform file): Shift and Ctrl from the thread's key state, Alt from
// the physical one.
uint32_t GetKeyModifiers();
bool IsAltDown();
CKeyEvent MakeKeyEvent(uint32_t message, int32_t virtualKey);
uint32_t GetMouseModifiers(uint32_t message, uint32_t keyState);
CMouseEvent MakeMouseEvent(uint32_t message, const GT::CPoint& point, uint32_t keyState);
CWheelInfo MakeWheelInfo(uint32_t message, int16_t delta, const GT::CPoint& point,
                         uint32_t keyState);
// The code with bit 15 added while Alt is down.
int32_t AddAltKeyBit(int32_t code);

}  // namespace UL
