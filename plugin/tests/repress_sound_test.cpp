// The built plug-in library in our command-line host: every key press sounds, whatever came
// before it. A press of the same key or of another, right after the release or seconds later when
// the voice has long gone silent and rests, in every assign mode, with glide, legato, a long
// release or the arpeggiator; the arpeggiator's steps in MONO, one held key or two in the orders
// that repeat a note; MONO with LFO KEY TRIG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/params/generated/param_rows.h"
#include "plugin/tests/library_host.h"

namespace {

using namespace library_host;

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 256;
constexpr uint8_t kC4 = 60, kE4 = 64;
constexpr int32_t kMono = 1, kUnison = 2;
const char* const kModeNames[] = {"POLY1", "MONO", "UNISON", "POLY2"};

int32_t Frames(double seconds) { return static_cast<int32_t>(std::lround(seconds * kRate)); }

double Db(float a, float b) { return 20.0 * std::log10(static_cast<double>(a) / b); }

Midi KeyDown(uint8_t key) { return {0x90, key, 100}; }
Midi KeyUp(uint8_t key) { return {0x80, key, 64}; }

struct Settings {
  int32_t assignMode;  // POLY1, MONO, UNISON, POLY2
  bool glide, legato, longRelease, arpeggio;
  bool lfoKeyTrig = false;
};

std::string Name(const Settings& s) {
  std::string name = kModeNames[s.assignMode];
  if (s.glide) name += "_glide";
  if (s.legato) name += "_legato";
  if (s.longRelease) name += "_longRelease";
  if (s.arpeggio) name += "_arpeggio";
  if (s.lfoKeyTrig) name += "_lfoKeyTrig";
  return name;
}

void PrintTo(const Settings& s, std::ostream* out) { *out << Name(s); }

class PressTest : public LibraryHostTest {
 protected:
  // The defaults with `s`, and no effect, reverb or delay to carry a tail.
  void Open(const Settings& s) {
    m_host = std::make_unique<VstHost::PluginHost>();
    m_ppq = 0.0;
    LibraryHostTest::Open(*m_host);
    if (HasFatalFailure()) return;
    Restore(*m_host,
            WithRowNumbers(Save(*m_host), {{ParamRow::kAssignMode, s.assignMode},
                                           {ParamRow::kPortamento, s.glide ? 128 : 0},
                                           {ParamRow::kLegato, s.legato ? 1 : 0},
                                           {ParamRow::kEnv2Release, s.longRelease ? 80 : 0},
                                           {ParamRow::kLfoKeyTrig, s.lfoKeyTrig ? 1 : 0},
                                           {ParamRow::kEffectLevel, 0},
                                           {ParamRow::kReverbLevel, 0},
                                           {ParamRow::kDelayLevel, 0}}));
    Set(ParamRow::kArpeggioSw, s.arpeggio ? 1.0f : 0.0f);
  }

  void Set(int32_t row, float value) {
    Vst2::Effect* e = m_host->Effect();
    e->setParameter(e, row, value);
  }

  // Plays `frames` with `messages` at the first; the left channel.
  std::vector<float> Play(int32_t frames, const std::vector<Midi>& messages = {}) {
    std::vector<float> out;
    out.reserve(static_cast<size_t>(frames));
    for (int32_t done = 0; done < frames;) {
      const int32_t n = std::min(kBlock, frames - done);
      PlayBlock(*m_host, m_outputs, n, kRate, done == 0 ? messages : std::vector<Midi>{}, m_ppq);
      out.insert(out.end(), m_left.begin(), m_left.begin() + n);
      done += n;
    }
    return out;
  }

  static float Peak(const std::vector<float>& x) {
    float peak = 0.0f;
    for (float v : x) peak = std::max(peak, std::fabs(v));
    return peak;
  }

