// The voice routine: one sample of one voice per call, the stages in their
// fixed order. The oscillator programs run last, so the mixer, filters and
// amplifier of a call process the oscillator samples of the call before.
#include <cmath>
#include <cstdint>

#include "engine/sim/vt6_sim.h"
#include "engine/sim/register_table.h"
#include "engine/sim/voice_lanes.h"
#include "engine/sim/vt6_memory_map.h"
#include "engine/sim/voice_math.h"
#include "engine/sim/voice_stages.h"

void RunVoiceRoutine(VoiceWords w, VoiceWords common, int voice, int osc1Variant, int osc2Variant) {
  const int notifyWord = 608 + 2 * voice;
  const float savedGate = RunVoiceInputs(w, common, notifyWord);
  RunVoiceLfo(w, common);
  RunVoiceEnvelopes(w);
  RunOscillatorControl(w);
  RunVoiceMixer(w);
  RunVoiceFilter(w);
  RunVoiceAmplifier(w);
  RunOscillator1(w, common, osc1Variant);
  RunOscillator2(w, common, osc2Variant);
  RestoreRetrigger(w, common, notifyWord, savedGate);
}

namespace {

// The settling state of a silent voice: words that carry from one call to the
// next and move toward a value that depends on registers alone. Once one call
// leaves them all unchanged, further calls would too until a register changes.
// Gate flags and glide; tune sum; delay gate and fade; both envelopes' gate
// and attack flags; key pitch; the filter's velocity smoothing; velocity,
// level and mute smoothing; the tone shelves. The glide's closeness count
// (word 32) is left out: it creeps toward 1 by a step too small to get
// there, matters only to a glide within a hair of its target, and resumes.
constexpr int kSettlingWords[] = {
    20,  24,  30,  31,   33,   44,   83,   84,   160,  162,  164,  212,
    214, 216, 291, 1327, 1457, 1461, 1466, 1498, 1499, 1500, 1501,
};
constexpr int kSettlingCount = sizeof(kSettlingWords) / sizeof(kSettlingWords[0]);

// Register words the routine writes itself: the LFO's two indicator words.
constexpr WordRange kLaneWrittenRegisters[] = {{156, 157}};

// The voice's registers into lane `lane`, but for those the routine writes,
// which the lane holds newer.
void TakeRegisters(VoiceLaneBlock& b, int lane, VoiceWords w) {
  for (const RegisterDef& d : kVoiceRegisterDefs) {
    if (d.word >= kLaneWrittenRegisters[0].first && d.word <= kLaneWrittenRegisters[0].last)
      continue;
    b.w[d.word].v[lane] = w[d.word];
  }
}

constexpr int kGateFlagWord = 24;
constexpr int kEnv1LevelWord = 166;
constexpr int kEnv2LevelWord = 218;
constexpr int kLfoPhaseWord = 88;
constexpr int kLfoIncrementWord = 102;
constexpr int kLfoResetSwitchWord = 107;

// A phase that steps by `inc` each call, moved on by `calls` calls at once.
// The product and remainder in double are exact to far below the steps'
// own rounding; the result wraps as one step would.
float AdvancePhase(float phase, float inc, int64_t calls) {
  const double turn = std::fmod(static_cast<double>(calls) * static_cast<double>(inc), 2.0);
  return voice_detail::WrapPhase(phase + static_cast<float>(turn));
}

// A release falls by a constant factor and reaches 0 only through the
// smallest floats, seconds after the voice has gone silent. Below 2^-20
// (-120 dB before the output curve squares it) it counts as ended; the next
// attack starts from there, which moves its first samples by less than that.
constexpr float kEnvelopeEndLevel = 0x1p-20f;

bool Silent(float gate, float env1, float env2, float out) {
  return gate == 0.0f && std::fabs(env1) < kEnvelopeEndLevel &&
         std::fabs(env2) < kEnvelopeEndLevel && out == 0.0f;
}

bool Silent(VoiceWords w) {
  return Silent(w[kGateFlagWord], w[kEnv1LevelWord], w[kEnv2LevelWord],
                w[CVt6Sim::kVoiceOutputWord]);
}

}  // namespace

