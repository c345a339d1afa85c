// What a host reads for each of its parameters (display and label, through the dispatcher) is
// what the instance's editor shows for the value: the value tip of its knob or slider, split into
// the text and the unit, or for a switch the names of its values, else the lamp.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/params/param_manifest.h"
#include "instance/cc_assign_table.h"
#include "plugin/tests/bridge_fixture.h"
#include "qel/view/button_control.h"
#include "qel/view/drag_control.h"
#include "qel/view/knob.h"
#include "qel/view/panel.h"
#include "qel/view/tip_bar_operator.h"
#include "qel/view/view_object.h"
#include "toolkit/string_ops.h"

namespace bridge_test {
namespace {

class HostDisplayTest : public ModuleTest {
 protected:
  // The first control of the instance's views whose first value is `value`, of type T.
  template <typename T>
  static T* ControlOf(Plugin& plugin, const CQelValue* value) {
    auto* views = static_cast<CQelViewObject*>(plugin.m_processor->Instance()->viewObject);
    T* found = nullptr;
    for (auto& root : views->m_rootPanels) Find(*root, value, found);
    return found;
  }
  template <typename T>
  static void Find(CQelPanel& panel, const CQelValue* value, T*& found) {
    for (auto& control : panel.GetControls()) {
      auto* typed = dynamic_cast<T*>(control.get());
      if (!found && typed && !control->GetValueReferences().empty() &&
          control->GetValue(-1) == value)
        found = typed;
    }
    for (auto& child : panel.GetChildPanels()) Find(*child, value, found);
  }
  static std::string Label(Plugin& plugin, int32_t index) {
    return plugin.Text(Vst2::EffectOp::kGetParamLabel, index);
  }
};

TEST_F(HostDisplayTest, EveryParameterReadsAsTheEditorShowsIt) {
  Plugin& p = Make();
  int tipped = 0, switched = 0;
  for (int32_t index = 0; index < ParamManifest::HostCount(); ++index) {
    CQelValue* value = p.Table().GetValue(index);
    ASSERT_NE(value, nullptr) << index;
    const std::string name = value->GetAbsoluteName();
    const CQelValueDefinition* d = value->GetDefinition();
    const int32_t low = std::min(d->minimum, d->maximum), high = std::max(d->minimum, d->maximum);
    auto* drag = ControlOf<CQelDragControl>(p, value);
    auto* tip = drag ? dynamic_cast<CQelSingleTipBarOperator*>(drag->GetTipBarOperator()) : nullptr;
    auto* button = ControlOf<CQelLatchButton>(p, value);
    ASSERT_TRUE(tip || button) << name << ": no control of the editor shows it";
    for (int32_t number : {low, static_cast<int32_t>(low + (int64_t{high} - low) / 2), high}) {
      SCOPED_TRACE(name + " = " + std::to_string(number));
      p.Edit(name, number);
      const std::string display = p.Display(index), label = Label(p, index);
      ASSERT_FALSE(display.empty());
      if (tip) {
        // The tip writes the text, then the unit: the host shows them apart.
        const std::string shown = tip->GetText();
        ASSERT_EQ(shown.substr(0, display.size()), display) << "tip: " << shown;
        EXPECT_EQ(label, GT::Trim(shown.substr(display.size())));
      } else {
        button->OnValueChanged();  // the lamp, also where the editor's panel is hidden now
        const std::string lamp = button->GetBitmapState() >= 2 ? "ON" : "OFF";
        // A switch whose values the engine database names shows the names; where they are the
        // lamp's words they say what the lamp says.
        if (const char* const* names = ParamManifest::Rows()[index].valueNames; names[0]) {
          EXPECT_EQ(display, names[number - low]);
          if (display == "ON" || display == "OFF") {
            EXPECT_EQ(display, lamp);
          }
        } else {
          EXPECT_EQ(display, lamp);
        }
        EXPECT_EQ(label, "");
      }
    }
    (tip ? tipped : switched) += 1;
  }
  EXPECT_EQ(tipped + switched, ParamManifest::HostCount());
  EXPECT_GT(switched, 10);
}

// The texts that tell the values apart, and the ones a host showed wrong before: a table's
// name, a centred number, a unit in the label, a switch whose lamp lights at 0, a switch whose
// values have names.
TEST_F(HostDisplayTest, TellingValues) {
  struct Case {
    int32_t index;
    int32_t number;
    const char* display;
    const char* label;
  };
  // clang-format off
  const Case cases[] = {
      {7,  0,          "SAW",      ""},      // VCO1 WAVE
      {63, 2,          "-12dB",    ""},      // VCF SLOPE
      {67, 2,          "HALL 1",   ""},      // REVERB TYPE
      {54, 128,        "0",        ""},      // CONDITION
      {76, 7,          "3.15kHz",  ""},      // DELAY HIGH CUT
      {79, 81,         "-INF",     ""},      // DELAY LF DAMP
      {42, 2,          "3",        "semi"},  // BEND RANGE
      {93, -12,        "438.8",    "Hz"},    // MASTER TUNE
      {93, 100,        "450.0",    "Hz"},
      {72, 1065353216, "1.000",    ""},      // VCF CUTOFF H
      {74, 50,         "50",       "%"},     // DELAY TAP TIME
      {60, 0,          "ON",       ""},      // VCO1 MOD: lit at 0
      {60, 1,          "OFF",      ""},
      {6,  1,          "ON",       ""},      // LFO KEY TRIG
      {62, 0,          "ENV1",     ""},      // VCF ENV MOD SOURCE: the database's names
      {62, 1,          "ENV2",     ""},
  };
  // clang-format on
  Plugin& p = Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + " = " + std::to_string(c.number));
    p.Edit(p.Table().GetValue(c.index)->GetAbsoluteName(), c.number);
    EXPECT_EQ(p.Display(c.index), c.display);
    EXPECT_EQ(Label(p, c.index), c.label);
  }
  // A host change shows before the model has taken it.
  p.SetParameter(7, 1.0f);
  EXPECT_EQ(p.Display(7), "NOISE");
  // No parameter: both texts empty; nor is the program's name a label.
  EXPECT_EQ(p.Display(ParamManifest::HostCount()), "");
  EXPECT_EQ(Label(p, ParamManifest::HostCount()), "");
  EXPECT_EQ(p.Text(Vst2::EffectOp::kGetProgramName, 42), "");
}

