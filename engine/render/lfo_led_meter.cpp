#include "engine/render/lfo_led_meter.h"

void CLfoLedMeter::Accumulate(float marker, float level) {
  // A marker that is not a number fails the second test and so counts as unchanged.
  if (marker != m_previousMarker && marker >= 0.0f) {
    m_period.store(m_samplesSinceMark, std::memory_order_relaxed);
    m_samplesSinceMark = 0;
  }
  // Running totals, so that the reader takes the mean since its last reading
  // without resetting anything the accumulating thread owns.
  m_levelTotal += level;
  ++m_levelSamples;
  ++m_samplesSinceMark;
  m_previousMarker = marker;
  const uint32_t sequence = m_sequence.load(std::memory_order_relaxed);
  m_sequence.store(sequence + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  m_publishedTotal.store(m_levelTotal, std::memory_order_relaxed);
  m_publishedSamples.store(m_levelSamples, std::memory_order_relaxed);
  m_sequence.store(sequence + 2, std::memory_order_release);
}

float CLfoLedMeter::GetLevel() {
  const int32_t p = m_period.load(std::memory_order_relaxed) / m_samplesPerMs;
  const int32_t i = m_refreshInterval;
  float x;
  if (p < 2 * i) {
    // Faster than two refreshes: blink, dimmer the longer the period.
    x = m_phase == 0 ? 1.0f : static_cast<float>(100 - p) * 0.01f;
    if (++m_phase >= 2) m_phase = 0;
  } else if (p < 4 * i) {
    // A square wave drawn at the refresh rate, with sloped edges.
    const int32_t d = p / 2;
    const int32_t u = (m_phase * i) % p;
    const int32_t w = ((m_phase + 1) * i) % p;
    if (u < d && w < d)
      x = 1.0f;
    else if (u < d)
      x = 2.0f * static_cast<float>(d - u) / static_cast<float>(i) - 1.0f;
    else if (w < d)
      x = 2.0f * static_cast<float>(w) / static_cast<float>(i) - 1.0f;
    else
      x = -1.0f;
    if (++m_phase >= p) m_phase = 0;
  } else {
    // Slow enough to follow: the mean level since the last such reading. The
    // writer's update is a few instructions; a reading that keeps meeting one
    // half written keeps the last reading's totals.
    double total = m_readTotal;
    int64_t samples = m_readSamples;
    for (int attempt = 0; attempt < 16; ++attempt) {
      const uint32_t before = m_sequence.load(std::memory_order_acquire);
      if ((before & 1u) != 0) continue;
      const double t = m_publishedTotal.load(std::memory_order_relaxed);
      const int64_t n = m_publishedSamples.load(std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_acquire);
      if (m_sequence.load(std::memory_order_relaxed) == before) {
        total = t;
        samples = n;
        break;
      }
    }
    const int64_t count = samples - m_readSamples;
    x = count != 0 ? static_cast<float>((total - m_readTotal) / static_cast<double>(count)) : 0.0f;
    m_readTotal = total;
    m_readSamples = samples;
  }
  return (x + 1.0f) * 0.5f;
}
