/*
 * Checks the pure translation from window messages to the toolkit's input events. It covers the
 * virtual-key table and event kinds taken from the message number. It checks modifiers from
 * key-state bits, the right-button messages and the separate alt flag. It also checks wheel deltas
 * turned into fractional steps.
 */
#include "ul/input_events.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyCodeTable, TranslatesTheListedKeysAndPassesTheRest) {
  struct Case {
    int32_t virtualKey;
    int32_t code;
  };
  // The listed keys map, in table order, onto the consecutive codes 256 through 295. Anything not
  // listed passes through unchanged, 0 and 255 included.
  const Case cases[] = {
      {38, 256},
      {40, 257},
      {37, 258},
      {39, 259},
      {36, 260},
      {35, 261},
      {33, 262},
      {34, 263},
      {13, 264},
      {27, 265},
      {8, 266},
      {46, 267},
      {9, 268},
      {112, 269},
      {113, 270},
      {114, 271},
      {115, 272},
      {116, 273},
      {117, 274},
      {118, 275},
      {119, 276},
      {120, 277},
      {121, 278},
      {122, 279},
      {123, 280},
      {96, 281},
      {97, 282},
      {98, 283},
      {99, 284},
      {100, 285},
      {101, 286},
      {102, 287},
      {103, 288},
      {104, 289},
      {105, 290},
      {110, 291},
      {107, 292},
      {109, 293},
      {106, 294},
      {111, 295},
      // Unchanged: Insert, letters, digits, space, Shift, Ctrl, F13, the numeric-pad separator.
      {45, 45},
      {65, 65},
      {90, 90},
      {48, 48},
      {57, 57},
      {32, 32},
      {16, 16},
      {17, 17},
      {124, 124},
      {108, 108},
      {0, 0},
      {255, 255}};
  for (const Case& c : cases)
    EXPECT_EQ(UL::TranslateVirtualKey(c.virtualKey), c.code) << c.virtualKey;
}

TEST(KeyEvent, KindFromTheMessageAndModifiersAsGiven) {
  struct Case {
    uint32_t message;
    int32_t kind;
  };
  const Case cases[] = {{0x0100, UL::CKeyEvent::kDown},
                        {0x0101, UL::CKeyEvent::kUp},
                        {0x0104, UL::CKeyEvent::kOther},  // WM_SYSKEYDOWN
                        {0x0102, UL::CKeyEvent::kOther}};
  for (const Case& c : cases) {
    // Virtual key 101 maps to 286 through the table. The modifiers come back exactly as given,
    // whatever the message.
    const UL::CKeyEvent event = UL::MakeKeyEvent(c.message, 101, UL::kModShift | UL::kModAlt);
    EXPECT_EQ(event.kind, c.kind) << c.message;
    EXPECT_EQ(event.keyCode, 286);
    EXPECT_EQ(event.modifiers, UL::kModShift | UL::kModAlt);
  }
}

TEST(MouseEvent, KindsAndModifiersOfEachMessage) {
  struct Case {
    uint32_t message;
    uint32_t keyState;
    bool alt;
    int32_t kind;
    uint32_t modifiers;
  };
  // Key-state bit 0x0004 gives Shift and 0x0008 gives Ctrl. The right-button modifier comes from
  // the message alone, never from bit 0x0002, and the alt argument adds Alt.
  const Case cases[] = {
      {0x0200, 0x0002, false, UL::CMouseEvent::kMove,
       0},  // right button held: a move never has bit 2
      {0x0201, 0x0004, false, UL::CMouseEvent::kDown, UL::kModShift},
      {0x0202, 0x0008, false, UL::CMouseEvent::kUp, UL::kModCtrl},
      {0x0203, 0, false, UL::CMouseEvent::kDoubleClick, 0},
      {0x0204, 0x000C, false, UL::CMouseEvent::kDown,
       UL::kModShift | UL::kModCtrl | UL::kModRightButton},
      {0x0205, 0, true, UL::CMouseEvent::kUp, UL::kModRightButton | UL::kModAlt},
      {0x0206, 0, false, UL::CMouseEvent::kDoubleClick, UL::kModRightButton},
      {0x0207, 0, false, UL::CMouseEvent::kOther, 0},  // middle button
  };
  for (const Case& c : cases) {
    const UL::CMouseEvent event =
        UL::MakeMouseEvent(c.message, GT::CPoint(5, -7), c.keyState, c.alt);
    EXPECT_EQ(event.kind, c.kind) << std::hex << c.message;
    EXPECT_EQ(event.modifiers, c.modifiers) << std::hex << c.message;
    EXPECT_EQ(event.point, GT::CPoint(5, -7));
  }
}

TEST(WheelInfo, StepsAreNotchesOf120) {
  struct Case {
    int16_t delta;
    double steps;
  };
  // Steps are the delta divided by 120, so half a notch is 0.5. The most negative delta gives a
  // fractional -273.07.
  const Case cases[] = {{-120, -1.0}, {60, 0.5}, {240, 2.0}, {0, 0.0}, {-32768, -32768 / 120.0}};
  for (const Case& c : cases) {
    UL::CWheelInfo info =
        UL::MakeWheelInfo(UL::kMsgMouseWheel, c.delta, GT::CPoint(1, 2), 0x0008, false);
    EXPECT_EQ(info.steps, c.steps) << c.delta;
    EXPECT_EQ(info.kind, 0);
    EXPECT_EQ(info.modifiers, UL::kModCtrl);
    EXPECT_EQ(info.GetPoint(), GT::CPoint(1, 2));
    // The point can be replaced and reads back as set.
    info.SetPoint(GT::CPoint(3, 4));
    EXPECT_EQ(info.GetPoint(), GT::CPoint(3, 4));
  }
}

}  // namespace
