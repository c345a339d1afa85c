#pragma once
// The delay family and the reverb on top of the parameter layer: the delay
// layer owns the six delay-family units and follows DELAY TYPE; the reverb
// layer adds the reverb. CPrmDSPRev is the layer each engine replica builds.
#include <cstdint>

#include "engine/params/delay_units.h"
#include "engine/params/prm_dsp_vt6.h"
#include "engine/params/reverb.h"

class CPrmDSPOstral5Dly : public CPrmDSPVt6Plugin {
 public:
  // Delay times (ms) by DELAY TIME value, and chorus pre-delays (tenths of a
  // ms) by CHORUS PRE DELAY value.
  static int32_t DelayTimeMs(int32_t value);
  static int32_t ChorusPreDelayTenths(int32_t value);

  CPrmDSPOstral5Dly(int32_t firstVoice, int32_t lastVoice, CDspSimHandle* handle);

  void SetDefaults() override;
  void Reset() override;
  void PrepareRateChange() override;
  void MuteNow() override;
  void FinishRateChange() override;
  void ApplyPosition(int32_t position, bool immediate, int32_t value) override;

  void ApplyTempo(bool immediate, int32_t value, int32_t position);
  void ApplyTempoSync(bool immediate, int32_t value, int32_t position);
  void ApplyDelayLevel(bool immediate, int32_t value);
  void ApplyDelayTime(bool immediate, int32_t value);
  void ApplyDelayType(bool immediate, int32_t value);
  void ApplyDelayTapTime(bool immediate, int32_t value);
  void ApplyDelayFeedback(bool immediate, int32_t value);
  void ApplyDelayHighCut(bool immediate, int32_t value);
  void ApplyDelayDirectLevel(bool immediate, int32_t value);
  void ApplyDelayLfDamp(bool immediate, int32_t value);
  void ApplyDelayLfDampFreq(bool immediate, int32_t value);
  void ApplyDelayHfDamp(bool immediate, int32_t value);
  void ApplyDelayHfDampFreq(bool immediate, int32_t value);
  void ApplyChorusPreDelay(bool immediate, int32_t value);
  void ApplyChorusLowCut(bool immediate, int32_t value);
  void ApplyChorusHighCut(bool immediate, int32_t value);
  void ApplyFlangerManual(bool immediate, int32_t value);
  void ApplyFlangerResonance(bool immediate, int32_t value);
  void ApplyFlangerLowCut(bool immediate, int32_t value);
  void InitEffectUnit();

  int32_t ActiveType() const;
  int32_t DelayOn() const { return m_delayOn; }

 protected:
  void SetEffectUnitsSampleRate(int32_t rate) override;
  int32_t Kept(int32_t id) const;

  // Calls op on the active unit; nothing when DELAY TYPE names none.
  template <class Op>
  void WithActive(Op op) {
    switch (ActiveType()) {
      case 0: op(m_dly); break;
      case 1: op(m_pan); break;
      case 2: op(m_ch1); break;
      case 3: op(m_ch2); break;
      case 4: op(m_fl); break;
      case 5: op(m_mfx); break;
      default: break;
    }
  }

  int32_t m_delayOn = 0;
  sCDSPOstral5DlyDly m_dly;
  sCDSPOstral5DlyPan m_pan;
  sCDSPOstral5DlyCh m_ch1;
  sCDSPOstral5DlyCh m_ch2;
  sCDSPOstral5DlyFlSt m_fl;
  sCDSPOstral5DlyMfx1 m_mfx;
};

class CPrmDSPRev : public CPrmDSPOstral5Dly {
 public:
  CPrmDSPRev(int32_t firstVoice, int32_t lastVoice, CDspSimHandle* handle);

  void SetDefaults() override;
  void Reset() override;
  void PrepareRateChange() override;
  void MuteNow() override;
  void FinishRateChange() override;
  void ApplyPosition(int32_t position, bool immediate, int32_t value) override;

  const CDSPRev& Reverb() const { return m_rev; }

 protected:
  void SetEffectUnitsSampleRate(int32_t rate) override;

  CDSPRev m_rev;
};
