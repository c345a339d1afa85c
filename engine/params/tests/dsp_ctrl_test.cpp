#include <gtest/gtest.h>

#include "engine/params/dsp_ctrl.h"
#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/vt6_sim.h"

namespace {

TEST(DspCtrl, SmoothingTimeIndices) {
  struct Case {
    int32_t newValue, previous, index;
  } const cutoff[] = {{100, 100, 15}, {101, 100, 12}, {98, 100, 9}, {103, 100, 6},
                      {104, 100, 5},  {200, 100, 5},  {0, 255, 5}};
  for (const Case& c : cutoff)
    EXPECT_EQ(CDSPCtrl::CutoffTimeIndex(c.newValue, c.previous), c.index)
        << c.previous << " -> " << c.newValue;
  struct Volume {
    int32_t volume, index;
    // clang-format off
  } const volume[] = {{0, 15}, {4, 15}, {5, 14}, {10, 9}, {17, 2}, {18, 1}, {200, 1}, {-3, 15}};
  for (const Volume& v : volume) EXPECT_EQ(CDSPCtrl::VolumeTimeIndex(v.volume), v.index) << v.volume;
}

TEST(DspCtrl, EngineRateCorrection) {
  // At 48000 an increment doubles, a loss d becomes 1 - (1 - d)^2, a retention c becomes c^2.
  EXPECT_FLOAT_EQ(CDSPCtrl::CorrectIncrement(0.01f, 48000), 0.02f);
  EXPECT_FLOAT_EQ(CDSPCtrl::CorrectLoss(0.1f, 48000), 1.0f - 0.9f * 0.9f);
  EXPECT_FLOAT_EQ(CDSPCtrl::CorrectRetention(0.9f, 48000), 0.81f);
  EXPECT_FLOAT_EQ(CDSPCtrl::CorrectIncrement(0.01f, 192000), 0.005f);
  // At exactly 96000 nothing changes, not even by rounding.
  for (float x : {0.0f, 0.3f, 0.999f, 1.0f}) {
    EXPECT_EQ(CDSPCtrl::CorrectIncrement(x, 96000), x);
    EXPECT_EQ(CDSPCtrl::CorrectLoss(x, 96000), x);
    EXPECT_EQ(CDSPCtrl::CorrectRetention(x, 96000), x);
  }
}

TEST(DspCtrl, VarianceCurves) {
  const CLinearCurve linear;
  const CCubeCurve cube;
  EXPECT_EQ(linear[0], 0.5f);
  EXPECT_EQ(linear[128], 1.0f);
  EXPECT_EQ(linear[255], 1.49609375f);
  EXPECT_EQ(cube[128], 1.0f);  // the default condition leaves the spread as it is
  EXPECT_NEAR(cube[255], 7.8, 0.05);
  EXPECT_LT(cube[0], 1e-5f);
  EXPECT_EQ(linear[-7], linear[0]);
  EXPECT_EQ(cube[999], cube[255]);
}

class TestModule : public CDSPCtrl {
 public:
  using CDSPCtrl::CDSPCtrl;
  using CDSPCtrl::WriteCoefficient;
  using CDSPCtrl::WriteSmoothable;
};
// clang-format on

TEST(DspCtrl, WritesAtOnceOrThroughTheRamp) {
  CVt6Sim sim(96000.0f);
  CDspSimHandle handle(&sim);
  handle.Activate();
  sim.Setup();
  TestModule module(&handle, 0);
  const int smoothed = 3;  // "Master Tune" of voice 0, kind 1
  const int coefficient = 5;  // "Portamento OnOff" of voice 0, kind 0
  ASSERT_EQ(sim.Registers()[smoothed].kind, 1);
  ASSERT_EQ(sim.Registers()[coefficient].kind, 0);

  module.WriteSmoothable(true, smoothed, 0.5f);
  EXPECT_EQ(sim.ReadValue(smoothed), 0.5f);
  module.WriteSmoothable(false, smoothed, 1.0f);
  EXPECT_EQ(sim.ReadValue(smoothed), 0.5f);  // the ramp moves it while the simulator renders
  EXPECT_EQ(sim.ActiveRamps().size(), 1u);
  module.WriteCoefficient(coefficient, 1.0f);
  EXPECT_EQ(sim.ReadValue(coefficient), 1.0f);
}

}  // namespace
