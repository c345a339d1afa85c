#pragma once
// The parameter-to-register layer of one engine replica: it holds the DSP
// modules of the replica, keeps a mirror of every routed parameter value and
// turns each routed engine parameter id into module operations through one
// routing table (routing_table.cpp).
#include <array>
#include <cstdint>
#include <memory>

#include "engine/perform/assign.h"
#include "engine/params/effect_module_base.h"
#include "engine/params/part_chain.h"
#include "engine/params/synth_modules.h"

class CDspSimHandle;

// The abstract layer: lifecycle, dispatch by id and the mirror read-back.
class CPrmDSPSynCtrl : public IPartLayer {
 public:
  virtual void MuteNow() = 0;
  // For every routed id in ascending order: apply 0 stores GetRefreshValue in the
  // mirror, any other value applies it at once.
  virtual void RefreshAll(int32_t apply) = 0;
  // Records a value in the mirror without touching a module.
  virtual void SetById(int32_t id, int32_t value) = 0;
  // The mirrored value of a routed id; false (and `value` untouched) otherwise.
  virtual bool GetById(int32_t category, int32_t id, int32_t& value) const = 0;
  virtual int32_t GetRefreshValue(int32_t category, int32_t id) const = 0;
};

// How an apply operation reaches the modules; see routing_table.cpp. Settings: the
// replica's arpeggio settings take the value and the layer has no position for it.
enum class RouteForm : uint8_t {
  None,
  Range,
  Voice,
  Common,
  Effect,
  Offset,
  Layer,
  Delay,
  Reverb,
  Settings
};

// How a value from the host becomes the value the layer takes, before its range test.
enum class RouteConvert : uint8_t { Same, AtMostOne };

// The setting of the replica's arpeggio settings that a value sets too (a settings row: instead).
enum class RouteSetting : uint8_t {
  None,
  KeyMode,
  ArpeggioSwitch,
  ArpeggioMode,
  ArpeggioRange,
  DriftexType,
  DriftexDepth
};

class CPrmDSPVt6;
using RouteAction = void (*)(CPrmDSPVt6& layer, bool immediate, int32_t value);

struct RouteRow {
  int16_t id;  // -1 for the two reserved positions
  RouteForm form;
  RouteAction action;  // nullptr: no action
  RouteConvert convert = RouteConvert::Same;
  RouteSetting setting = RouteSetting::None;
};

class CPrmDSPVt6 : public CPrmDSPSynCtrl {
 public:
  static constexpr int32_t kMirrorSize = 181;
  static constexpr int32_t kVoices = 8;

  // Mirror positions of the parameters the layer's own rules read.
  enum Position : int32_t {
    kPosReserved0 = 0,
    kPosReserved17 = 17,
    kPosDriftex1 = 20,
    kPosVolume = 27,
    kPosTempo = 28,
    kPosVcoPwmDepth = 77,
    kPosVco1CrossMod = 80,
    kPosVcfCutoff = 90,
    kPosVcfResonance = 91,
    kPosHpfCutoff = 92,
    kPosEffectLevel = 104,
    kPosPortamento = 108,
    kPosLegato = 109,
    kPosAssignMode = 110,
    kPosTempoSync = 112,
    kPosEffectType = 146,
    kPosEffectCtrl = 147,
    kPosDelayType = 148,
    kPosVcfCutoffH = 153,
  };

  // The 181 rows of the routing table, position order, and the lookup of an id's
  // position (-1 for an id the layer does not route).
  static const RouteRow* RoutingTable();
  static int32_t PositionOf(int32_t id);
  // The row of an id: its routing row, or the settings row of an id only the
  // arpeggio settings take; nullptr for an id neither holds.
  static const RouteRow* RouteOf(int32_t id);

  // Moves b toward 255 (a > 0) or 0 (a < 0) by a percent of the distance.
  static int32_t PercentOffset(int32_t b, int32_t a);

  CPrmDSPVt6(int32_t firstVoice, int32_t lastVoice, CDspSimHandle* handle);
  CPrmDSPVt6(const CPrmDSPVt6&) = delete;
  CPrmDSPVt6& operator=(const CPrmDSPVt6&) = delete;
  ~CPrmDSPVt6() override;

  // Lifecycle.
  void SetDefaults() override;
  void Reset() override;
  void PrepareRateChange() override;
  void MuteNow() override;
  void FinishRateChange() override;

  // Applies one mirror position; the routing table's row unless a derived layer
  // handles the position itself (delay and reverb layers hook in here).
  virtual void ApplyPosition(int32_t position, bool immediate, int32_t value);

  virtual void SelectOsc1Program(bool immediate, int32_t bank, int32_t variant) = 0;
  virtual void SelectOsc2Program(bool immediate, int32_t bank, int32_t variant) = 0;
  virtual void SelectEffectProgram(bool immediate, int32_t type) = 0;
  virtual void SetVoiceMixRouting() = 0;

  int32_t Mirror(int32_t position) const { return m_mirror[position]; }
  int32_t FirstVoice() const { return m_first; }
  int32_t LastVoice() const { return m_last; }
  int32_t GateLevel(int32_t voice) const { return m_gate[voice]; }
  CDspSimHandle* Handle() const { return m_handle; }

  // The layer's steps (also used by the routing table's rows).
  void FadeOutOscillator1();
  void FadeInOscillator1();
  void FadeOutOscillator2();
  void FadeInOscillator2();
  void MuteEffect();
  void UnmuteEffect();
  void ReapplyEffect(bool immediate);
  void ResetEffectType();
  void EnableBendAndModulation();
  void ClearPlinterInputs();
  void ClearExternalLfoGates();
  void ClearExternalNoise();
  void ClearExternalInputs();
  void SelectInternalLfo();
  void SetVoiceGate(bool immediate, int32_t velocity, int32_t voice);
  void SetVoiceMute(bool immediate, int32_t value, int32_t voice);
  void UpdatePortamentoSwitches(bool immediate);
  void LoadOscillatorErrors(bool immediate);
  void LoadEnvelopeErrors();
  void SetEnvelopeConditions(bool immediate, int32_t value);

