#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel/view/key_operator.h"
#include "qel/view/wheel_operator.h"

namespace {

// Records the steps the operators ask for; the index count is set by the test.
class CStepLog : public IQelSingleControl {
 public:
  const CQelControl* GetControl() const override { return nullptr; }
  CQelControl* GetControl() override { return nullptr; }
  int32_t GetIndexCount() override { return count; }
  void SetIndex(int32_t, bool) override {}
  void Step(int32_t delta) override { steps.push_back(delta); }

  int32_t count = 128;
  std::vector<int32_t> steps;
};

constexpr uint32_t kShift = 1;
constexpr uint32_t kCtrl = 2;

// Each case: index count, modifiers, arrow key or wheel notches, inverted, the step asked for.
TEST(ControlOperatorTest, ArrowAndWheelStepsScaleWithTheModifiersAndTheIndexCount) {
  struct Case {
    int32_t count;
    uint32_t modifiers;
    int32_t keyCode;
    double notches;
    bool inverted;
    int32_t step;
  };
  // clang-format off
  const Case cases[] = {
      // Arrows: up and right +1, down and left -1; Shift by half the count, at most 10.
      {128, 0,      256, 0, false, 1},   {128, 0,      259, 0, false, 1},
      {128, 0,      257, 0, false, -1},  {128, 0,      258, 0, false, -1},
      {20,  kShift, 256, 0, false, 10},  {7,   kShift, 256, 0, false, 3},
      {1,   kShift, 256, 0, false, 0},   {8,   kShift, 257, 0, false, -4},
      {128, kCtrl,  256, 0, false, 1},   {128, 0,      256, 0, true,  -1},
      {20,  kShift, 258, 0, true,  10},
      // Wheel: whole notches; Ctrl times half the count, at most 10; Shift changes nothing.
      {128, 0,      0,   1.0,  false, 1},  {128, 0,     0, -3.0, false, -3},
      {128, 0,      0,   0.9,  false, 0},  {128, 0,     0, -1.7, false, -1},
      {20,  kCtrl,  0,   2.0,  false, 20}, {7,   kCtrl, 0, 1.0,  false, 3},
      {128, kShift, 0,   2.0,  false, 2},  {128, 0,     0, 2.0,  true,  -2},
  };
  // clang-format on
  for (const Case& t : cases) {
    CStepLog log;
    log.count = t.count;
    if (t.keyCode != 0) {
      CQelSingleKeyOperator keys(log);
      keys.SetDirectionInverted(t.inverted);
      EXPECT_TRUE(keys.OnKey({UL::CKeyEvent::kDown, t.keyCode, t.modifiers}));
      EXPECT_EQ(log.steps, std::vector<int32_t>{t.step}) << t.count << " key " << t.keyCode;
      EXPECT_EQ(keys.GetState(), CQelSingleKeyOperator::kFirstDelay);
      EXPECT_TRUE(keys.OnKey({UL::CKeyEvent::kUp, t.keyCode, t.modifiers}));
      EXPECT_EQ(keys.GetState(), CQelSingleKeyOperator::kCommitPending);
      EXPECT_EQ(log.steps.size(), 1u);
    } else {
      CQelSingleWheelOperator wheel(log);
      wheel.SetDirectionInverted(t.inverted);
      EXPECT_EQ(wheel.GetStep(UL::CWheelInfo(0, t.notches, {}, t.modifiers)), t.step)
          << t.count << " wheel " << t.notches;
    }
  }
}

TEST(ControlOperatorTest, OtherKeysAndEventKindsAreNotTaken) {
  CStepLog log;
  CQelSingleKeyOperator keys(log);
  // Enter, Escape, Page Up, Page Down, Home, End and a letter, as the windows translate them.
  for (int32_t virtualKey : {0x0D, 0x1B, 0x21, 0x22, 0x24, 0x23, 0x41}) {
    const int32_t code = UL::TranslateVirtualKey(virtualKey);
    EXPECT_FALSE(keys.OnKey({UL::CKeyEvent::kDown, code, 0})) << code;
    EXPECT_FALSE(keys.OnKey({UL::CKeyEvent::kUp, code, 0})) << code;
  }
  EXPECT_FALSE(keys.OnKey({UL::CKeyEvent::kOther, 256, 0}));
  EXPECT_TRUE(log.steps.empty());
  EXPECT_EQ(keys.GetState(), CQelSingleKeyOperator::kIdle);
}

}  // namespace
