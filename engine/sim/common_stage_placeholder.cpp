// Stands in for the common stage until it exists: silent, no constants of its own.
#include "engine/sim/vt6_sim.h"

void CVt6Sim::RunCommon() {
  commonOutput[0] = 0.0f;
  commonOutput[1] = 0.0f;
}

void CVt6Sim::SetupCommonConstants(const ConstantRate& rate) {}