// Drags on each FINE knob and on its coarse partner: each drag gives the host one begin and one
// end for the knob's parameter; a pixel of the FINE knob moves the level by an even step that is
// less than a coarse step and less than a quarter of a coarse knob's pixel, over the whole
// travel; and the host reads the level back as the knob's tip shows it.
TEST_F(HostDisplayTest, AFineKnobsPixelMovesTheLevelByLessThanACoarseStep) {
  Plugin& p = Make();
  // Drags the value's knob from its centre up by each of `ups` view pixels in turn, a panel
  // tick after each, and releases at the last: the host's level before, and the levels it was
  // told, in order, each once.
  const auto drag = [&](const char* name, const std::vector<int32_t>& ups) {
    auto* knob = ControlOf<CQelKnobControl>(p, p.Value(name));
    EXPECT_NE(knob, nullptr) << name;
    const int32_t index = p.Table().GetHostIndex(p.Table().FindByValue(p.Value(name)));
    std::vector<float> told;
    if (!knob) return std::make_pair(0.0f, told);
    const GT::CRect& r = knob->GetRect();
    UL::CMouseEvent e;
    e.point = GT::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const int32_t y = e.point.y;
    p.TakeAutomation();
    const float before = p.GetParameter(index);
    e.kind = UL::CMouseEvent::kDown;
    knob->OnMouse(e);
    for (int32_t up : ups) {
      e.kind = UL::CMouseEvent::kMove;
      e.point.y = y - up;
      knob->OnMouse(e);
      knob->OnTick(GT::CTimerInfo());
    }
    e.kind = UL::CMouseEvent::kUp;
    knob->OnMouse(e);
    knob->SetFocus(false);
    int begins = 0, ends = 0;
    for (const Automation& a : p.TakeAutomation()) {
      if (a.index != index) continue;
      begins += a.kind == Automation::Begin;
      ends += a.kind == Automation::End;
      if (a.kind == Automation::Automate && (told.empty() || told.back() != a.value))
        told.push_back(a.value);
    }
    EXPECT_EQ(begins, 1) << name;
    EXPECT_EQ(ends, 1) << name;
    return std::make_pair(before, told);
  };
  const std::pair<const char*, const char*> pairs[] = {
      {"fm.PATCH2.LFO.LFO RATE H", "fm.PATCH.LFO.LFO RATE"},
      {"fm.PATCH2.FLT.VCF CUTOFF H", "fm.PATCH.FLT.VCF CUTOFF"}};
  for (const auto& [fine, coarse] : pairs) {
    SCOPED_TRACE(fine);
    p.Edit(coarse, 128);
    const int32_t index = p.Table().GetHostIndex(p.Table().FindByValue(p.Value(fine)));
    // A pixel up: one step of 1024 from the one nearest 128 / 255 (514).
    const auto [from, told] = drag(fine, {1});
    EXPECT_EQ(from, 128.0f * 0.003921569f);
    EXPECT_EQ(told, std::vector<float>{515.0f / 1024});
    EXPECT_EQ(p.GetParameter(index), 515.0f / 1024);
    EXPECT_EQ(p.Display(index), "0.503");
    auto* knob = ControlOf<CQelKnobControl>(p, p.Value(fine));
    auto* tip = dynamic_cast<CQelSingleTipBarOperator*>(knob->GetTipBarOperator());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetText(), p.Display(index));
    // The same level from the host keeps the same bits.
    const int32_t bits = p.Number(fine);
    p.SetParameter(index, 515.0f / 1024);
    Tick();
    EXPECT_EQ(p.Number(fine), bits);
    // A pixel of the coarse knob: a step of its 255 or more.
    p.Edit(coarse, 128);
    const auto [low, coarseTold] = drag(coarse, {1});
    ASSERT_EQ(coarseTold.size(), 1u);
    EXPECT_GE(p.Number(coarse), 129) << coarse;
    EXPECT_LT(4 * (told[0] - from), coarseTold[0] - low);
  }
  // The whole travel in one drag, a pixel at a time: 0 to 1 in even steps, and no further.
  p.Edit("fm.PATCH.FLT.VCF CUTOFF", 0);
  std::vector<int32_t> ups;
  std::vector<float> levels;
  for (int32_t up = 1; up <= 1030; ++up) {
    ups.push_back(up);
    if (up <= 1024) levels.push_back(static_cast<float>(up) / 1024);
  }
  EXPECT_EQ(drag("fm.PATCH2.FLT.VCF CUTOFF H", ups).second, levels);
  EXPECT_EQ(p.Number("fm.PATCH.FLT.VCF CUTOFF"), 255);
}

