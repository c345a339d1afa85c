// The built plug-in library in our command-line host, driven as a host drives it (open, restore a
// state, set parameters by host value, play): every pitch parameter plays the pitch its display
// shows, and every signed parameter acts on the sound as the number its display shows.
//
// One oscillator is mixed in at a time, on a sine so that each period has one rising crossing,
// with ASSIGN MODE MONO (every note on the same voice) and CONDITION at its least, so that the
// voices' analogue spread moves the pitch by little more than a cent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/params/generated/param_rows.h"
#include "engine/params/param_manifest.h"
#include "plugin/tests/library_host.h"
#include "testing/signal_measures.h"

namespace {

using namespace library_host;

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 256;
constexpr int kSettleBlocks = 19;  // past the attack and the first sweep of the filter
constexpr int kMeasureBlocks = 38;  // 0.2 s
constexpr uint8_t kA4 = 69;
constexpr double kA4Hz = 440.0;

double Cents(double measured, double expected) { return 1200.0 * std::log2(measured / expected); }

// What the host shows for one parameter.
struct Shown {
  std::string name, display, label;
};

class PitchDisplayTest : public LibraryHostTest {
 protected:
  enum Oscillator { kVco1, kVco2 };
  void SetUp() override {
    VstHost::PluginHost probe;
    Open(probe);
    if (HasFatalFailure()) return;
    // The state each play restores: the defaults, but MONO, CONDITION at its least and both
    // oscillators on a sine.
    m_state = WithRowNumbers(Save(probe), {{ParamRow::kAssignMode, 1},
                                           {ParamRow::kCondition, 0},
                                           {ParamRow::kVco1Wave, 3},
                                           {ParamRow::kVco2Wave, 3}});
  }

  static std::string Text(VstHost::PluginHost& host, int32_t opcode, int32_t index) {
    char text[64] = {};
    host.Dispatch(opcode, index, 0, text);
    return text;
  }

  // A new instance: restores the state, mixes in `oscillator` alone at full level, sets the host
  // value of `index`, and holds A4 (with the bend all the way up when asked); returns what the
  // host shows for `index` and the pitch heard once the note has settled. Each instance starts
  // its voices' slow drift alike, so that two plays compare to a fraction of a cent.
  double Play(Oscillator oscillator, int32_t index, float value, bool bendUp, Shown& shown) {
    VstHost::PluginHost host;
    Open(host);
    if (HasFatalFailure()) return 0.0;
    Restore(host, m_state);
    Vst2::Effect* e = host.Effect();
    e->setParameter(e, ParamRow::kMixerVco1, oscillator == kVco1 ? 1.0f : 0.0f);
    e->setParameter(e, ParamRow::kMixerVco2, oscillator == kVco2 ? 1.0f : 0.0f);
    e->setParameter(e, index, value);
    shown = {Text(host, Vst2::EffectOp::kGetParamName, index),
             Text(host, Vst2::EffectOp::kGetParamDisplay, index),
             Text(host, Vst2::EffectOp::kGetParamLabel, index)};
    std::vector<float> left(kBlock), right(kBlock), heard;
    float* outputs[2] = {left.data(), right.data()};
    // The bend first, so that the note starts at its pitch: all the way up, or none.
    const Midi bend = bendUp ? Midi{0xE0, 0x7F, 0x7F} : Midi{0xE0, 0x00, 0x40};
    double ppq = 0.0;
    for (int b = 0; b < kSettleBlocks + kMeasureBlocks; ++b) {
      PlayBlock(host, outputs, kBlock, kRate,
                b == 0 ? std::vector<Midi>{bend, {0x90, kA4, 100}} : std::vector<Midi>{}, ppq);
      if (b >= kSettleBlocks) heard.insert(heard.end(), left.begin(), left.end());
    }
    return TestSupport::MeasureFrequency(heard, kRate);
  }

