// Main's knob and on-screen keyboard end to end, under wine: the product's instances with their
// editor in our host's editor mode, operated by real window input (and the host's key calls),
// checked by what the host hears (parameter gestures) and what the instance renders. The script
// is the installed one; main shows its wide layout, where the cutoff knob and the keys are found
// through the view tree.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/application_module_b.h"
#include "instance/cc_assign_table.h"
#include "plugin/vst2/vst2_processor.h"
#include "qel/model/buffer_object.h"
#include "qel/model/monitor_out.h"
#include "qel/model/system_object.h"
#include "qel/model/value.h"
#include "qel/view/keyboard_control.h"
#include "qel/view/panel.h"
#include "qel/view/single_value_control.h"
#include "qel/view/view_object.h"
#include "plugin/tests/editor_instance.h"
#include "tools/vsthost/editor_host.h"
#include "tools/vsthost/plugin_host.h"
#include "ul/tip_bar.h"

namespace {

const std::string kLibraryFolder = VELTRA_TEST_TMP_DIR "/editor-controls-lib";
const char kCutoff[] = "fm.PATCH.FLT.VCF CUTOFF";

// A lit white key's face (tools/gen_pictures.cpp).
constexpr uint32_t kLitKey = 0xF0A030;

// A copy of the installed script folder: the script, its pictures and tables.
void MakeLibraryFolder() {
  CreateDirectoryA(kLibraryFolder.c_str(), nullptr);
  CreateDirectoryA((kLibraryFolder + "/Script").c_str(), nullptr);
  WIN32_FIND_DATAA found{};
  const std::string from = VELTRA6_FOLDER "/Script/";
  HANDLE search = FindFirstFileA((from + "*.*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  int copied = 0;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string file = found.cFileName;
    EXPECT_TRUE(
        CopyFileA((from + file).c_str(), (kLibraryFolder + "/Script/" + file).c_str(), FALSE))
        << file;
    ++copied;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  EXPECT_GT(copied, 2);
}

int32_t HostIndex(const std::string& name) {
  const auto& names = CCcAssignTable::GetHostParameterNames();
  const auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? -1 : static_cast<int32_t>(it - names.begin());
}

// The controls' clock: the real one, or held still while a gesture is played so that a slow
// machine cannot end a wheel gesture between two notches.
struct ControlClock {
  static inline bool s_held = false;
  static inline uint32_t s_heldAt = 0, s_offset = 0;
  static uint32_t Now() { return s_held ? s_heldAt : GetTickCount() + s_offset; }
  static void Hold() {
    s_heldAt = Now();
    s_held = true;
  }
  // Lets the clock run on from the held time.
  static void Release() {
    s_offset = s_heldAt - GetTickCount();
    s_held = false;
  }
};

// The value tip's text while it shows, else empty.
std::string TipText() {
  auto* tip = dynamic_cast<UL::ATipBar*>(&UL::ITipBar::GetInstance());
  if (!tip || !tip->IsVisible()) return std::string();
  std::string text;
  for (const auto& row : tip->GetTable())
    for (const std::string& cell : row) text += cell;
  return text;
}

struct Instance : CEditorInstance {
  // Window points, found through main's view tree: the cutoff knob's centre and the lower part
  // of a key (a white key's face below the black keys).
  GT::CPoint KnobPoint() {
    const GT::CRect rect = Main()->FindControl("main.layout0.vcf.cutoff")->GetRect();
    return Main()->ViewToScreenPoint(
        GT::CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
  }
  GT::CPoint KeyPoint(int32_t note) {
    auto* keys =
        dynamic_cast<CQelKeyboardControl*>(Main()->FindControl("main.layout0.keyboard.keys"));
    const GT::CRect& rect = keys->GetKeyRect(note);
    return Main()->ViewToScreenPoint(GT::CPoint((rect.left + rect.right) / 2, rect.bottom - 16));
  }
  bool Play(VstHost::EditorAction::Kind kind, int32_t x, int32_t y, int32_t amount = 0) {
    std::string error;
    const bool played = m_editor.Play(VstHost::EditorAction{kind, x, y, amount}, error);
    EXPECT_TRUE(played) << error;
    return played;
  }
  // Pumps until the host has heard one more record for the parameter.
  bool PumpUntilMoreRecords(int32_t index) {
    return PumpUntilMoreThan(index, Automation(index).size());
  }
  // A write may come while an input message is handled or at a later pump: count from before
  // the input.
  bool PumpUntilMoreThan(int32_t index, size_t before) {
    return m_editor.PumpUntil([&] { return Automation(index).size() > before; });
  }
};

class EditorControlsGuiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    MakeLibraryFolder();
    BeginEditorSuite(kLibraryFolder, VELTRA_TEST_TMP_DIR "/editor-controls-data",
                     &ControlClock::Now);
  }
  static void TearDownTestSuite() { EndEditorSuite(); }
  void TearDown() override { m_instances.clear(); }

  // A started instance at the zoom with its editor open, the wide layout on screen; the
  // monitor's lines on failure.
  Instance* Open(int32_t zoom) {
    auto instance = std::make_unique<Instance>();
    if (!instance->StartAndOpen(0, zoom)) return nullptr;
    m_instances.push_back(std::move(instance));
    return m_instances.back().get();
  }

  std::vector<std::unique_ptr<Instance>> m_instances;
};

// Each gesture on the cutoff knob: the host hears one begin, automates and one end for the
// cutoff, and keeps the value the instance ends with, which the knob's value tip shows.
TEST_F(EditorControlsGuiTest, KnobGesturesGiveTheHostOneBeginAutomatesAndOneEnd) {
  using A = VstHost::EditorAction;
  const int32_t index = HostIndex(kCutoff);
  ASSERT_GE(index, 0);
  struct Case {
    const char* name;
    std::function<void(Instance&)> gesture;
    int32_t cutoff;  // the value after the gesture; -1: below the default, not known exactly
  };
  const Case cases[] = {
      // Down 30 view pixels of a 200-pixel track over 256 indices: 255 - 38.
      {"drag",
       [&](Instance& i) {
         const GT::CPoint knob = i.KnobPoint();
         i.Play(A::kPress, knob.x, knob.y);
         for (int32_t y = knob.y + 5; y <= knob.y + 15; y += 5) {
           const size_t before = i.Automation(index).size();
           i.Play(A::kMove, knob.x, y);
           EXPECT_TRUE(i.PumpUntilMoreThan(index, before)) << y;  // the tick's write
         }
         i.Play(A::kRelease, knob.x, knob.y + 15);
       },
       217},
      {"wheel",
       [&](Instance& i) {
         ControlClock::Hold();
         for (int notch = 0; notch < 3; ++notch) {
           const size_t before = i.Automation(index).size();
           i.Play(A::kWheel, i.KnobPoint().x, i.KnobPoint().y, -1);
           EXPECT_TRUE(i.PumpUntilMoreThan(index, before)) << notch;
         }
         ControlClock::Release();
       },
       252},
      // A click gives the knob the focus; the down arrow held repeats until released.
      {"keys",
       [&](Instance& i) {
         i.Play(A::kClick, i.KnobPoint().x, i.KnobPoint().y);
         EXPECT_TRUE(i.Automation(index).empty()) << "a click without a move writes nothing";
         using namespace Vst2::EffectOp;
         const size_t before = i.Automation(index).size();
         EXPECT_EQ(i.m_host.Dispatch(kEditKeyDown, 0, 14), 1);  // down
         EXPECT_TRUE(i.PumpUntilMoreThan(index, before));
         EXPECT_TRUE(i.PumpUntilMoreRecords(index));  // repeated while held
         EXPECT_EQ(i.m_host.Dispatch(kEditKeyUp, 0, 14), 1);
       },
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Instance* i = Open(50);
    ASSERT_NE(i, nullptr);
    ASSERT_EQ(i->Value(kCutoff)->GetNumber(), 255);
    c.gesture(*i);
    // The drag ends at the release; keys and wheel 800 ms after their last event.
    ASSERT_TRUE(i->PumpUntilEnded(index));
    i->m_editor.Pump(3);
    const auto records = i->Automation(index);
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records.front().kind, VstHost::AutomationRecord::kBeginEdit);
    EXPECT_EQ(records.back().kind, VstHost::AutomationRecord::kEndEdit);
    for (size_t n = 1; n + 1 < records.size(); ++n)
      EXPECT_EQ(records[n].kind, VstHost::AutomationRecord::kAutomate) << n;
    const int32_t cutoff = i->Value(kCutoff)->GetNumber();
    if (c.cutoff >= 0)
      EXPECT_EQ(cutoff, c.cutoff);
    else
      EXPECT_LT(cutoff, 254);
    const float last = records[records.size() - 2].value;
    EXPECT_FLOAT_EQ(last, static_cast<float>(cutoff) / 255.0f);
    EXPECT_FLOAT_EQ(i->m_host.Effect()->getParameter(i->m_host.Effect(), index), last);
    // The knob keeps the focus a while after the gesture, its value tip showing the value;
    // giving the focus up later (3200 ms) ends nothing more.
    EXPECT_EQ(TipText(), std::to_string(cutoff));
    const auto unfocused = [] { return TipText().empty(); };
    EXPECT_TRUE(i->m_editor.PumpUntil(unfocused) || i->m_editor.PumpUntil(unfocused));
    EXPECT_EQ(i->Automation(index).size(), records.size());
    i->m_editor.Close();
  }
}

TEST_F(EditorControlsGuiTest, AClickedKeySoundsAndItsReleaseEndsTheNote) {
  using A = VstHost::EditorAction;
  Instance* i = Open(50);
  ASSERT_NE(i, nullptr);
  const int32_t* notes = static_cast<const int32_t*>(i->Value("ms.ch[0].note")->GetCustomData());
  ASSERT_NE(notes, nullptr);
  EXPECT_LT(i->Peak(4), 1e-6f) << "silent before the click";
  const GT::CPoint key = i->KeyPoint(60);
  i->Play(A::kPress, key.x, key.y);
  EXPECT_EQ(notes[60], 127);
  EXPECT_GT(i->Peak(4), 1e-3f);
  // The key lights while its note sounds.
  EXPECT_TRUE(i->m_editor.PumpUntil([&] { return i->m_editor.Capture().Count(kLitKey) > 0; }));
  std::string error;
  EXPECT_TRUE(
      VstHost::WriteBmp(VELTRA_TEST_TMP_DIR "/main_key_held.bmp", i->m_editor.Capture(), error))
      << error;
  i->Play(A::kRelease, key.x, key.y);
  EXPECT_LE(notes[60], 0);
  i->Peak(40);  // the release fades
  EXPECT_LT(i->Peak(4), 1e-4f);
  EXPECT_TRUE(i->m_editor.PumpUntil([&] { return i->m_editor.Capture().Count(kLitKey) == 0; }));
}

// Main with its controls at 100 % and 200 %, saved beside the tests for a look; besides the knob
// and the keys that every open waits for, the title's light text is on screen.
TEST_F(EditorControlsGuiTest, MainShowsItsControlsAtBothZooms) {
  for (const int32_t zoom : {50, 100}) {
    Instance* i = Open(zoom);
    ASSERT_NE(i, nullptr);
    const VstHost::Image image = i->m_editor.Capture();
    int64_t light = 0;  // the title's text over the band
    for (int32_t y = 0; y < image.height / 6; ++y)
      for (int32_t x = 0; x < image.width / 2; ++x)
        if ((image.At(x, y) & 0xFF) > 0xD0) ++light;
    EXPECT_GT(light, 0) << zoom;
    std::string error;
    const std::string path =
        VELTRA_TEST_TMP_DIR "/main_controls_zoom" + std::to_string(zoom) + ".bmp";
    EXPECT_TRUE(VstHost::WriteBmp(path, image, error)) << error;
    i->m_editor.Close();
  }
}

}  // namespace
