#pragma once
// Measures of a rendered signal that the sound tests compare with what they expect.
#include <vector>

namespace TestSupport {

// Frequency in Hz from the rising crossings of the signal's mean, interpolated; 0 with fewer
// than two crossings.
double MeasureFrequency(const std::vector<float>& x, double rate);
// Magnitude of the block's transform at `freq` (Goertzel over the whole block).
double GoertzelMagnitude(const std::vector<float>& x, double freq, double rate);
// Amplitude of the component at `freq`: the magnitude scaled by the block's length.
double Amplitude(const std::vector<float>& x, double freq, double rate);

}  // namespace TestSupport
