/*
 * Converts engine parameter values into register writes for the common stage's effect modules.
 * Each setter maps its value through a conversion table, sometimes scales or offsets it, and
 * passes it to WriteSmoothable with the caller's immediate flag. Only the crusher depends on the
 * sample rate: it caches its last skip-rate and filter values so SetSampleRate can rewrite both
 * words. MakeCommonStageEffectModules builds one module of each kind on a single handle.
 */
#include "engine/params/effect_modules.h"

#include <memory>

#include "engine/params/conversion_tables.h"
#include "engine/params/generated/conversion_table_ids.h"
#include "engine/params/prm_dsp_vt6.h"
#include "engine/sim/dsp_sim_handle.h"

namespace {

constexpr int32_t kBiasRamp = 5;  // 24 ms

}  // namespace

// ---------------------------------------------------------------------------
// Common words

void CDSPVt6EfxCmn::SetEffectOn(bool immediate, int32_t flag) {
  WriteSmoothable(immediate, m_switch, ConvertParam(ConvTable::kSwitch, flag));
}
void CDSPVt6EfxCmn::SetEffectMix(bool immediate, int32_t value) {
  WriteSmoothable(immediate, m_switch, ConvertParam(ConvTable::kEffectMix, value));
}
// Mute and MuteNow differ only in the immediate flag they pass, false and true; Unmute always
// takes the non-immediate path.
void CDSPVt6EfxCmn::Mute() { WriteSmoothable(false, m_mute, 0.0f); }
void CDSPVt6EfxCmn::MuteNow() { WriteSmoothable(true, m_mute, 0.0f); }
void CDSPVt6EfxCmn::Unmute() { WriteSmoothable(false, m_mute, 1.0f); }

// ---------------------------------------------------------------------------
// Drives

void CDSPVt6EfxDsType::Unmute() { WriteSmoothable(false, m_mute, 1.0f); }
void CDSPVt6EfxDsType::SetDrive(bool immediate, int32_t value) {
  WriteSmoothable(immediate, m_drive, ConvertParam(ConvTable::kVolume, value));
}
void CDSPVt6EfxDsType::SetLevel(bool immediate, int32_t value) {
  // The table result is scaled by 32, so a converted 0.5 is written as 16.
  WriteSmoothable(immediate, m_level, ConvertParam(ConvTable::kUnit255, value) * 32.0f);
}
void CDSPVt6EfxDsType::SetTone(bool immediate, int32_t value) {
  WriteSmoothable(immediate, m_tone, ConvertParam(ConvTable::kBipolar, value));
}

// Lifts the bias mute before the main mute, both passing kBiasRamp where the other Unmute methods
// pass no ramp argument; it writes m_mute itself instead of calling the base Unmute.
void CDSPVt6EfxOd::Unmute() {
  WriteSmoothable(false, m_biasMute, 1.0f, kBiasRamp);
  WriteSmoothable(false, m_mute, 1.0f, kBiasRamp);
}

// ---------------------------------------------------------------------------
// Crusher

void CDSPVt6EfxCr::Unmute() { WriteSmoothable(false, m_mute, 1.0f); }
void CDSPVt6EfxCr::SetOn(bool immediate, int32_t flag) {
  WriteSmoothable(immediate, m_on, ConvertParam(ConvTable::kSwitch, flag));
}
void CDSPVt6EfxCr::SetBalance(bool immediate, int32_t value) {
  WriteSmoothable(immediate, m_balance, ConvertParam(ConvTable::kUnit255, value));
}

// Only 44100 and 96000 Hz have tables of their own. Both words are per-sample
// quantities (a hold-phase increment and a state-variable filter coefficient),
// so at any other rate the 44100 Hz entry is scaled by 44100/rate; for the skip
// rate that reproduces the 96000 Hz table exactly. Without it the crusher's
// controls would do nothing at 48000 and 88200 Hz, and a skip rate still at 0
// would freeze its output.
float CDSPVt6EfxCr::RateWord(uint32_t table44, uint32_t table96, int32_t value) const {
  if (m_rate == 44100) return ConvertParam(table44, value);
  if (m_rate == 96000) return ConvertParam(table96, value);
  if (m_rate <= 0) return ConvertParam(table96, value);
  // At 48000 Hz this yields the 44100 Hz entry times 0.91875, and at 88200 Hz exactly half of it;
  // the product is formed in double and narrowed to float only at the end.
  return static_cast<float>(static_cast<double>(ConvertParam(table44, value)) * 44100.0 /
                            static_cast<double>(m_rate));
}

void CDSPVt6EfxCr::SetSkipRate(bool immediate, int32_t value) {
  // Cached before the write so SetSampleRate can recompute the word from the same control value
  // after a rate change.
  m_skipRate = value;
  WriteSmoothable(immediate, m_skip,
                  RateWord(ConvTable::kCrusherSkip44k, ConvTable::kCrusherSkip96k, value));
}