 private:
  std::unique_ptr<VstHost::PluginHost> m_host;
  std::vector<float> m_left = std::vector<float>(kBlock), m_right = std::vector<float>(kBlock);
  float* m_outputs[2] = {m_left.data(), m_right.data()};
  double m_ppq = 0.0;
};

// A press is held this long: past the attack and, with the arpeggiator, its first step.
constexpr double kHold = 0.2;

// The long release still sounds 50 ms after the key's release and has ended by 0.5 s.
constexpr double kLongReleaseEnded = 0.5;

// UNISON sums eight voices whose oscillators run free at slightly different pitches: the first
// press starts them in phase, a later one finds them apart, and the sum's peak is lower by up to
// the ratio of eight in phase to eight at random (about 9 dB).
constexpr double kUnisonPhaseSpread = 12.0;

class RepressTest : public PressTest, public ::testing::WithParamInterface<Settings> {};

// The first press of C4, then presses at each gap after the previous release: four of the same
// key again, then four alternating between E4 and C4. Each press's peak is within 1 dB of the
// first's; under a release that still sounds, at least as loud (the modes that take another
// voice for the press add the two).
TEST_P(RepressTest, EveryPressSoundsAsTheFirst) {
  const Settings& s = GetParam();
  Open(s);
  if (HasFatalFailure()) return;
  const float first = Peak(Play(Frames(kHold), {KeyDown(kC4)}));
  ASSERT_GT(first, 1e-2f) << "the first press sounds";
  struct Press {
    uint8_t key;
    double gap;
  } const presses[] = {{kC4, 0.0}, {kC4, 0.05}, {kC4, 0.5}, {kC4, 2.0},
                       {kE4, 0.0}, {kC4, 0.05}, {kE4, 0.5}, {kC4, 2.0}};
  uint8_t previous = kC4;
  for (const Press& p : presses) {
    SCOPED_TRACE(::testing::Message() << (p.key == previous ? "the same key" : "another key") << " "
                                      << p.gap << " s after the release");
    std::vector<Midi> release = {KeyUp(previous)};
    if (p.gap > 0.0) {
      Play(Frames(p.gap), release);
      release.clear();
    }
    release.push_back(KeyDown(p.key));
    const double db = Db(Peak(Play(Frames(kHold), release)), first);
    EXPECT_GT(db, s.assignMode == kUnison ? -kUnisonPhaseSpread : -1.0)
        << "dB from the first press";
    if (!s.longRelease || p.gap >= kLongReleaseEnded)
      EXPECT_LT(db, 1.0) << "dB from the first press";
    previous = p.key;
  }
}

std::vector<Settings> Rows() {
  std::vector<Settings> rows;
  for (int32_t mode = 0; mode < 4; ++mode) {
#ifdef _WIN32
    // As the DLL: one row per mode, the one that lost MONO's presses.
    rows.push_back({mode, false, false, false, false});
#else
    for (int k = 0; k < 16; ++k)
      rows.push_back({mode, (k & 1) != 0, (k & 2) != 0, (k & 4) != 0, (k & 8) != 0});
#endif
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(AssignModes, RepressTest, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Settings>& info) {
                           return Name(info.param);
                         });

// The notes of a render: each starts where the signal rises above -60 dBFS after 2 ms below
// -80 dBFS; its peak is the loudest sample before the next.
struct Note {
  size_t start;
  float peak;
};

std::vector<Note> Notes(const std::vector<float>& x) {
  std::vector<Note> notes;
  const int32_t quiet = Frames(0.002);
  int32_t below = 0;
  bool ended = true;
  for (size_t i = 0; i < x.size(); ++i) {
    const float a = std::fabs(x[i]);
    below = a < 1e-4f ? below + 1 : 0;
    if (below >= quiet) ended = true;
    if (ended && a > 1e-3f) {
      notes.push_back({i, 0.0f});
      ended = false;
    }
    if (!notes.empty()) notes.back().peak = std::max(notes.back().peak, a);
  }
  return notes;
}

// Keys held for 2 s with the arpeggiator on, in MONO and in POLY1: MONO plays every step POLY1
// plays, at the same time and within 1 dB of its peak.
void ExpectEveryStepAsInPoly1(const std::vector<float>& mono, const std::vector<float>& poly1) {
  const std::vector<Note> m = Notes(mono), p = Notes(poly1);
  ASSERT_GE(p.size(), 8u) << "POLY1 steps in 2 s";
  ASSERT_EQ(m.size(), p.size()) << "steps MONO and POLY1 play";
  for (size_t k = 0; k < p.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "step " << k);
    EXPECT_NEAR(static_cast<double>(m[k].start), static_cast<double>(p[k].start), Frames(0.001));
    EXPECT_NEAR(Db(m[k].peak, p[k].peak), 0.0, 1.0);
  }
}

TEST_F(PressTest, AMonoArpeggioOfOneHeldKeySoundsOnEveryStep) {
  std::vector<float> render[2];
  for (int32_t mode : {0, kMono}) {
    Open({mode, false, false, false, true});
    if (HasFatalFailure()) return;
    render[mode] = Play(Frames(2.0), {KeyDown(kC4)});
  }
  ExpectEveryStepAsInPoly1(render[kMono], render[0]);
}

// The two host values of ARPEGGIO MODE whose orders may play a note twice in a row.
TEST_F(PressTest, ATwoKeyMonoArpeggioSoundsOnEveryStepInTheOrdersThatRepeatANote) {
  for (float order : {2.0f / 3.0f, 1.0f}) {
    SCOPED_TRACE(::testing::Message() << "ARPEGGIO MODE " << order);
    std::vector<float> render[2];
    for (int32_t mode : {0, kMono}) {
      Open({mode, false, false, false, true});
      if (HasFatalFailure()) return;
      Set(ParamRow::kArpeggioMode, order);
      render[mode] = Play(Frames(2.0), {KeyDown(kC4), KeyDown(kE4)});
    }
    ExpectEveryStepAsInPoly1(render[kMono], render[0]);
  }
}

// MONO presses of the same key after its note has died away, with settings that change how a
// key starts: LEGATO with PORTAMENTO, and LFO KEY TRIG.
TEST_F(PressTest, AMonoKeyPressedAgainSoundsWithLegatoAndPortamentoOrLfoKeyTrig) {
  const Settings setups[] = {{kMono, true, true, false, false},
                             {kMono, false, false, false, false, true}};
  for (const Settings& s : setups) {
    SCOPED_TRACE(Name(s));
    Open(s);
    if (HasFatalFailure()) return;
    const float first = Peak(Play(Frames(kHold), {KeyDown(kC4)}));
    ASSERT_GT(first, 1e-2f);
    for (double gap : {0.1, 0.5, 2.0}) {
      Play(Frames(gap), {KeyUp(kC4)});
      EXPECT_NEAR(Db(Peak(Play(Frames(kHold), {KeyDown(kC4)})), first), 0.0, 1.0)
          << gap << " s after the release";
    }
  }
}

}  // namespace
