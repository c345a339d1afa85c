/*
 * Checks that the highest routed id resolves to the last routing row.
 */
#include <gtest/gtest.h>

#include "engine/control/prm_dsp_vt6.h"

TEST(ParamLayer, Builds) { EXPECT_EQ(CPrmDSPVt6::PositionOf(1327), 180); }
