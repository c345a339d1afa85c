/*
 * Checks the per-voice constant image that ComputeVoiceConstants fills for a ConstantRate: which
 * words are listed, their values at the two kept sets (set A at 44100 Hz, set B at 96000 Hz), the
 * low-pass and oscillator structure inside the image, and how ConstantRateFor picks fs and the set
 * for an engine rate. The Image helper builds a fresh image per rate, and most tests compare such
 * images word by word. The last test runs SetupConstants on a live CVt6Sim. It checks that the
 * set-A image is copied into every voice block and that common word 7 gets its noiseScale, while
 * registers, state words and common word 4 are left untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/sim/vt6_constants.h"
#include "engine/sim/vt6_memory_map.h"
#include "engine/sim/vt6_sim.h"

namespace {

// The bool is the setA flag that ConstantRateFor also returns; 44100 and 48000 give true, 88200
// and 96000 give false.
const CVt6Sim::ConstantRate kSetA{44100.0, true};
const CVt6Sim::ConstantRate kSetB{96000.0, false};

// Returns the image by value, so each test owns the copy it compares.
VoiceConstantImage Image(const CVt6Sim::ConstantRate& rate) {
  VoiceConstantImage image;
  ComputeVoiceConstants(rate, &image);
  return image;
}

// Reads both bit patterns as signed integers; for two floats of one sign the difference counts the
// floats between them, so 1.0f and the next float up give 1.
int32_t UlpDistance(float a, float b) {
  int32_t ia, ib;
  std::memcpy(&ia, &a, 4);
  std::memcpy(&ib, &b, 4);
  return std::abs(ia - ib);
}

// Both ends of each kVoiceConstantWords range count as inside.
bool IsConstantWord(int w) {
  for (const WordRange& r : kVoiceConstantWords) {
    if (w >= r.first && w <= r.last) return true;
  }
  return false;
}

}  // namespace

// Both sets list the same words, unlisted words stay 0, and every listed word lies in a constant
// range; the counts pin 515 listed words, of which 179 differ between the sets.
TEST(VoiceConstants, CountsOfBothSets) {
  const VoiceConstantImage a = Image(kSetA);
  const VoiceConstantImage b = Image(kSetB);
  int listed = 0, differ = 0;
  for (int w = 0; w < CVt6Sim::kVoiceBlockWords; ++w) {
    // ASSERT ends the test at the first word listed in only one set, since the value checks below
    // assume the same listing.
    ASSERT_EQ(a.listed[w], b.listed[w]) << w;
    if (!a.listed[w]) {
      EXPECT_EQ(a.value[w], 0.0f);
      continue;
    }
    EXPECT_TRUE(IsConstantWord(w)) << w;
    ++listed;
    if (a.value[w] != b.value[w]) ++differ;
  }
  EXPECT_EQ(listed, 515);
  EXPECT_EQ(differ, 179);
}

// Several words track 1/fs: word 459 is 220/44100 = 0.004988662 at set A and 220/96000 =
// 0.0022916666 at set B, the per-second rate the RatesPerSecond test checks.
TEST(VoiceConstants, VoiceWordValuesAt44100And96000) {
  struct Case {
    int word;
    float a;
    float b;
  };
  // clang-format off
  const Case cases[] = {
      {122, 2.1768708f, 1.0f},          {459, 0.004988662f, 0.0022916666f},
      {906, 0.004988662f, 0.0022916666f}, {367, -0.0015238095f, -0.0007f},
      {368, 0.005442177f, 0.0025f},     {369, 0.007118367f, 0.00327f},
      {1329, 1.3072726f, 0.64287895f},  {1459, 1.3072726f, 0.64287895f},
      {1388, 0.007836172f, 0.0035997415f}, {1463, 0.007558579f, 0.0034722222f},
      {1503, 3.3215551f, 3.637354f},    {1508, 0.96478224f, 0.9836881f},
      {580, -0.010209f, 0.0f},          {595, 0.203227f, 0.19822942f},
      {606, 0.4356f, 0.44f},            {680, -0.000627814f, 0.0f},
      {701, 0.4445f, 0.44f},            {799, 0.4466f, 0.44f},
      {469, 7.014e-05f, 7.014e-05f},    {483, 0.19822942f, 0.19822942f},
      {499, -0.469812f, -0.47f},        {821, 0.6616017f, 0.45f},
      {1267, 0.6616017f, 0.45f},        {1373, 11.0f, 13.0f},
      {1412, -0.78898f, 0.0f},          {23, 0.0104165999f, 0.0104165999f},
      {209, 0x1p-64f, 0x1p-64f},        {261, 0x1p-64f, 0x1p-64f},
      {231, 0.89f, 0.89f},              {1434, 0x1p-16f, 0x1p-16f},
      {1497, 1.2f, 1.2f},               {833, 18.0f, 18.0f},
  };
  // clang-format on
  const VoiceConstantImage a = Image(kSetA);
  const VoiceConstantImage b = Image(kSetB);
  // EXPECT_EQ compares floats exactly, so the image must reproduce these values bit for bit.
  for (const Case& c : cases) {
    EXPECT_EQ(a.value[c.word], c.a) << c.word;
    EXPECT_EQ(b.value[c.word], c.b) << c.word;
  }
  // noiseScale follows sqrt(fs / 96000): sqrt(0.459375) gives 0.6777772 at 44100 Hz, and it is 1
  // at 96000 Hz.
  EXPECT_EQ(a.noiseScale, 0.6777772f);
  EXPECT_EQ(b.noiseScale, 1.0f);
}

// Six sections of five words each: set B leaves every section as a pass-through (1, 0, 0, 0, 0),
// while set A holds a 3500 Hz low-pass at each section's Q.
TEST(VoiceConstants, LowPassSections) {
  const VoiceConstantImage a = Image(kSetA);
  const VoiceConstantImage b = Image(kSetB);
  struct Case {
    int word;
    double q;
  };
  const Case cases[] = {{484, 2.0}, {596, 1.5}, {696, 1.3}, {812, 1.4}, {931, 2.0}, {1259, 1.4}};
  for (const Case& c : cases) {
    const float pass[5] = {1, 0, 0, 0, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b.value[c.word + i], pass[i]) << c.word;
    // Set A: unity gain at 0 Hz, b0 = b2 = b1 / 2, the poles from Q.
    const double k = std::tan(3.14159265358979 * 3500.0 / 44100.0);
    // With Q = 2: k = tan(pi * 3500 / 44100) ≈ 0.2546, so d = 1 + k/2 + k^2 ≈ 1.1922 and b0 =
    // k^2/d ≈ 0.0544.
    const double d = 1.0 + k / c.q + k * k;
    EXPECT_NEAR(a.value[c.word], k * k / d, 1e-7);
    // b1 and b2 must be exact float relations of b0. Word +3 holds 2(1 - k^2)/d, and word +4 holds
    // the negative of (1 - k/Q + k^2)/d; both need only match to 1e-7.
    EXPECT_EQ(a.value[c.word + 1], 2.0f * a.value[c.word]);
    EXPECT_EQ(a.value[c.word + 2], a.value[c.word]);
    EXPECT_NEAR(a.value[c.word + 3], 2.0 * (1.0 - k * k) / d, 1e-7);
    EXPECT_NEAR(a.value[c.word + 4], -(1.0 - k / c.q + k * k) / d, 1e-7);
  }
}

// Every listed word in 392..838 has a listed twin with the same value, at every rate tried, 162
// pairs in all.
TEST(VoiceConstants, OscillatorTwoMirrorsOscillatorOne) {
  for (const auto& rate : {kSetA, kSetB, CVt6Sim::ConstantRate{48000.0, true}}) {
    const VoiceConstantImage img = Image(rate);
    int twins = 0;
    for (int w = 392; w <= 838; ++w) {
      if (!img.listed[w]) continue;
      // The offset shortens by one from word 821: 459 pairs with 906 and 821 with 1267, which the
      // values test gives equal numbers.
      const int shift = (w >= 821) ? 446 : 447;
      EXPECT_TRUE(img.listed[w + shift]) << w;
      EXPECT_EQ(img.value[w + shift], img.value[w]) << w;
      ++twins;
    }
    EXPECT_EQ(twins, 162);
    // Words 179..209 repeat at 231..261, e.g. 209 and 261 both hold 2^-64.
    for (int w = 179; w <= 209; ++w) EXPECT_EQ(img.value[w + 52], img.value[w]) << w;
  }
}

// The design rules, computed with the rate, reproduce the kept sets: the code
// that serves 48000 and 88200 Hz is checked against them.
TEST(VoiceConstants, DesignRulesReproduceTheKeptSets) {
  for (const auto& anchor : {kSetA, kSetB}) {
    // nextafter moves fs one double above the anchor, off the exact kept rate, so the values come
    // from the design rules and each listed word must agree within 3 ulps.
    const CVt6Sim::ConstantRate near{std::nextafter(anchor.fs, 1e9), anchor.setA};
    const VoiceConstantImage kept = Image(anchor);
    const VoiceConstantImage computed = Image(near);
    for (int w = 0; w < CVt6Sim::kVoiceBlockWords; ++w) {
      if (!kept.listed[w]) continue;
      // The kept amplifier shelves carry a few ulps of their own rounding.
      EXPECT_LE(UlpDistance(kept.value[w], computed.value[w]), 3) << anchor.fs << " word " << w;
    }
    // noiseScale needs only to agree within 1e-5.
    EXPECT_NEAR(computed.noiseScale, kept.noiseScale, 1e-5);
  }
}

// Pitch, LFO, filter and smoothing rates per second do not depend on the rate.
TEST(VoiceConstants, RatesPerSecondAtEveryEngineRate) {
  struct Word {
    int word;
    double perSecond;
  };
  // Each word times the rate must give its per-second value: word 122 is 96000/fs, so 2.1768708 at
  // 44100 Hz and 1 at 96000 Hz.
  const Word words[] = {{122, 96000.0},      {459, 220.0},
                        {573, 220.0},        {675, 220.0},
                        {775, 220.0},        {1222, 220.0},
                        {367, -67.2},        {368, 240.0},
                        {369, 313.92},       {1388, 110.0 * 3.14159265358979},
                        {1463, 1000.0 / 3.0}};
  for (float rate : {44100.0f, 48000.0f, 88200.0f, 96000.0f}) {
    const VoiceConstantImage img = Image(CVt6Sim::ConstantRateFor(rate));
    for (const Word& w : words) {
      EXPECT_NEAR(img.value[w.word] * rate / w.perSecond, 1.0, 1e-6) << rate << " word " << w.word;
    }
    // Word 1329 is 2 sin(pi * 10000 / fs); at 44100 Hz sin(0.7124) ≈ 0.6536, doubled to the
    // 1.3072726 of the values test.
    EXPECT_NEAR(img.value[1329], 2.0 * std::sin(3.14159265358979 * 10000.0 / rate), 1e-6) << rate;
    EXPECT_NEAR(img.noiseScale, std::sqrt(rate / 96000.0), 1e-4) << rate;
  }
}

TEST(VoiceConstants, FormOfTheSetByRate) {
  struct Case {
    float rate;
    double fs;
    bool setA;
  };
  // 44100.7f still maps to 44100 with set A, but 44099.9f, 22050 and NaN fall back to 96000 with
  // set B.
  const Case cases[] = {{44100.0f, 44100.0, true},  {44100.7f, 44100.0, true},
                        {44099.9f, 96000.0, false}, {48000.0f, 48000.0, true},
                        {88200.0f, 88200.0, false}, {96000.0f, 96000.0, false},
                        {22050.0f, 96000.0, false}, {NAN, 96000.0, false}};
  for (const Case& c : cases) {
    const auto r = CVt6Sim::ConstantRateFor(c.rate);
    EXPECT_EQ(r.fs, c.fs) << c.rate;
    EXPECT_EQ(r.setA, c.setA) << c.rate;
  }
  // 48000 Hz takes set A's form (word 580 nonzero, 1373 = 11, a real low-pass at 484), and 88200
  // Hz takes set B's form (580 = 0, 1373 = 13, 484 a pass-through 1).
  const VoiceConstantImage at48 = Image(CVt6Sim::ConstantRateFor(48000.0f));
  const VoiceConstantImage at88 = Image(CVt6Sim::ConstantRateFor(88200.0f));
  EXPECT_EQ(at48.value[580], -0.010209f);  // set A's kernel
  EXPECT_EQ(at48.value[1373], 11.0f);
  EXPECT_NE(at48.value[484], 1.0f);
  EXPECT_EQ(at88.value[580], 0.0f);  // set B's kernel
  EXPECT_EQ(at88.value[1373], 13.0f);
  EXPECT_EQ(at88.value[484], 1.0f);
}

// Marks all 1330 registers, every state word of every voice block and common word 4, then reruns
// SetupConstants; only the constant words and common words 7 and 8 may change.
TEST(SetupConstants, WritesEveryBlockAndNothingElse) {
  auto sim = std::make_unique<CVt6Sim>(44100.0f, CVt6Sim::Role::Voice);
  sim->Activate();
  sim->Setup();
  // Mark every register and state word, then write the constants again.
  for (int i = 0; i < 1330; ++i) sim->WriteValue(i, 0.5f + i);
  for (auto& block : sim->voices) {
    for (const WordRange& r : kVoiceStateWords) {
      for (int w = r.first; w <= r.last; ++w) block.w[w].f = -3.0f;
    }
  }
  sim->common[4].f = 0.125f;
  sim->SetupConstants();
  for (int i = 0; i < 1330; ++i) EXPECT_EQ(sim->ReadValue(i), 0.5f + i) << i;
  for (const auto& block : sim->voices) {
    for (const WordRange& r : kVoiceStateWords) {
      for (int w = r.first; w <= r.last; ++w) ASSERT_EQ(block.w[w].f, -3.0f) << w;
    }
  }
  EXPECT_EQ(sim->common[4].f, 0.125f);
  // The sim runs at 44100 Hz, so every voice block must equal the set-A image in each constant
  // range, and common word 7 must hold set A's noiseScale.
  const VoiceConstantImage a = Image(kSetA);
  for (const auto& block : sim->voices) {
    for (const WordRange& r : kVoiceConstantWords) {
      for (int w = r.first; w <= r.last; ++w) ASSERT_EQ(block.w[w].f, a.value[w]) << w;
    }
  }
  EXPECT_EQ(sim->common[7].f, 0.6777772f);
  EXPECT_EQ(sim->common[8].f, 0.0f);
}
