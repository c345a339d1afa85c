// Eight voices' words run through a stage one voice at a time and in eight
// lanes at once, compared word by word.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/voice_lanes.h"
#include "engine/sim/vt6_registers.h"
#include "engine/sim/vt6_sim.h"

class VoiceLaneRig {
 public:
  static constexpr int kLanes = 8;
  static constexpr int kWords = CVt6Sim::kVoiceBlockWords;
  static constexpr int kCommonWords = CVt6Sim::kCommonBlockWords;

  VoiceLaneRig() : m_block(std::make_unique<VoiceLaneBlock>()) {
    std::memset(m_voices, 0, sizeof m_voices);
    std::memset(m_commons, 0, sizeof m_commons);
  }

  // Every word of every voice a value drawn from a mix of ordinary values in
  // [-2, 2], small integers, exact 0, 1 and -1 (the switch and flag values the
  // stages compare with) and a few out-of-range ones (large, infinite, NaN) so
  // that the rare paths run too; words listed in `calm` get ordinary values
  // only. Common words alike.
  void Randomize(uint32_t seed, int wildPercent = 2) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> ordinary(-2.0f, 2.0f);
    std::uniform_int_distribution<int> pick(0, 99);
    auto draw = [&]() -> float {
      const int p = pick(rng);
      if (p < wildPercent) {
        const float wild[] = {1.0e30f, -1.0e30f, INFINITY, -INFINITY, NAN, 7.5f, -9.25f, 600.0f};
        return wild[pick(rng) % 8];
      }
      if (p < 10) return 0.0f;
      if (p < 16) return 1.0f;
      if (p < 19) return -1.0f;
      if (p < 24) return static_cast<float>(pick(rng) % 9 - 4) * 0.25f;
      return ordinary(rng);
    };
    for (int v = 0; v < kLanes; ++v) {
      for (int k = 0; k < kWords; ++k) m_voices[v][k].f = draw();
      for (int k = 0; k < kCommonWords; ++k) m_commons[v][k].f = draw();
    }
  }

  // Eight voice parts, each set up with `setup(handle, voice)` and rendered
  // for `samples` samples, give the words.
  template <class Setup>
  void FromRenders(int osc1, int osc2, int samples, Setup setup) {
    for (int v = 0; v < kLanes; ++v) {
      CVt6Sim sim(96000.0f, CVt6Sim::Role::Voice, v);
      CDspSimHandle h(&sim);
      h.Activate();
      sim.Setup();
      h.SelectProgram(CVt6Sim::kProgOsc1, osc1);
      h.SelectProgram(CVt6Sim::kProgOsc2, osc2);
      setup(h, v);
      for (int n = 0; n < samples; ++n) {
        float a = 0.0f, b = 0.0f;
        sim.RenderVoice(v, &a, &b);
      }
      std::memcpy(m_voices[v], sim.voices[v].w, sizeof m_voices[v]);
      std::memcpy(m_commons[v], sim.common, sizeof m_commons[v]);
    }
  }

  CVt6Sim::Word* Voice(int v) { return m_voices[v]; }
  CVt6Sim::Word* Common(int v) { return m_commons[v]; }
  static int NotifyWord(int v) { return 608 + 2 * v; }

  // Runs `scalar(VoiceWords w, VoiceWords c, int voice)` on each voice and
  // `lanes(LaneWords w, LaneWords c)` on the eight in lanes, `calls` times
  // each, and expects every word of every voice to hold the same bits after
  // (or NaN on both sides).
  // The memo floats of each word start empty on both sides.
  template <class Scalar, class Lanes>
  void ExpectSameWords(Scalar scalar, Lanes lanes, int calls = 1) {
    for (int v = 0; v < kLanes; ++v) {
      for (int k = 0; k < kWords; ++k) {
        m_voices[v][k].f1 = m_voices[v][k].f2 = m_voices[v][k].pad = 0.0f;
      }
      m_block->Gather(v, Words(v), CommonWords(v), NotifyWord(v));
    }
    m_block->memo = LaneMemo{};
    for (int n = 0; n < calls; ++n) {
      for (int v = 0; v < kLanes; ++v) scalar(Words(v), CommonWords(v), v);
      lanes(m_block->Words(), m_block->Common());
    }
    int reported = 0;
    for (int v = 0; v < kLanes && reported < 5; ++v) {
      for (int k = 0; k < kWords + VoiceLaneBlock::kCommonWords && reported < 5; ++k) {
        const bool common = k >= kWords;
        const int word = common ? k - kWords : k;
        const float want =
            common ? m_commons[v][word == VoiceLaneBlock::kNotifyWord ? NotifyWord(v) : word].f
                   : m_voices[v][word].f;
        const float got = common ? m_block->c[word].v[v] : m_block->w[word].v[v];
        // Which NaN an operation passes on (its sign and payload) follows the
        // operand order the compiler picks, which differs between the two
        // forms; no NaN reaches a voice's output. A NaN must still stand
        // exactly where the other side has one.
        const bool bothNaN = want != want && got != got;
        if (!bothNaN && std::memcmp(&want, &got, sizeof want) != 0) {
          ADD_FAILURE() << "voice " << v << (common ? " common word " : " word ") << word
                        << ": scalar " << want << ", lanes " << got;
          ++reported;
        }
      }
    }
  }

 private:
  VoiceWords Words(int v) { return VoiceWords{&m_voices[v][0].f}; }
  VoiceWords CommonWords(int v) { return VoiceWords{&m_commons[v][0].f}; }

  CVt6Sim::Word m_voices[kLanes][kWords];
  CVt6Sim::Word m_commons[kLanes][kCommonWords];
  std::unique_ptr<VoiceLaneBlock> m_block;
};
