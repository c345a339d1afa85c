/*
 * Implements the shared rules of every DSP module: the smoothing-time choices, the correction of
 * per-sample coefficients for rates other than 96000 Hz, and register writes through the simulator
 * handle tagged with the module's unit. It also builds the two 256-entry variance curves once, at
 * construction.
 */
#include "engine/params/dsp_ctrl.h"

#include <algorithm>
#include <cstdlib>

#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/vt6_sim.h"

namespace {

// At 48000 Hz this gives 2.0.
float RateFactor(int32_t rate) {
  return static_cast<float>(CDSPCtrl::kReferenceRate) / static_cast<float>(rate);
}

}  // namespace

// The step is capped at 5, so step 0 gives 15, step 2 gives 9, and steps of 4 or more give 5.
int32_t CDSPCtrl::CutoffTimeIndex(int32_t newValue, int32_t previous) {
  const int32_t step = std::min(std::abs(newValue - previous), 5);
  return std::max(5, 15 - 3 * step);
}

// Volumes 5..17 give 14..2.
int32_t CDSPCtrl::VolumeTimeIndex(int32_t volume) {
  if (volume <= 4) return 15;
  if (volume <= 17) return 19 - volume;
  return 1;
}

float CDSPCtrl::CorrectIncrement(float x, int32_t rate) {
  return rate == kReferenceRate ? x : x * RateFactor(rate);
}

// For example, x = 0.1 at 48000 Hz (factor 2) gives 1 - 0.9^2 = 0.19.
float CDSPCtrl::CorrectLoss(float x, int32_t rate) {
  return rate == kReferenceRate ? x : 1.0f - CVt6Sim::PowF(1.0f - x, RateFactor(rate));
}

float CDSPCtrl::CorrectRetention(float x, int32_t rate) {
  return rate == kReferenceRate ? x : CVt6Sim::PowF(x, RateFactor(rate));
}

void CDSPCtrl::WriteSmoothable(bool immediate, int32_t reg, float value, int32_t timeIndex) {
  if (immediate)
    m_handle->WriteValue(m_unit, reg, value);
  else
    m_handle->WriteSmoothed(m_unit, reg, value, timeIndex);
}

void CDSPCtrl::WriteCoefficient(int32_t reg, float value) {
  m_handle->WriteCoefficient(m_unit, reg, value);
}

CLinearCurve::CLinearCurve() {
  for (int32_t i = 0; i < 256; ++i) m_values[i] = static_cast<float>(i) / 256.0f + 0.5f;
}

float CLinearCurve::operator[](int32_t index) const {
  return m_values[std::clamp<int32_t>(index, 0, 255)];
}

CCubeCurve::CCubeCurve() {
  // In single precision as x·x·x, so that 128 gives exactly 1.0.
  for (int32_t i = 0; i < 256; ++i) {
    const float x = static_cast<float>(i + 1) * 0.007751938f;
    m_values[i] = x * x * x;
  }
}

float CCubeCurve::operator[](int32_t index) const {
  return m_values[std::clamp<int32_t>(index, 0, 255)];
}
