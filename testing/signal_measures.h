#pragma once
// Measures of a rendered signal that the sound tests compare with what they expect.
#include <vector>

namespace TestSupport {

// Frequency in Hz from the rising crossings of the signal's mean, interpolated; 0 with fewer
// than two crossings.
double MeasureFrequency(const std::vector<float>& x, double rate);
// Frequency in Hz of the strongest repetition of the signal with a period between
// rate / maxFreq and rate / minFreq samples (autocorrelation, parabolic peak); suits signals
// with several crossings per cycle. 0 if the block is shorter than two longest periods.
double MeasureFrequencyByAutocorrelation(const std::vector<float>& x, double rate, double minFreq,
                                         double maxFreq);
// Magnitude of the block's transform at `freq` (Goertzel over the whole block).
double GoertzelMagnitude(const std::vector<float>& x, double freq, double rate);
// Amplitude of the component at `freq`: the magnitude scaled by the block's length.
double Amplitude(const std::vector<float>& x, double freq, double rate);
// Amplitudes of harmonics 1 to `count` of `fundamental`; index 0 holds harmonic 1.
std::vector<double> HarmonicAmplitudes(const std::vector<float>& x, double fundamental, int count,
                                       double rate);
// Root mean square of the block.
double Rms(const std::vector<float>& x);
// 20 log10 of an amplitude ratio.
double Db(double ratio);

}  // namespace TestSupport
