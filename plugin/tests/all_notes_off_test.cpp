// The built plug-in library in our command-line host: All Notes Off (controller 123) ends every
// note the keys started, the arpeggiator's from the keys too, and leaves no key counted as down;
// the keys the hold pedal holds stay held until it comes up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/params/generated/param_rows.h"
#include "engine/params/param_manifest.h"
#include "plugin/tests/library_host.h"

namespace {

using namespace library_host;

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 256;
constexpr float kSilent = 1e-6f;  // -120 dBFS
constexpr uint8_t kC4 = 60;
constexpr Midi kKeyDown = {0x90, kC4, 100};
constexpr Midi kPedalDown = {0xB0, 64, 127};
constexpr Midi kPedalUp = {0xB0, 64, 0};
constexpr Midi kAllNotesOff = {0xB0, 123, 0};
// Longer than the shortest amp release (under a block), so that what sounds after it is a note
// still playing.
constexpr int kReleaseBlocks = 4;
// Longer than the arpeggiator's longest step at 120 beats a minute, so that a running arpeggio
// starts a note in it.
constexpr int kListenBlocks = 24;

class AllNotesOffTest : public LibraryHostTest {
 protected:
  // The defaults with the shortest amp release, no effect, reverb or delay to carry a tail, the
  // arpeggio over its widest range and `assignMode`.
  void Open(int32_t assignMode) {
    m_host = std::make_unique<VstHost::PluginHost>();
    m_ppq = 0.0;
    LibraryHostTest::Open(*m_host);
    if (HasFatalFailure()) return;
    Restore(*m_host, WithRowNumbers(Save(*m_host), {{ParamRow::kAssignMode, assignMode},
                                                    {ParamRow::kEnv2Release, 0},
                                                    {ParamRow::kEffectLevel, 0},
                                                    {ParamRow::kReverbLevel, 0},
                                                    {ParamRow::kDelayLevel, 0}}));
    Vst2::Effect* e = m_host->Effect();
    e->setParameter(e, ParamRow::kArpeggioRange, 1.0f);
  }

  void Arpeggio(bool on) {
    Vst2::Effect* e = m_host->Effect();
    e->setParameter(e, ParamRow::kArpeggioSw, on ? 1.0f : 0.0f);
  }

  // Plays `blocks` blocks with `messages` at the first; the loudest sample of either channel.
  float Peak(int blocks, const std::vector<Midi>& messages = {}) {
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b) {
      PlayBlock(*m_host, m_outputs, kBlock, kRate, b == 0 ? messages : std::vector<Midi>{}, m_ppq);
      for (const std::vector<float>* channel : {&m_left, &m_right})
        for (float v : *channel) peak = std::max(peak, std::fabs(v));
    }
    return peak;
  }

  std::unique_ptr<VstHost::PluginHost> m_host;
  std::vector<float> m_left = std::vector<float>(kBlock), m_right = std::vector<float>(kBlock);
  float* m_outputs[2] = {m_left.data(), m_right.data()};
  double m_ppq = 0.0;
};

// A key held with no note-off, the pedal up: All Notes Off silences it within the release, and
// the key no longer counts as down, so that switching the arpeggiator over plays nothing.
TEST_F(AllNotesOffTest, EndsTheKeysNotesWithAndWithoutTheArpeggiator) {
  struct Case {
    const char* name;
    int32_t assignMode;
    bool arpeggio;
  } const cases[] = {
      {"POLY1, arpeggiator on", 0, true},
      {"MONO, arpeggiator on", 1, true},
      {"POLY1, arpeggiator off", 0, false},
      {"MONO, arpeggiator off", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.assignMode);
    if (HasFatalFailure()) return;
    Arpeggio(c.arpeggio);
    ASSERT_GT(Peak(4, {kKeyDown}), 1e-3f) << "the key sounds";
    Peak(kReleaseBlocks, {kPedalUp, kAllNotesOff});
    EXPECT_LT(Peak(kListenBlocks), kSilent) << "after All Notes Off and the release";
    // The arpeggiator hands the keys still down between itself and the direct path.
    if (c.arpeggio) Arpeggio(false);
    Arpeggio(true);
    EXPECT_LT(Peak(kListenBlocks), kSilent) << "with the arpeggiator switched on afterwards";
  }
}

// The hold pedal keeps its keys through All Notes Off, as through their note-offs; its coming up
// ends them.
TEST_F(AllNotesOffTest, KeysTheHoldPedalHoldsStayUntilItComesUp) {
  Open(0);
  if (HasFatalFailure()) return;
  Arpeggio(true);
  ASSERT_GT(Peak(4, {kPedalDown, kKeyDown}), 1e-3f) << "the key sounds";
  Peak(kReleaseBlocks, {kAllNotesOff});
  EXPECT_GT(Peak(kListenBlocks), 1e-3f) << "the held arpeggio after All Notes Off";
  Peak(kReleaseBlocks, {kPedalUp});
  EXPECT_LT(Peak(kListenBlocks), kSilent) << "after the pedal came up and the release";
}

}  // namespace
