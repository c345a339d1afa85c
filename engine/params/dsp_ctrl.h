#pragma once
// Base of every DSP module: the engine replica's simulator handle and the unit
// number passed with every register write, and the rules all modules share:
// how a register is written, the smoothing times, the engine-rate correction
// and the two curves of the analogue variance.
#include <array>
#include <cstdint>

#include "engine/params/conversion_tables.h"

class CDspSimHandle;

class CDSPCtrl {
 public:
  static constexpr int32_t kReferenceRate = 96000;
  static constexpr int32_t kDefaultTimeIndex = 0;  // 4 ms
  static constexpr int32_t kExpressionTimeIndex = 1;  // 8 ms

  CDSPCtrl(CDspSimHandle* handle, int32_t unit) : m_handle(handle), m_unit(unit) {}

  // Smoothing time of a filter cutoff step between two raw values 0..255:
  // small steps glide slowly, large ones quickly.
  static int32_t CutoffTimeIndex(int32_t newValue, int32_t previous);
  // Smoothing time of a volume target: the quieter, the slower.
  static int32_t VolumeTimeIndex(int32_t volume);

  // Per-sample quantities are computed for 96000 Hz; at another rate an
  // increment or frequency coefficient is multiplied by 96000/rate, a loss
  // coefficient compounded, a retention coefficient raised to that power.
  static float CorrectIncrement(float x, int32_t rate);
  static float CorrectLoss(float x, int32_t rate);
  static float CorrectRetention(float x, int32_t rate);

 protected:
  // Not virtual on purpose: modules are held by shared pointers made from their
  // concrete type, which delete them through that type.
  ~CDSPCtrl() = default;

  // A smoothable register (kind 1): at once when `immediate`, else through its ramp.
  void WriteSmoothable(bool immediate, int32_t reg, float value,
                       int32_t timeIndex = kDefaultTimeIndex);
  // A register of kind 0, always at once.
  void WriteCoefficient(int32_t reg, float value);

  CDspSimHandle* m_handle;  // not owned; outlives the module
  int32_t m_unit;  // 0 for a working module, -1 for one that must never write
};

// l(i) = i/256 + 0.5: 0.5 at 0, 1.0 at 128.
class CLinearCurve {
 public:
  CLinearCurve();
  float operator[](int32_t index) const;  // index clamped to 0..255

 private:
  std::array<float, 256> m_values;
};

// c(i) = ((i + 1)/129)^3, exactly 1.0 at 128.
class CCubeCurve {
 public:
  CCubeCurve();
  float operator[](int32_t index) const;  // index clamped to 0..255

 private:
  std::array<float, 256> m_values;
};