  std::vector<uint8_t> m_state;
};

// The number a display begins with; not a number when it has none, which no pitch is near.
double Leading(const std::string& display) {
  char* end = nullptr;
  const double number = std::strtod(display.c_str(), &end);
  return end != display.c_str() ? number : std::nan("");
}

// What pitch of A4 a display asks for.
double Semitones(const Shown& s) { return kA4Hz * std::exp2(Leading(s.display) / 12.0); }
double Feet(const Shown& s) { return kA4Hz * 8.0 / Leading(s.display); }  // 8FEET plays A4
double Hertz(const Shown& s) { return Leading(s.display); }
double Unmoved(const Shown&) { return kA4Hz; }

TEST_F(PitchDisplayTest, EveryPitchParameterPlaysThePitchItsDisplayShows) {
  struct Case {
    int32_t index;
    float value;
    Oscillator oscillator;
    bool bendUp;
    double (*expected)(const Shown&);
  };
  const std::vector<Case> cases = {
      {ParamRow::kVco2SubRange, 0.0f, kVco2, false, Semitones},
      {ParamRow::kVco2SubRange, 24.0f / 72, kVco2, false, Semitones},
      {ParamRow::kVco2SubRange, 0.5f, kVco2, false, Semitones},
      {ParamRow::kVco2SubRange, 48.0f / 72, kVco2, false, Semitones},
      {ParamRow::kVco2SubRange, 1.0f, kVco2, false, Semitones},
      {ParamRow::kVco1Range, 0.0f, kVco1, false, Feet},
      {ParamRow::kVco1Range, 0.4f, kVco1, false, Feet},
      {ParamRow::kVco1Range, 0.6f, kVco1, false, Feet},
      {ParamRow::kVco1Range, 1.0f, kVco1, false, Feet},
      {ParamRow::kVco2Range, 0.2f, kVco2, false, Feet},
      {ParamRow::kVco2Range, 0.6f, kVco2, false, Feet},
      {ParamRow::kVco2Range, 0.8f, kVco2, false, Feet},
      {ParamRow::kMasterTune, 0.0f, kVco1, false, Hertz},
      {ParamRow::kMasterTune, 0.8f, kVco1, false, Hertz},
      {ParamRow::kMasterTune, 1.0f, kVco1, false, Hertz},
      {ParamRow::kBendRange, 0.0f, kVco1, true, Semitones},
      {ParamRow::kBendRange, 6.0f / 23, kVco1, true, Semitones},
      {ParamRow::kBendRange, 1.0f, kVco1, true, Semitones},
      {ParamRow::kBendRange, 11.0f / 23, kVco2, true, Semitones},
  };
  for (const Case& c : cases) {
    Shown shown;
    const double heard = Play(c.oscillator, c.index, c.value, c.bendUp, shown);
    const double expected = c.expected(shown);
    EXPECT_NEAR(Cents(heard, expected), 0.0, 2.0)
        << shown.name << " at host value " << c.value << " shows \"" << shown.display << "\" "
        << shown.label << (c.bendUp ? " with the bend up" : "") << ": expected A4 at " << expected
        << " Hz, heard " << heard << " Hz on VCO" << (c.oscillator == kVco1 ? 1 : 2);
  }

  // VCO2 FINE TUNE rises through its range, and at its default plays the pitch VCO1 plays.
  Shown shown;
  const double vco1 = Play(kVco1, ParamRow::kVco2FineTune, 0.5f, false, shown);
  double last = 0.0;
  for (float value : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    const double heard = Play(kVco2, ParamRow::kVco2FineTune, value, false, shown);
    if (last > 0.0) {
      EXPECT_GT(Cents(heard, last), 10.0)
          << shown.name << " at host value " << value << " (\"" << shown.display
          << "\"): expected higher than the step before (" << last << " Hz), heard " << heard
          << " Hz";
    }
    if (shown.display == "128") {
      EXPECT_NEAR(Cents(heard, vco1), 0.0, 2.0)
          << shown.name << " at its default 128: expected the pitch of VCO1, " << vco1
          << " Hz, heard " << heard << " Hz";
    }
    last = heard;
  }
}

// Every host parameter whose range reaches below 0, found in the manifest, at host values off the
// grid of the display: the sound follows the number the display shows, each within 2 cents of
// what it asks for, and against the play at the parameter's default to less than half a step of
// the display, so that each step of MASTER TUNE (0.1 Hz, 0.4 cents) is told apart. A parameter the
// engine takes no part in (OCTAVE SHIFT moves the editor's keyboard) leaves a host's note where it
// was.
TEST_F(PitchDisplayTest, EverySignedParameterActsAsItsDisplayShows) {
  struct Reading {
    std::string path;
    Oscillator oscillator;
    double (*expected)(const Shown&);
    double cents;  // against the default's play: less than half of a display step's pitch
  };
  const Reading readings[] = {{"fm.SYSTEM.COM.MASTER TUNE", kVco1, Hertz, 0.1},
                              {"fm.PATCH.OSC2.VCO2 SUB RANGE", kVco2, Semitones, 2.0},
                              {"fm.PATCH.NAME1.OCTAVE SHIFT", kVco1, Unmoved, 0.1}};
  int signedCount = 0;
  for (int32_t index = 0; index < ParamManifest::HostCount(); ++index) {
    const ParamManifestRow& row = ParamManifest::Rows()[index];
    if (row.minimum >= 0) continue;
    ++signedCount;
    const Reading* reading = nullptr;
    for (const Reading& r : readings)
      if (r.path == row.path) reading = &r;
    if (!reading) {
      ADD_FAILURE() << row.path << " reaches below 0, but this test cannot tell how it sounds";
      continue;
    }
    const auto play = [&](float value, double& expected, Shown& shown) {
      const double heard = Play(reading->oscillator, index, value, false, shown);
      expected = reading->expected(shown);
      EXPECT_NEAR(Cents(heard, expected), 0.0, 2.0)
          << shown.name << " at host value " << value << " shows \"" << shown.display << "\" "
          << shown.label << ": expected A4 at " << expected << " Hz, heard " << heard << " Hz";
      return heard;
    };
    Shown atDefault;
    double expectedAtDefault = 0.0;
    const float defaultValue = static_cast<float>(row.defaultValue - row.minimum) /
                               static_cast<float>(row.maximum - row.minimum);
    const double heardAtDefault = play(defaultValue, expectedAtDefault, atDefault);
    for (float value : {0.01f, 0.3f, 0.49f, 0.52f, 0.99f}) {
      Shown shown;
      double expected = 0.0;
      const double heard = play(value, expected, shown);
      EXPECT_NEAR(Cents(heard, heardAtDefault), Cents(expected, expectedAtDefault), reading->cents)
          << shown.name << " at host value " << value << " shows \"" << shown.display << "\" "
          << shown.label << ", at its default \"" << atDefault.display << "\": expected "
          << Cents(expected, expectedAtDefault) << " cents from the default's pitch ("
          << heardAtDefault << " Hz), heard " << Cents(heard, heardAtDefault) << " cents (" << heard
          << " Hz)";
    }
  }
  EXPECT_EQ(signedCount, static_cast<int>(std::size(readings)));
}

}  // namespace