  // Apply operations with rules of their own.
  void ApplyVco1Wave(bool immediate, int32_t value);
  void ApplyVco2Wave(bool immediate, int32_t value);
  void ApplyEffectType(bool immediate, int32_t value);
  void ApplyEffectLevel(bool immediate, int32_t value);
  void ApplyEffectCtrl(bool immediate, int32_t value);
  void ApplyGateVoice(bool immediate, int32_t value, int32_t voice);
  void ApplyLegato(bool immediate, int32_t value);
  void ApplyAssignMode(bool immediate, int32_t value);
  void ApplyPortamento(bool immediate, int32_t value);
  void ApplyCondition(bool immediate, int32_t value);
  // DRIFTEX control n (1..7) with the control value a.
  void ApplyDriftexControl(int32_t n, bool immediate, int32_t a);

 protected:
  // Module holders, indexed by voice; empty outside the voice range. The effect
  // holders stay empty unless a derived layer fills them (the one that drives the
  // common stage); the layer's effect steps skip empty holders.
  template <class M>
  using VoiceArray = std::array<std::shared_ptr<M>, kVoices>;
  VoiceArray<CDSPVt6LfoVoice> m_lfo;
  VoiceArray<CDSPVt6EnvVoice> m_env;
  VoiceArray<CDSPVt6VoiceCmn> m_cmn;
  VoiceArray<CDSPVt6OscVoice> m_osc;
  VoiceArray<CDSPVt6FltVoice> m_flt;
  VoiceArray<CDSPVt6AmpVoice> m_amp;
  std::shared_ptr<CDSPVt6Noise> m_noise;
  std::shared_ptr<CDSPVt6VoiceMix> m_voiceMix;
  std::shared_ptr<CDSPVt6PatchLev> m_patchLev;
  std::shared_ptr<CDSPVt6Mst> m_mst;
  std::shared_ptr<CDSPVt6CvOut> m_cvOut;  // never built
  std::shared_ptr<CDSPVt6EfxCmnBase> m_efxCmn;
  std::shared_ptr<CDSPVt6EfxDsTypeBase> m_efxOd;
  std::shared_ptr<CDSPVt6EfxDsTypeBase> m_efxDs;
  std::shared_ptr<CDSPVt6EfxDsTypeBase> m_efxMt;
  std::shared_ptr<CDSPVt6EfxDsTypeBase> m_efxFz;
  std::shared_ptr<CDSPVt6EfxCrBase> m_efxCr;
  std::shared_ptr<CDSPVt6EfxPhBase> m_efxPh;

  // Calls op on every present module of `holders` for the voices first..last.
  template <class M, class Op>
  void ForVoices(VoiceArray<M>& holders, Op op) {
    for (int32_t v = m_first; v <= m_last; ++v)
      if (holders[v]) op(*holders[v]);
  }

  // The drive module chosen by the mirrored EFFECT TYPE, or nullptr.
  CDSPVt6EfxDsTypeBase* SelectedDrive() const;
  // Releases the modules in reverse member order.
  void ReleaseModules();

  struct DriveRow {
    int32_t mix, drive, level;
  };
  struct CrusherRow {
    int32_t balance, skipRate;
  };
  struct PhaserRow {
    int32_t onLevel, cv, depth, resonance;
  };

  CDspSimHandle* m_handle;
  int32_t m_mirror[kMirrorSize] = {};
  int32_t m_first;
  int32_t m_last;
  int32_t m_gate[kVoices] = {};
  std::array<DriveRow, 256> m_driveTable;
  std::array<CrusherRow, 256> m_crusherTable;
  std::array<PhaserRow, 256> m_phaserTable;

  friend struct RouteActions;
};

// The layer the render engine builds for each replica. The delay and reverb
// layers slot in between this class and CPrmDSPVt6 by overriding
// ApplyPosition, the lifecycle operations and SetEffectUnitsSampleRate.
// The voice assigner of the same replica drives it by id.
class CPrmDSPVt6Plugin : public CPrmDSPVt6, public IVoiceParamLayer {
 public:
  CPrmDSPVt6Plugin(int32_t firstVoice, int32_t lastVoice, CDspSimHandle* handle);

  void ApplyById(int32_t id, bool immediate, int32_t value) override;
  void SetById(int32_t id, int32_t value) override;
  bool GetById(int32_t category, int32_t id, int32_t& value) const override;
  void RefreshAll(int32_t apply) override;
  int32_t GetRefreshValue(int32_t category, int32_t id) const override;
  void ApplyPosition(int32_t position, bool immediate, int32_t value) override;
  void SelectOsc1Program(bool immediate, int32_t bank, int32_t variant) override;
  void SelectOsc2Program(bool immediate, int32_t bank, int32_t variant) override;
  void SelectEffectProgram(bool immediate, int32_t type) override;
  void SetVoiceMixRouting() override;
  // Hands a new engine rate (Hz) to every module that follows it.
  void SetSampleRate(int32_t rate) override;
  // Brings the modules to the simulator's rate first: a replica built at
  // another rate than 96000 Hz must not keep the modules' starting rate.
  void Reset() override;
  int32_t ModuleRate() const { return m_rate; }

 protected:
  // The delay-family units and the reverb take the rate here.
  virtual void SetEffectUnitsSampleRate(int32_t rate) {}

 private:
  int32_t m_rate = CDSPCtrl::kReferenceRate;
};
