#pragma once
// Turns the LFO state of voice 0, sampled once per rendered sample, into one
// brightness 0..1 per display refresh. Takes no lock; its owner guards it.
#include <cstdint>

class CLfoLedMeter {
 public:
  CLfoLedMeter() = default;

  // One sample: the marker register (it changes once per LFO period) and the level.
  void Accumulate(float marker, float level);
  // One display refresh.
  float GetLevel();

  static constexpr int32_t kRefreshIntervalMs = 50;
  static constexpr int32_t kSamplesPerMs = 96;  // whatever the engine rate

 private:
  float m_previousMarker = 0.0f;
  int32_t m_period = 0;  // samples between the last two marks
  int32_t m_samplesSinceMark = 0;
  int32_t m_refreshInterval = kRefreshIntervalMs;
  int32_t m_phase = 0;
  int32_t m_levelCount = 0;
  int32_t m_samplesPerMs = kSamplesPerMs;
  float m_levelSum = 0.0f;
};
