// The osc stages in eight lanes against the same stages one voice at a time.
#include <gtest/gtest.h>

#include "engine/sim/tests/voice_lanes_fixture.h"
