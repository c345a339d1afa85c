#pragma once
// Turns the LFO state of voice 0, sampled once per rendered sample, into one
// brightness 0..1 per display refresh. One thread at a time accumulates (the
// one rendering voice 0) while another reads; neither waits for the other.
#include <atomic>
#include <cstdint>

class CLfoLedMeter {
 public:
  CLfoLedMeter() = default;

  // One sample: the marker register (it changes once per LFO period) and the level.
  void Accumulate(float marker, float level);
  // One display refresh.
  float GetLevel();

  // Registers of voice 0 that its program writes from the LFO state every sample.
  static constexpr int kMarkerRegister = 28;
  static constexpr int kLevelRegister = 29;

  static constexpr int32_t kRefreshIntervalMs = 50;
  static constexpr int32_t kSamplesPerMs = 96;  // whatever the engine rate

 private:
  // The accumulating thread's.
  float m_previousMarker = 0.0f;
  int32_t m_samplesSinceMark = 0;
  double m_levelTotal = 0.0;
  int64_t m_levelSamples = 0;

  // Published to the reader: the period (samples between the last two marks),
  // and the running level total and sample count under a sequence number that
  // is odd while they are being written.
  std::atomic<int32_t> m_period{0};
  std::atomic<uint32_t> m_sequence{0};
  std::atomic<double> m_publishedTotal{0.0};
  std::atomic<int64_t> m_publishedSamples{0};

  // The reader's.
  int32_t m_refreshInterval = kRefreshIntervalMs;
  int32_t m_phase = 0;
  int32_t m_samplesPerMs = kSamplesPerMs;
  double m_readTotal = 0.0;  // the totals at the last reading that took the mean
  int64_t m_readSamples = 0;
};
