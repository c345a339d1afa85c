/*
 * Declares the concrete effect modules, each deriving from one interface of effect_module_base.h
 * for its operations and from CDSPCtrl, built on the shared simulator handle. Each module keeps
 * the register numbers it writes as fields, initialised in the class or, for the drives, passed in
 * by the subclass constructor. The crusher also caches the sample rate and its last rate-dependent
 * control values.
 */
#pragma once
// The modules of the common stage's drive-type effect: the common switch and
// mute words, the four drives, the crusher and the phaser.
#include <cstdint>
#include <memory>

#include "engine/params/dsp_ctrl.h"
#include "engine/params/effect_module_base.h"

class CDSPVt6EfxCmn : public CDSPVt6EfxCmnBase, public CDSPCtrl {
 public:
  explicit CDSPVt6EfxCmn(CDspSimHandle* handle) : CDSPCtrl(handle, 0) {}
  void SetEffectOn(bool immediate, int32_t flag) override;
  void SetEffectMix(bool immediate, int32_t value) override;
  void Mute() override;
  void MuteNow() override;
  void Unmute() override;

 private:
  // Register numbers: the switch word written by SetEffectOn and SetEffectMix, and the mute word
  // used by Mute, MuteNow and Unmute.
  int32_t m_switch = 1085;
  int32_t m_mute = 1086;
};

// Overdrive, distortion, metal and fuzz: one implementation on four register groups.
class CDSPVt6EfxDsType : public CDSPVt6EfxDsTypeBase, public CDSPCtrl {
 public:
  void Unmute() override;
  void SetDrive(bool immediate, int32_t value) override;
  void SetLevel(bool immediate, int32_t value) override;
  void SetTone(bool immediate, int32_t value) override;

 protected:
  // Protected, so only the four drive subclasses construct it; they pass their register numbers in
  // the order drive, level, mute, tone.
  CDSPVt6EfxDsType(CDspSimHandle* handle, int32_t drive, int32_t level, int32_t mute, int32_t tone)
      : CDSPCtrl(handle, 0), m_drive(drive), m_level(level), m_mute(mute), m_tone(tone) {}

  int32_t m_drive, m_level, m_mute, m_tone;
};

class CDSPVt6EfxOd : public CDSPVt6EfxDsType {
 public:
  // 1090, between this drive's mute and tone, is its bias mute (m_biasMute).
  explicit CDSPVt6EfxOd(CDspSimHandle* handle) : CDSPVt6EfxDsType(handle, 1087, 1088, 1089, 1091) {}
  // The overdrive also lifts its bias mute, both over a longer ramp.
  void Unmute() override;

 private:
  int32_t m_biasMute = 1090;
};

class CDSPVt6EfxDs : public CDSPVt6EfxDsType {
 public:
  explicit CDSPVt6EfxDs(CDspSimHandle* handle) : CDSPVt6EfxDsType(handle, 1092, 1093, 1094, 1096) {}
};

class CDSPVt6EfxMt : public CDSPVt6EfxDsType {
 public:
  explicit CDSPVt6EfxMt(CDspSimHandle* handle) : CDSPVt6EfxDsType(handle, 1097, 1098, 1099, 1100) {}
};

class CDSPVt6EfxFz : public CDSPVt6EfxDsType {
 public:
  explicit CDSPVt6EfxFz(CDspSimHandle* handle) : CDSPVt6EfxDsType(handle, 1101, 1102, 1103, 1105) {}
};

class CDSPVt6EfxCr : public CDSPVt6EfxCrBase, public CDSPCtrl {
 public:
  explicit CDSPVt6EfxCr(CDspSimHandle* handle) : CDSPCtrl(handle, 0) {}
  void Unmute() override;
  void SetOn(bool immediate, int32_t flag) override;
  void SetBalance(bool immediate, int32_t value) override;
  void SetSkipRate(bool immediate, int32_t value) override;
  void SetEnvelopeMode(bool immediate, int32_t mode) override;
  void SetFilterFrequency(bool immediate, int32_t value) override;
  void SetLevel(bool immediate, int32_t value) override;
  void SetSampleRate(int32_t rate) override;

 private:
  // A per-sample word at the engine rate, from the 44100 Hz and 96000 Hz tables.
  float RateWord(uint32_t table44, uint32_t table96, int32_t value) const;

  // Holds kReferenceRate until SetSampleRate is called; RateWord picks its table from this value.
  int32_t m_rate = kReferenceRate;
  // Last values given to SetSkipRate and SetFilterFrequency, reapplied by SetSampleRate; 0 until
  // first set.
  int32_t m_skipRate = 0;
  int32_t m_filter = 0;
  int32_t m_on = 1111, m_balance = 1110, m_svf = 1107, m_skip = 1108, m_levelReg = 1109;
  int32_t m_envOffset = 1112, m_filterEnvGain = 1113, m_ampEnvGain = 1114, m_mute = 1106;
};

class CDSPVt6EfxPh : public CDSPVt6EfxPhBase, public CDSPCtrl {
 public:
  explicit CDSPVt6EfxPh(CDspSimHandle* handle) : CDSPCtrl(handle, 0) {}
  void Unmute() override;
  void SetOn(bool immediate, int32_t flag) override;
  void SetOnLevel(bool immediate, int32_t value) override;
  void SetMode(bool immediate, int32_t mode) override;
  void SetCv(bool immediate, int32_t value) override;
  void SetManual(bool immediate, int32_t value) override;
  void SetDepth(bool immediate, int32_t value) override;
  void SetResonance(bool immediate, int32_t value) override;
  void SetEffectLevel(bool immediate, int32_t value) override;
  void SetDirectLevel(bool immediate, int32_t value) override;

 private:
  // m_mode1 is the first of eight consecutive registers, 1123 through 1130, that SetMode fills.
  int32_t m_cv = 1115, m_manual = 1116, m_mode1 = 1123, m_depth = 1117, m_reso = 1118;
  int32_t m_effectLevel = 1119, m_directLevel = 1120, m_mute = 1122, m_on = 1121;
};

// One module of each class, for the layer that drives the common stage.
struct EffectModules {
  // Held through the interface types, so the layer needs no concrete class; the shared_ptrs made
  // by MakeCommonStageEffectModules still destroy the concrete objects.
  std::shared_ptr<CDSPVt6EfxCmnBase> common;
  std::shared_ptr<CDSPVt6EfxDsTypeBase> overdrive, distortion, metal, fuzz;
  std::shared_ptr<CDSPVt6EfxCrBase> crusher;
  std::shared_ptr<CDSPVt6EfxPhBase> phaser;
};
// Fills every member, with each module on the same handle.
EffectModules MakeCommonStageEffectModules(CDspSimHandle* handle);
