#pragma once
// The output level meter: the largest absolute sample of each channel since the
// last reading. The rendering thread raises the peaks, any thread takes one;
// neither waits for the other.
#include <atomic>
#include <cstdint>

class CPeakMeter {
 public:
  // Raises the peaks to a block's peaks.
  void Merge(float left, float right);
  // The same for the samples of a block.
  void MergeBlock(const float* left, const float* right, int32_t frames);
  // Channel 0 (left) or 1 (right), and a new measurement begins; 0 for another channel.
  float Take(int32_t channel);

 private:
  std::atomic<float> m_peaks[2] = {0.0f, 0.0f};
};
