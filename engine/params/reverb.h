#pragma once
// The reverb of the common stage: a pre-delay line and a network of delay
// stages in the simulator's reverb memory, with input and output filters. The
// module turns reverb parameters into its register words and the 34 memory
// addresses that the simulator loads when the reverb restarts.
#include <array>
#include <cstdint>

#include "engine/params/dsp_ctrl.h"

class CDSPRev : public CDSPCtrl {
 public:
  static constexpr int32_t kAddressCount = 34;

  // One coefficient set (44100 Hz, 96000 Hz, or one scaled to another rate).
  struct TypeRow {
    float dpfFc;
    float depth;
    int32_t column;
  };
  struct CoefficientSet {
    const int32_t (*lengths)[3];  // [20][3]: short, medium, long
    const TypeRow* types;  // [6]
    const float (*lowCut)[3];  // [18]: C0, A0, B0
    const float (*highCut)[5];  // [15]: C0, A0, A1, B0, B1
  };

  explicit CDSPRev(CDspSimHandle* handle);

  void ClearPreDelay();
  void SetDefaults();
  void SetSampleRate(int32_t rate);
  void SetOn(bool immediate, int32_t v);
  void SetType(bool immediate, int32_t type);
  void SetTime(bool immediate, int32_t time);
  void SetPreDelay(bool immediate, int32_t ms);
  void SetLowCut(bool immediate, int32_t index);
  void SetLowCutAlt(bool immediate, int32_t index) { SetLowCut(immediate, index); }
  void SetHighCut(bool immediate, int32_t index);
  void SetHighCutAlt(bool immediate, int32_t index) { SetHighCut(immediate, index); }
  void SetDensity(bool immediate, int32_t index);
  void SetLevel(bool immediate, int32_t index);
  void SetDirectLevel(bool immediate, int32_t index);
  void SetDirectLevelAlt(bool immediate, int32_t index) { SetDirectLevel(immediate, index); }
  void SetGlobalLevel(bool immediate, int32_t value);
  void SetGlobalLevelAlt(bool immediate, int32_t value) { SetGlobalLevel(immediate, value); }

  // The 34 addresses for a pre-delay of `preDelay` samples and a column of lengths.
  static std::array<int32_t, kAddressCount> Addresses(int32_t preDelay, const int32_t (*lengths)[3],
                                                      int32_t column);
  // Row `time` (0..255) of the time table's block for `type`: w0..w3.
  static const std::array<float, 4>& TimeRow(int32_t type, int32_t time);
  static const CoefficientSet& Set44100();
  static const CoefficientSet& SetOther();
  // The set used at an engine rate: the 44.1 set at 44100, the other set at
  // 96000, and the other set scaled to the rate at 48000 and 88200.
  static const CoefficientSet& SetFor(int32_t rate);

  int32_t PreDelaySamples() const { return m_preDelay; }

 private:
  void Write(int32_t reg, float value, int32_t timeIndex = kDefaultTimeIndex);

  int32_t m_type = 0;
  int32_t m_time = 0;
  int32_t m_preDelay = 0;
  int32_t m_lastLevel = 0;
  int32_t m_preDelayMs = 0;
  int32_t m_lowCut = 0;
  int32_t m_highCut = 14;
  int32_t m_rate = kReferenceRate;
  const CoefficientSet* m_set;
};
