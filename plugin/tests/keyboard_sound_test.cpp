// The on-screen keyboard on a plug-in object of the product: a clicked key reaches the engine as
// a note through the conductor, sounds, and its release ends the note.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "plugin/tests/bridge_fixture.h"
#include "qel/view/keyboard_control.h"
#include "qel/view/resource_manager.h"
#include "view_fixture.h"

namespace {

using bridge_test::Plugin;

// Frames in expected calls count from here.
void Reset(EngineLog& log) {
  log.calls.clear();
  log.rendered = 0;
}

// Pictures that load without files; it outlives the module's resources.
CFakePlatform& Pictures() {
  static CFakePlatform platform;
  return platform;
}

class KeyboardSoundTest : public bridge_test::BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    QelSetViewPlatform(&Pictures());
    CQelResourceManager& resources = CQelResourceManager::GetInstance();
    if (!resources.bitmaps.Find("keyboard-sound"))
      resources.bitmaps.Add("keyboard-sound", std::make_unique<CQelBitmap>());
  }
  void TearDown() override {
    m_keyboard.reset();
    QelSetViewPlatform(nullptr);
    BridgeTest::TearDown();
  }
  // Keys 60 to 72 over 160 x 100, on the panel note value; no shift, click velocities, no hold.
  CQelKeyboardControl& Keyboard(Plugin& p) {
    m_keyboard = std::make_unique<CQelKeyboardControl>();
    QelTagTextList pairs = {{"name", "keys"},
                            {"size", "160,100"},
                            {"bitmapRef", "keyboard-sound"},
                            {"keyRange", "60,72"},
                            {"valueRef", "ms.ch[0].note"}};
    for (int i = 0; i < 4; ++i) pairs.push_back({"valueRef", "fm.SYSTEM.COM.MASTER TUNE"});
    for (int c = 0; c < 14; ++c) {
      const bool black = CQelKeyboardControl::IsBlack(c);
      pairs.push_back(
          {"chromaticRect", std::to_string(c) + (black ? ",0,40,0,52,60" : ",0,0,0,20,100")});
    }
    EXPECT_TRUE(m_keyboard->ReadAttributes(pairs));
    EXPECT_TRUE(m_keyboard->Create(p.Conductor().Instance(), nullptr));
    return *m_keyboard;
  }
  static bool Mouse(CQelView& view, int32_t kind, int32_t x, int32_t y) {
    UL::CMouseEvent e;
    e.kind = kind;
    e.point = GT::CPoint(x, y);
    return view.OnMouse(e);
  }
  static float Peak(Plugin& p, int blocks) {
    float peak = 0.0f;
    for (int i = 0; i < blocks; ++i)
      for (float v : p.Process(256)) peak = std::max(peak, std::fabs(v));
    return peak;
  }

  std::unique_ptr<CQelKeyboardControl> m_keyboard;
};

TEST_F(KeyboardSoundTest, AClickedKeyPlaysItsNoteAndTheReleaseEndsIt) {
  Plugin& p = Make();
  auto& keys = Keyboard(p);
  p.Process(16);
  Reset(m_log);
  ASSERT_TRUE(Mouse(keys, UL::CMouseEvent::kDown, 30, 50));  // key 62, velocity 72
  p.Process(16);
  EXPECT_EQ(m_log.Only({"NoteOn"}), (std::vector<EngineCall>{{"NoteOn", 0, 62, 72}}));
  Reset(m_log);
  ASSERT_TRUE(Mouse(keys, UL::CMouseEvent::kUp, 30, 50));
  p.Process(16);
  EXPECT_EQ(m_log.Only({"NoteOff"}).size(), 1u);
  EXPECT_EQ(m_log.Only({"NoteOff"}).front().a, 62);
}

TEST_F(KeyboardSoundTest, TheRenderedBlocksAfterAClickAreNotSilent) {
  m_plugins.push_back(std::make_unique<Plugin>());  // the product's engine
  Plugin& p = *m_plugins.back();
  auto& keys = Keyboard(p);
  EXPECT_LT(Peak(p, 4), 1e-6f) << "silent before the click";
  Mouse(keys, UL::CMouseEvent::kDown, 25, 99);
  EXPECT_GT(Peak(p, 8), 1e-3f);
  Mouse(keys, UL::CMouseEvent::kUp, 25, 99);
}

}  // namespace