void CVt6Sim::Wake(int v) {
  VoiceRest& rest = m_rest[v];
  const VoiceWords w{&voices[v].w[0].f};
  const VoiceWords c{&common[0].f};
  if (v == 0) {
    for (int k = 0; k < kLfoWordCount; ++k) w[kLfoFirstWord + k] = rest.lfo[k];
  }
  // The free-running state moves on as if every call had run: the LFO and
  // fluctuation phases at once, the noise source and the drift path step by
  // step (their next values come only from the previous ones). An LFO held by
  // its reset switch (anything but 1) restarts on its own.
  if (rest.skipped > 0 && w[kLfoResetSwitchWord] == 1.0f)
    w[kLfoPhaseWord] = AdvancePhase(w[kLfoPhaseWord], w[kLfoIncrementWord], rest.skipped);
  voice_detail::StepNoiseAndDrift(c, w, rest.owed);
  rest.resting = false;
  rest.skipped = 0;
  rest.owed = 0;
}

void CVt6Sim::RunVoice(int v) {
  if (v < 0 || v >= kVoiceCount) return;
  ++m_voiceTouches;
  VoiceRest& rest = m_rest[v];
  const int osc1 = programSelection[kProgOsc1], osc2 = programSelection[kProgOsc2];
  const VoiceWords w{&voices[v].w[0].f};
  const VoiceWords c{&common[0].f};

  if (rest.resting) {
    if (SameInputs(rest)) {
      ++rest.skipped;
      ++rest.owed;
      if (v == 0) RunVoiceLfo(w, c);
      return;
    }
    Wake(v);
  }
  TakeInputs(rest);

  // Only a voice that has been silent for a while pays for the comparison.
  const bool candidate = rest.quietSamples >= kVoiceQuietSamples;
  float before[kSettlingCount];
  if (candidate) {
    for (int i = 0; i < kSettlingCount; ++i) before[i] = w[kSettlingWords[i]];
  }
  RunVoiceRoutine(w, c, v, osc1, osc2);
  if (!Silent(w)) {
    rest.quietSamples = 0;
    return;
  }
  if (rest.quietSamples < kVoiceQuietSamples) ++rest.quietSamples;
  if (!candidate) return;
  for (int i = 0; i < kSettlingCount; ++i) {
    if (!voice_detail::SameBits(before[i], w[kSettlingWords[i]])) return;
  }
  BeginRest(v);
}

void CVt6Sim::BeginRest(int v) {
  VoiceRest& rest = m_rest[v];
  const VoiceWords w{&voices[v].w[0].f};
  rest.resting = true;
  if (v == 0) {
    // The indicator may run voice 0's LFO on at rest; the wake puts it back,
    // so that what the voice plays never depends on whether anyone watched.
    for (int k = 0; k < kLfoWordCount; ++k) rest.lfo[k] = w[kLfoFirstWord + k];
  }
}

bool CVt6Sim::SameInputs(const VoiceRest& rest) const {
  return rest.serial == m_writeSerial && rest.osc1 == programSelection[kProgOsc1] &&
         rest.osc2 == programSelection[kProgOsc2];
}

void CVt6Sim::TakeInputs(VoiceRest& rest) {
  if (SameInputs(rest)) return;
  rest.quietSamples = 0;
  rest.serial = m_writeSerial;
  rest.osc1 = programSelection[kProgOsc1];
  rest.osc2 = programSelection[kProgOsc2];
}

bool CVt6Sim::VoiceAtRest(int v) const {
  if (v < 0 || v >= kVoiceCount) return false;
  const VoiceRest& rest = m_rest[v];
  return rest.resting && SameInputs(rest);
}

