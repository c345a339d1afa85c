// Test entry: GoogleTest, optionally with the engine's floating-point modes.
#include <gtest/gtest.h>
#if defined(VELTRA_TEST_FTZ)
#include <xmmintrin.h>
#include <pmmintrin.h>
#endif

int main(int argc, char** argv) {
#if defined(VELTRA_TEST_FTZ)
  // The engine always renders with these modes; its tests must see the same numbers.
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
  _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