void CDSPVt6EfxCr::SetEnvelopeMode(bool immediate, int32_t mode) {
  // One mode selects three words, each read from its own table with the same mode index.
  WriteSmoothable(immediate, m_envOffset, ConvertParam(ConvTable::kCrusherEnvOffset, mode));
  WriteSmoothable(immediate, m_filterEnvGain, ConvertParam(ConvTable::kCrusherFilterEnvGain, mode));
  WriteSmoothable(immediate, m_ampEnvGain, ConvertParam(ConvTable::kCrusherAmpEnvGain, mode));
}

void CDSPVt6EfxCr::SetFilterFrequency(bool immediate, int32_t value) {
  m_filter = value;
  WriteSmoothable(immediate, m_svf,
                  RateWord(ConvTable::kCrusherFilter44k, ConvTable::kCrusherFilter96k, value));
}

void CDSPVt6EfxCr::SetLevel(bool immediate, int32_t value) {
  WriteSmoothable(immediate, m_levelReg, ConvertParam(ConvTable::kCrusherLevel, value));
}

void CDSPVt6EfxCr::SetSampleRate(int32_t rate) {
  // m_rate is stored first because RateWord reads it; both words are then rewritten immediately
  // from the cached control values (0 if never set), so neither keeps a word computed for the old
  // rate.
  m_rate = rate;
  SetSkipRate(true, m_skipRate);
  SetFilterFrequency(true, m_filter);
}

// ---------------------------------------------------------------------------
// Phaser

namespace {

constexpr float kPhaserModes[4][8] = {
    {0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f},
    {0.5f, 0.0f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f},
    {0.5f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f},
};

}  // namespace

void CDSPVt6EfxPh::Unmute() { WriteSmoothable(false, m_mute, 1.0f); }
void CDSPVt6EfxPh::SetOn(bool immediate, int32_t flag) {
  WriteSmoothable(immediate, m_on, ConvertParam(ConvTable::kSwitch, flag));
}
void CDSPVt6EfxPh::SetOnLevel(bool immediate, int32_t value) {
  WriteSmoothable(immediate, m_on, ConvertParam(ConvTable::kUnit255, value));
}

void CDSPVt6EfxPh::SetMode(bool immediate, int32_t mode) {
  // A mode outside 0..3 falls back to row 0; the row's eight words go to the eight consecutive
  // registers starting at m_mode1.
  const float* words = kPhaserModes[mode >= 0 && mode <= 3 ? mode : 0];
  for (int32_t k = 0; k < 8; ++k) WriteSmoothable(immediate, m_mode1 + k, words[k]);
}

void CDSPVt6EfxPh::SetCv(bool immediate, int32_t value) {
  // Affine map of the table result: a converted 0 becomes -8 and a converted 1 becomes 3.
  WriteSmoothable(immediate, m_cv, ConvertParam(ConvTable::kUnit255, value) * 11.0f - 8.0f);
}
void CDSPVt6EfxPh::SetManual(bool immediate, int32_t value) {
  // Centres the control on zero: a converted 0 gives about -0.1667, 0.5 gives 0 and 1 gives about
  // 0.1667.
  WriteSmoothable(immediate, m_manual,
                  ConvertParam(ConvTable::kUnit255, value) * 0.33333334f - 0.16666666f);
}
void CDSPVt6EfxPh::SetDepth(bool immediate, int32_t value) {
  WriteSmoothable(immediate, m_depth, ConvertParam(ConvTable::kUnit255, value) * 2.0f);
}
void CDSPVt6EfxPh::SetResonance(bool immediate, int32_t value) {
  WriteSmoothable(immediate, m_reso, ConvertParam(ConvTable::kUnit255, value));
}
void CDSPVt6EfxPh::SetEffectLevel(bool immediate, int32_t value) {
  WriteSmoothable(immediate, m_effectLevel, ConvertParam(ConvTable::kUnit255, value));
}
void CDSPVt6EfxPh::SetDirectLevel(bool immediate, int32_t value) {
  WriteSmoothable(immediate, m_directLevel, ConvertParam(ConvTable::kUnit255, value));
}

// ---------------------------------------------------------------------------

EffectModules MakeCommonStageEffectModules(CDspSimHandle* handle) {
  EffectModules m;
  // make_shared's control block destroys the concrete type, which lets the interfaces keep
  // protected non-virtual destructors; a unique_ptr to an interface type would not compile here.
  m.common = std::make_shared<CDSPVt6EfxCmn>(handle);
  m.overdrive = std::make_shared<CDSPVt6EfxOd>(handle);
  m.distortion = std::make_shared<CDSPVt6EfxDs>(handle);
  m.metal = std::make_shared<CDSPVt6EfxMt>(handle);
  m.fuzz = std::make_shared<CDSPVt6EfxFz>(handle);
  m.crusher = std::make_shared<CDSPVt6EfxCr>(handle);
  m.phaser = std::make_shared<CDSPVt6EfxPh>(handle);
  return m;
}
