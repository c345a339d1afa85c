#include <gtest/gtest.h>

#include <memory>

#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/vt6_sim.h"

namespace {

std::unique_ptr<CVt6Sim> MakeSim(float rate, CVt6Sim::Role role = CVt6Sim::Role::Full) {
  auto sim = std::make_unique<CVt6Sim>(rate, role);
  CDspSimHandle handle(sim.get());
  handle.SetSampleRate(rate);
  handle.Activate();
  sim->Setup();
  return sim;
}

}  // namespace

TEST(Simulator, SetupBuildsTables) {
  auto sim = MakeSim(96000.0f);
  EXPECT_EQ(sim->RegisterCount(), 1330);
  EXPECT_EQ(sim->ProgramCount(), 6);
  EXPECT_EQ(sim->Ramps().size(), 866u);
}