bool CVt6Sim::SkipVoiceAtRest(int v, int32_t frames, const int* watch, float* const* seen) {
  if (!m_running || startupCountdown > 0 || !m_activeRamps.empty() || !VoiceAtRest(v)) return false;
  if (v == 0 && watch && seen) {
    for (int i = 0; i < 2; ++i) {
      if (watch[i] < 0 || watch[i] >= m_registerCount) return false;
    }
    const float* a = m_registers[static_cast<size_t>(watch[0])].value;
    const float* b = m_registers[static_cast<size_t>(watch[1])].value;
    const VoiceWords w{&voices[0].w[0].f};
    const VoiceWords c{&common[0].f};
    for (int32_t j = 0; j < frames; ++j) {
      RunVoiceLfo(w, c);
      seen[0][j] = *a;
      seen[1][j] = *b;
    }
  }
  m_rest[v].skipped += frames;
  m_rest[v].owed += frames;
  return true;
}

float CVt6Sim::NoiseStep(float x) { return voice_detail::NoiseStep(x); }

// ---- Eight voices in vector lanes ----

bool CVt6Sim::VoiceLanesSupported() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

bool CVt6Sim::VoiceReadyForLanes(int v) const {
  return m_running && startupCountdown == 0 && v >= 0 && v < kVoiceCount &&
         (m_role != Role::Common) && !m_rest[v].resting;
}

