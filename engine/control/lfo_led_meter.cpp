#include "engine/control/lfo_led_meter.h"

void CLfoLedMeter::Accumulate(float marker, float level) {
  // A marker that is not a number fails the second test and so counts as unchanged.
  if (marker != m_previousMarker && marker >= 0.0f) {
    m_period = m_samplesSinceMark;
    m_samplesSinceMark = 0;
  }
  m_levelSum += level;
  ++m_samplesSinceMark;
  ++m_levelCount;
  m_previousMarker = marker;
}

float CLfoLedMeter::GetLevel() {
  const int32_t p = m_period / m_samplesPerMs;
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
    // Slow enough to follow: the mean level since the last refresh.
    x = m_levelCount != 0 ? m_levelSum / static_cast<float>(m_levelCount) : 0.0f;
    m_levelSum = 0.0f;
    m_levelCount = 0;
  }
  return (x + 1.0f) * 0.5f;
}
