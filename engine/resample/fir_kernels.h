#pragma once
// Low-pass kernels of the sample-rate converter, built by tools/fir_kernel_gen.cpp.
//
// Each holds one half of a symmetric linear-phase filter, centre tap first: value n is the
// tap at distance n on both sides, in steps of the up-sampled rate. A kernel is named after
// R (up-sampled rate / lower of the two rates) and its number of stored values. Values are
// unscaled: value 0 plus twice the rest is 1 within 0.00015. The data is read-only and is
// in place before any code runs.
#include <span>

extern const std::span<const float> FirKernel4x43;
extern const std::span<const float> FirKernel8x84;
extern const std::span<const float> FirKernel12x126;
extern const std::span<const float> FirKernel147x1524;
extern const std::span<const float> FirKernel160x1658;
extern const std::span<const float> FirKernel320x3315;
extern const std::span<const float> FirKernel441x4568;
extern const std::span<const float> FirKernel640x6629;
extern const std::span<const float> FirKernel1280x13257;