// The host's whole view of the plug-in, pinned in a file: every parameter's name, its label and
// display at the default and across its range, its default as the host reads it, and a hash of
// the default chunk. Reworking how rows are found must leave all of it as it was.
TEST_F(HostDisplayTest, HostViewMatchesTheRecordedOne) {
  Plugin& p = Make();
  std::ostringstream out;
  auto bits = [](float x) {
    uint32_t b = 0;
    std::memcpy(&b, &x, sizeof b);
    char text[16];
    std::snprintf(text, sizeof text, "%08X", b);
    return std::string(text);
  };
  uint64_t hash = 14695981039346656037ull;  // FNV-1a over the chunk's bytes
  const std::vector<uint8_t> chunk = p.GetChunk();
  for (uint8_t byte : chunk) hash = (hash ^ byte) * 1099511628211ull;
  char chunkLine[64];
  std::snprintf(chunkLine, sizeof chunkLine, "chunk %zu %016llX\n", chunk.size(),
                static_cast<unsigned long long>(hash));
  out << chunkLine;
  for (int32_t index = 0; index < ParamManifest::HostCount(); ++index)
    out << index << '|' << p.Name(index) << '|' << Label(p, index) << '|' << p.Display(index) << '|'
        << bits(p.GetParameter(index)) << '\n';
  for (int32_t index = 0; index < ParamManifest::HostCount(); ++index) {
    CQelValue* value = p.Table().GetValue(index);
    ASSERT_NE(value, nullptr) << index;
    const CQelValueDefinition* d = value->GetDefinition();
    const int32_t low = std::min(d->minimum, d->maximum), high = std::max(d->minimum, d->maximum);
    for (int32_t number : {low, static_cast<int32_t>(low + (int64_t{high} - low) / 3), high}) {
      p.Edit(value->GetAbsoluteName(), number);
      out << index << '=' << number << '|' << p.Display(index) << '|' << Label(p, index) << '|'
          << bits(p.GetParameter(index)) << '\n';
    }
  }
  const std::string actual = out.str();
  std::ofstream(VELTRA_TEST_TMP_DIR "/host_view.txt", std::ios::binary) << actual;
  std::ifstream recorded(VELTRA_TEST_DATA_DIR "/host_view.txt", std::ios::binary);
  ASSERT_TRUE(recorded) << "no recorded view; this run's is in test-tmp/host_view.txt";
  std::istringstream want(std::string(std::istreambuf_iterator<char>(recorded), {}));
  std::istringstream got(actual);
  std::string a, b;
  for (int line = 1; std::getline(want, a); ++line) {
    ASSERT_TRUE(std::getline(got, b)) << "line " << line << " missing: " << a;
    ASSERT_EQ(b, a) << "line " << line;
  }
  EXPECT_FALSE(std::getline(got, b)) << "extra line: " << b;
}

}  // namespace
}  // namespace bridge_test
