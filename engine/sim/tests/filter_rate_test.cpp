// The voice filter's resonance peak and corner at every engine rate, against 96 kHz: the filter
// alone on a voice block set up for the rate, its response taken from a small impulse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/sim/vt6_sim.h"
#include "engine/sim/voice_stages.h"
#include "testing/signal_measures.h"

namespace {

// Every rate has the corners of 96000 Hz; 44100 Hz keeps the resonance gain tuned by hand for
// it (a resonance peak about 10 dB higher), the others have the peaks of 96000 Hz too.
constexpr float kCornerRates[] = {44100.0f, 48000.0f, 88200.0f};
constexpr float kPeakRates[] = {48000.0f, 88200.0f};

// Gain in dB of the filter at `cutoff` and `resonance` (register values 0..1) at each frequency
// of `freqs`: against the open filter (cutoff 1, resonance 0) at the same frequency, or, with
// `ownPassband`, against its own gain at the first frequency. The filter's own noise is off and
// the modulation sum is 0, so that the response is the filter's alone and small enough to stay
// in its linear range.
std::vector<double> ResponseDb(float rate, float cutoff, float resonance,
                               const std::vector<double>& freqs, bool ownPassband = false) {
  const auto impulse = [&](float c, float r) {
    auto sim = std::make_unique<CVt6Sim>(rate, CVt6Sim::Role::Voice, 0);
    sim->Setup();
    const VoiceWords w{&sim->voices[0].w[0].f};
    for (int k : {1299, 1307, 1315, 1317, 1318, 1339, 1341, 1342, 1344, 1346, 1347, 1348, 1349,
                  1350, 1365, 1366})
      w[k] = 0.0f;
    w[1308] = c;
    w[1316] = r;
    w[1319] = 1.0f;  // four-pole slope
    w[1367] = 1.0f;
    w[1434] = 0.0f;
    const int n = static_cast<int>(rate) / 8;
    std::vector<float> y(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      w[1297] = i == 0 ? 0.01f : 0.0f;
      RunVoiceFilter(w);
      y[static_cast<size_t>(i)] = w[1433];
    }
    return y;
  };
  const std::vector<float> open = impulse(1.0f, 0.0f);
  const std::vector<float> shaped = impulse(cutoff, resonance);
  const auto magnitude = [&](const std::vector<float>& y, double f) {
    return TestSupport::GoertzelMagnitude(y, f, rate);
  };
  std::vector<double> db;
  const double passband = magnitude(shaped, freqs.front());
  for (double f : freqs)
    db.push_back(20.0 *
                 std::log10(magnitude(shaped, f) / (ownPassband ? passband : magnitude(open, f))));
  return db;
}

// Frequencies from 40 Hz to 16 kHz, 48 to the octave.
std::vector<double> Grid() {
  std::vector<double> f;
  for (double x = 40.0; x < 16000.0; x *= std::pow(2.0, 1.0 / 48.0)) f.push_back(x);
  return f;
}

double PeakDb(const std::vector<double>& db) {
  double peak = -1e9;
  for (double d : db) peak = std::max(peak, d);
  return peak;
}

// The first frequency where the response falls through `level` (the corner, at -12 dB of its
// passband), interpolated in octaves.
double Crossing(const std::vector<double>& freqs, const std::vector<double>& db, double level) {
  for (size_t i = 1; i < db.size(); ++i) {
    if (db[i - 1] >= level && db[i] < level) {
      const double t = (db[i - 1] - level) / (db[i - 1] - db[i]);
      return freqs[i - 1] * std::pow(freqs[i] / freqs[i - 1], t);
    }
  }
  return 0.0;
}

}  // namespace

TEST(FilterRate, ResonancePeakAndCornerMatch96k) {
  const std::vector<double> freqs = Grid();
  struct Case {
    float cutoff, resonance;
  };
  const Case peaks[] = {{128.0f / 255.0f, 1.0f}, {128.0f / 255.0f, 0.75f}, {96.0f / 255.0f, 1.0f}};
  for (const Case& c : peaks) {
    const double reference = PeakDb(ResponseDb(96000.0f, c.cutoff, c.resonance, freqs));
    ASSERT_GT(reference, 1.0) << "no resonance to compare";
    for (float rate : kPeakRates) {
      const double peak = PeakDb(ResponseDb(rate, c.cutoff, c.resonance, freqs));
      EXPECT_NEAR(peak, reference, 1.5)
          << "cutoff " << c.cutoff << " resonance " << c.resonance << " at " << rate;
    }
  }
  const Case corners[] = {
      {192.0f / 255.0f, 0.0f}, {160.0f / 255.0f, 0.0f}, {128.0f / 255.0f, 0.0f}};
  for (const Case& c : corners) {
    const double reference =
        Crossing(freqs, ResponseDb(96000.0f, c.cutoff, c.resonance, freqs, true), -12.0);
    ASSERT_GT(reference, 0.0);
    for (float rate : kCornerRates) {
      const double corner =
          Crossing(freqs, ResponseDb(rate, c.cutoff, c.resonance, freqs, true), -12.0);
      EXPECT_NEAR(corner / reference, 1.0, 0.05) << "cutoff " << c.cutoff << " at " << rate;
    }
  }
}
