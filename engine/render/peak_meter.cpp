/*
 * Peaks live in atomics: Merge raises a channel's peak by compare-exchange and Take swaps in zero,
 * so the rendering thread and a reader never lock; MergeBlock reduces a block to its two peaks
 * first.
 */
#include "engine/render/peak_meter.h"

#include <algorithm>
#include <cmath>

namespace {

float PeakOf(const float* samples, int32_t frames) {
  float peak = 0.0f;
  // std::max keeps the running peak when a sample is NaN, so NaN never becomes the peak.
  for (int32_t j = 0; j < frames; ++j) peak = std::max(peak, std::fabs(samples[j]));
  return peak;
}

}  // namespace

void CPeakMeter::Merge(float left, float right) {
  const float block[2] = {left, right};
  for (int c = 0; c < 2; ++c) {
    // A failed exchange reloads peak, so the loop ends once the stored peak is at least the
    // block's.
    float peak = m_peaks[c].load(std::memory_order_relaxed);
    // A reader that takes the peak in between makes the exchange fail and retry.
    while (block[c] > peak &&
           !m_peaks[c].compare_exchange_weak(peak, block[c], std::memory_order_relaxed)) {
    }
  }
}

void CPeakMeter::MergeBlock(const float* left, const float* right, int32_t frames) {
  if (frames > 0) Merge(PeakOf(left, frames), PeakOf(right, frames));
}

float CPeakMeter::Take(int32_t channel) {
  if (channel < 0 || channel > 1) return 0.0f;
  return m_peaks[channel].exchange(0.0f, std::memory_order_relaxed);
}