void CVt6Sim::RenderVoicesInLanes(VoiceLaneBlock& b, CVt6Sim* const* sims, const int* voices,
                                  int count, int32_t frames, float* const* out0, float* const* out1,
                                  int watchLane, const int* watch, float* const* seen) {
  if (count < 1 || frames <= 0) return;
  if (count > VectorLanes::kWidth) count = VectorLanes::kWidth;
  const int osc1 = sims[0]->programSelection[kProgOsc1];
  const int osc2 = sims[0]->programSelection[kProgOsc2];
  auto block = [&](int i) { return VoiceWords{&sims[i]->voices[voices[i]].w[0].f}; };
  auto commons = [&](int i) { return VoiceWords{&sims[i]->common[0].f}; };
  auto notify = [&](int i) { return 608 + 2 * voices[i]; };
  // What the routine wrote goes back to the voice: its state, and the
  // indicator words among its registers.
  auto sendHome = [&](int i) {
    b.Scatter(i, block(i), commons(i), notify(i), kVoiceStateWords);
    for (const WordRange& r : kLaneWrittenRegisters) {
      for (int k = r.first; k <= r.last; ++k) block(i)[k] = b.w[k].v[i];
    }
  };

  // A lane that holds the voice from its last pass, untouched since, keeps
  // its words and only takes the registers again if any was written; any
  // other takes all of them. Lanes without a voice keep whatever words they
  // hold (a first one copies lane 0, so that they compute ordinary values)
  // but no longer stand for a voice; nothing reads them.
  bool gathered = false;
  for (int i = 0; i < VectorLanes::kWidth; ++i) {
    VoiceLaneBlock::Holder& held = b.held[i];
    if (i >= count) {
      if (held.sim == 0) b.Gather(i, block(0), commons(0), notify(0));
      held = VoiceLaneBlock::Holder{~uint64_t{0}, -1, 0, 0};
      continue;
    }
    CVt6Sim& sim = *sims[i];
    if (held.sim == sim.m_laneIdentity && held.voice == voices[i] &&
        held.touches == sim.m_voiceTouches) {
      if (held.serial != sim.m_writeSerial) {
        TakeRegisters(b, i, block(i));
        b.c[VoiceLaneBlock::kNotifyWord].v[i] = commons(i)[notify(i)];
      }
    } else {
      b.Gather(i, block(i), commons(i), notify(i));
      gathered = true;
    }
  }
  // A memo is valid for the constants it was made with, which only a gather changes.
  if (gathered) b.memo = LaneMemo{};

  // The watched registers as words of the watched voice's block.
  if (!watch || !seen || watchLane >= count) watchLane = -1;
  int watchWord[2] = {-1, -1};
  if (watchLane >= 0) {
    CVt6Sim& sim = *sims[watchLane];
    const float* first = &sim.voices[voices[watchLane]].w[0].f;
    for (int k = 0; k < 2; ++k) {
      if (watch[k] < 0 || watch[k] >= sim.m_registerCount) continue;
      const std::ptrdiff_t at = sim.m_registers[static_cast<size_t>(watch[k])].value - first;
      if (at >= 0 && at < 4 * kVoiceBlockWords && at % 4 == 0)
        watchWord[k] = static_cast<int>(at / 4);
    }
  }

  uint32_t serial[VectorLanes::kWidth] = {};
  int32_t leftAt[VectorLanes::kWidth];
  uint32_t live = (1u << count) - 1u;
  for (int i = 0; i < count; ++i) {
    serial[i] = sims[i]->m_writeSerial;
    leftAt[i] = frames;
  }
  LaneFloat before[kSettlingCount];

  for (int32_t j = 0; j < frames && live != 0; ++j) {
    uint32_t candidates = 0;
    for (int i = 0; i < count; ++i) {
      if (!((live >> i) & 1u)) continue;
      VoiceRest& rest = sims[i]->m_rest[voices[i]];
      sims[i]->TakeInputs(rest);
      if (rest.quietSamples >= kVoiceQuietSamples) candidates |= 1u << i;
    }
    if (candidates != 0) {
      for (int s = 0; s < kSettlingCount; ++s) before[s] = b.w[kSettlingWords[s]];
    }
    RunVoiceRoutineLanes(b, osc1, osc2);
    for (int i = 0; i < count; ++i) {
      if (!((live >> i) & 1u)) continue;
      CVt6Sim& sim = *sims[i];
      VoiceRest& rest = sim.m_rest[voices[i]];
      const float s = b.w[kVoiceOutputWord].v[i];
      out0[i][j] = s;
      out1[i][j] = s;
      if (i == watchLane) {
        for (int k = 0; k < 2; ++k) seen[k][j] = watchWord[k] >= 0 ? b.w[watchWord[k]].v[i] : 0.0f;
      }
      if (!Silent(b.w[kGateFlagWord].v[i], b.w[kEnv1LevelWord].v[i], b.w[kEnv2LevelWord].v[i], s)) {
        rest.quietSamples = 0;
      } else {
        if (rest.quietSamples < kVoiceQuietSamples) ++rest.quietSamples;
        if ((candidates >> i) & 1u) {
          bool settled = true;
          for (int k = 0; k < kSettlingCount && settled; ++k)
            settled = voice_detail::SameBits(before[k].v[i], b.w[kSettlingWords[k]].v[i]);
          if (settled) {
            // It rests from here on: its words go home now, and RenderVoice
            // takes it through the rest of the frames.
            sendHome(i);
            sim.BeginRest(voices[i]);
            live &= ~(1u << i);
            leftAt[i] = j + 1;
          }
        }
      }
      sim.AdvanceRamps();
      if (((live >> i) & 1u) && sim.m_writeSerial != serial[i]) {
        // A ramp stepped: the lane takes the voice's registers again. Only
        // voice registers ramp; the notify word is the lane's own until the
        // pass ends (the routine clears it).
        serial[i] = sim.m_writeSerial;
        TakeRegisters(b, i, block(i));
      }
    }
  }

  for (int i = 0; i < count; ++i) {
    CVt6Sim& sim = *sims[i];
    if ((live >> i) & 1u) {
      sendHome(i);
      // A new count, so that no other lane's record of this voice still matches.
      ++sim.m_voiceTouches;
      b.held[i] = VoiceLaneBlock::Holder{sim.m_laneIdentity, voices[i], sim.m_voiceTouches,
                                         sim.m_writeSerial};
    } else {
      b.held[i] = VoiceLaneBlock::Holder{};
    }
    for (int32_t j = leftAt[i]; j < frames; ++j) {
      sim.RenderVoice(voices[i], out0[i] + j, out1[i] + j);
      if (i == watchLane) {
        for (int k = 0; k < 2; ++k) seen[k][j] = sim.ReadValue(watch[k]);
      }
    }
  }
}
