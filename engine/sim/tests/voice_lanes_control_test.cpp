// The control stages in eight lanes against the same stages one voice at a time.
#include <gtest/gtest.h>

#include <limits>

#include "engine/sim/oscillator_control.h"
#include "engine/sim/tests/voice_lanes_fixture.h"
#include "engine/sim/voice_envelopes.h"
#include "engine/sim/voice_inputs.h"
#include "engine/sim/voice_lfo.h"
#include "engine/sim/voice_stages.h"

namespace {

using ScalarStage = void (*)(VoiceWords w, VoiceWords c, int voice);
using LaneStage = void (*)(LaneWords w, LaneWords c);

// The inputs and the retrigger restore as the routine runs them, with the
// other control stages between them.
void ScalarControl(VoiceWords w, VoiceWords c, int voice) {
  // The inputs stage returns the gate it saved. The LFO, envelopes and oscillator control then
  // run, and the saved gate goes back to RestoreRetrigger last. Each voice's notify word comes
  // from the rig.
  const int notify = VoiceLaneRig::NotifyWord(voice);
  const float savedGate = RunVoiceInputs(w, c, notify);
  RunVoiceLfo(w, c);
  RunVoiceEnvelopes(w);
  RunOscillatorControl(w);
  RestoreRetrigger(w, c, notify, savedGate);
}

void LaneControl(LaneWords w, LaneWords c) {
  // The lane form uses a single notify word from the lane block layout for all eight lanes.
  const int notify = VoiceLaneBlock::kNotifyWord;
  const LaneFloat savedGate = VoiceInputs<VectorLanes>(w, c, notify);
  VoiceLfo<VectorLanes>(w, c);
  VoiceEnvelopes<VectorLanes>(w);
  OscillatorControl<VectorLanes>(w);
  VoiceRestoreRetrigger<VectorLanes>(w, c, notify, savedGate);
}

// Pairs a stage run one voice at a time with the same stage run on all lanes at once; name labels
// the failures.
struct Stage {
  const char* name;
  ScalarStage scalar;
  LaneStage lanes;
};

// Inputs and restore are first run back to back, then in the full chain with the other stages
// between them. Capture-free lambdas convert to the plain function pointers in Stage.
const Stage kStages[] = {
    {"inputs and restore",
     [](VoiceWords w, VoiceWords c, int v) {
       const int notify = VoiceLaneRig::NotifyWord(v);
       RestoreRetrigger(w, c, notify, RunVoiceInputs(w, c, notify));
     },
     [](LaneWords w, LaneWords c) {
       const int notify = VoiceLaneBlock::kNotifyWord;
       VoiceRestoreRetrigger<VectorLanes>(w, c, notify, VoiceInputs<VectorLanes>(w, c, notify));
     }},
    {"LFO", [](VoiceWords w, VoiceWords c, int) { RunVoiceLfo(w, c); },
     [](LaneWords w, LaneWords c) { VoiceLfo<VectorLanes>(w, c); }},
    {"envelopes", [](VoiceWords w, VoiceWords, int) { RunVoiceEnvelopes(w); },
     [](LaneWords w, LaneWords) { VoiceEnvelopes<VectorLanes>(w); }},
    {"oscillator control", [](VoiceWords w, VoiceWords, int) { RunOscillatorControl(w); },
     [](LaneWords w, LaneWords) { OscillatorControl<VectorLanes>(w); }},
    {"control chain", ScalarControl, LaneControl},
};

TEST(VoiceLanesControl, EveryStageGivesEveryLaneTheScalarBitsOnRandomWords) {
  auto rig = std::make_unique<VoiceLaneRig>();
  for (const Stage& s : kStages) {
    SCOPED_TRACE(s.name);
    const auto scalar = [&](VoiceWords w, VoiceWords c, int v) { s.scalar(w, c, v); };
    const auto lanes = [&](LaneWords w, LaneWords c) { s.lanes(w, c); };
    // Each stage is compared on 200 random fillings of the words; the test stops at the first
    // failing seed so that one fault does not flood the log.
    for (uint32_t seed = 1; seed <= 200; ++seed) {
      rig->Randomize(seed);
      rig->ExpectSameWords(scalar, lanes, 3);
      if (HasFailure()) return;
    }
  }
}

// Voice v's copy of register reg has the flat index reg + 135·v.
void Set(CDspSimHandle& h, int v, int reg, float value) { h.WriteValue(v, reg + 135 * v, value); }

// Renders voice v alone and drops its outputs, only to move that voice's state on before the
// comparison.
void Render(CDspSimHandle& h, int v, int samples) {
  auto* sim = static_cast<CVt6Sim*>(h.Sim());
  for (int n = 0; n < samples; ++n) {
    float a = 0.0f, b = 0.0f;
    sim->RenderVoice(v, &a, &b);
  }
}

// Notes at different pitches; voices 4 to 7 are let go after a while, so the
// envelopes stand in attack, decay, sustain and release.
void Notes(CDspSimHandle& h, int v) {
  // Voice v gets pitch 2 + 0.55·v and renders 150·v samples with its gate on before any release,
  // so voice 4 runs 600 samples and voice 0 none.
  Set(h, v, VoiceReg::MCv, 2.0f + 0.55f * static_cast<float>(v));
  Set(h, v, VoiceReg::Env1Attack, 0.01f + 0.02f * static_cast<float>(v));
  Set(h, v, VoiceReg::Env1Decay, 1.0f - 0.1f * static_cast<float>(v));
  Set(h, v, VoiceReg::Env1Sustain, 0.5f);
  Set(h, v, VoiceReg::Env1Release, 1.0f);
  Set(h, v, VoiceReg::Env2Attack, 0.3f);
  Set(h, v, VoiceReg::Env2Decay, 0.2f);
  Set(h, v, VoiceReg::Env2Sustain, 0.8f);
  Set(h, v, VoiceReg::Env2Release, 0.05f * static_cast<float>(v));
  Set(h, v, VoiceReg::Env1KeyFollowSw, static_cast<float>(v & 1));
  Set(h, v, VoiceReg::Env2OutputInvertSw, static_cast<float>((v >> 1) & 1));
  Set(h, v, VoiceReg::OscLfoInputGain, 1.0f);
  Set(h, v, VoiceReg::OscLfoModLevel, 0.25f);
  Set(h, v, VoiceReg::Osc1LfoModSw, 1.0f);
  Set(h, v, VoiceReg::OscEnv1ModLevel, 0.5f);
  Set(h, v, VoiceReg::PwmSrcSwEnv1, 1.0f);
  Set(h, v, VoiceReg::DiffuserGain, 0.02f);
  Set(h, v, VoiceReg::FluctuationGain, 0.01f);
  Set(h, v, VoiceReg::MGate, 1.0f);
  Render(h, v, 150 * v);
  if (v >= 4) Set(h, v, VoiceReg::MGate, 0.0f);
}

// Every LFO waveform (one per voice, noise mixed in the last), delays,
// key trigger and LFO-triggered envelopes.
void LfoWaves(CDspSimHandle& h, int v) {
  // One entry per voice: voice 7 repeats the square wave with noise mixed at 0.5, and voice 3 has
  // its gate off.
  const int waves[] = {VoiceReg::LfoSinSw,   VoiceReg::LfoTriSw,    VoiceReg::LfoSqrSw,
                       VoiceReg::LfoSawSw,   VoiceReg::LfoSawInvSw, VoiceReg::LfoSHSw,
                       VoiceReg::LfoNoiseSw, VoiceReg::LfoSqrSw};
  Set(h, v, waves[v], 1.0f);
  Set(h, v, VoiceReg::LfoNoiseMix, v == 7 ? 0.5f : 0.0f);
  Set(h, v, VoiceReg::LfoRate, 0.2f + 0.1f * static_cast<float>(v));
  Set(h, v, VoiceReg::LfoDelay, 0.15f * static_cast<float>(v));
  Set(h, v, VoiceReg::GateForLfoDelay, 1.0f);
  Set(h, v, VoiceReg::LfoTrig, static_cast<float>(v & 1));
  Set(h, v, VoiceReg::ResetSw, 1.0f);
  Set(h, v, VoiceReg::LfoInternalSw, 1.0f);
  Set(h, v, VoiceReg::Env1LfoTriggerSw, static_cast<float>(v & 1));
  Set(h, v, VoiceReg::Env1Attack, 0.05f);
  Set(h, v, VoiceReg::Env1Decay, 0.6f);
  Set(h, v, VoiceReg::Env1Sustain, 0.3f);
  Set(h, v, VoiceReg::Env1Release, 0.4f);
  Set(h, v, VoiceReg::MCv, 4.0f);
  Set(h, v, VoiceReg::MGate, v == 3 ? 0.0f : 1.0f);
}

// Portamento on, in both modes, gliding to a new note from different times.
void Glides(CDspSimHandle& h, int v) {
  // Odd voices use mode 1 and even voices mode 0; after 100 samples at pitch 3 the pitch moves up,
  // and voice 5 also has its gate released.
  Set(h, v, VoiceReg::PortamentoOnOff, 1.0f);
  Set(h, v, VoiceReg::PortamentoMode, static_cast<float>(v & 1));
  Set(h, v, VoiceReg::PortamentoTime, 0.002f * static_cast<float>(v + 1));
  Set(h, v, VoiceReg::MCv, 3.0f);
  Set(h, v, VoiceReg::MGate, 1.0f);
  Render(h, v, 100);
  Set(h, v, VoiceReg::MCv, 4.5f + 0.1f * static_cast<float>(v));
  if (v == 5) Set(h, v, VoiceReg::MGate, 0.0f);
}

TEST(VoiceLanesControl, TheControlChainGivesEveryLaneTheScalarBitsAfterRealNotes) {
  struct Case {
    const char* name;
    void (*setup)(CDspSimHandle&, int);
    int samples;
  } cases[] = {
      {"notes through attack, decay, sustain and release", Notes, 60},
      {"LFO waveforms with delay and key trigger", LfoWaves, 300},
      {"portamento", Glides, 30},
  };
  auto rig = std::make_unique<VoiceLaneRig>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rig is filled from real renders under each case's setup, then every stage, alone and
    // chained, must match across all lanes.
    rig->FromRenders(0, 0, c.samples, c.setup);
    // A note-off and a new note before the next call in some voices.
    for (int v : {1, 4, 6}) {
      // The notify word in common and voice word 9 are set to 1 in voices 1, 4 and 6 only, so
      // lanes in different conditions are compared side by side.
      rig->Common(v)[VoiceLaneRig::NotifyWord(v)].f = 1.0f;
      rig->Voice(v)[9].f = 1.0f;
    }
    for (const Stage& s : kStages) {
      SCOPED_TRACE(s.name);
      rig->ExpectSameWords(s.scalar, s.lanes, 64);
    }
  }
}

}  // namespace
