// The host's editor mode against a stand-in editor: a window of the editor's size, scripted
// input at window points, resizing at the editor's request, screenshots, and releasing the
// instance with the editor open.
#include <windows.h>

#include <gtest/gtest.h>

#include "tools/vsthost/editor_host.h"
#include "tools/vsthost/tests/stand_in_log.h"

namespace VstHost {
namespace {

constexpr uint32_t kEditorColor = 0x336699;

class EditorHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_host.Load(VSTHOST_STAND_IN_EDITOR, error)) << error;
    ASSERT_TRUE(m_host.Start({44100.0, 64}, error)) << error;
  }
  const StandInEditorLog& Log() const {
    auto get =
        reinterpret_cast<StandInGetEditorLogProc>(m_host.Library().Symbol("StandInGetEditorLog"));
    return *get();
  }
  void Play(const char* text) {
    std::vector<EditorAction> script;
    std::string error;
    ASSERT_TRUE(ParseEditorScript(text, script, error)) << error;
    ASSERT_TRUE(m_editor.Play(script, error)) << error;
  }

  PluginHost m_host;
  EditorHost m_editor{m_host};
};

TEST_F(EditorHostTest, OpensAtTheEditorsSizeShowsItAndReopens) {
  std::string error;
  ASSERT_TRUE(m_editor.Open(error)) << error;
  int32_t width = 0, height = 0;
  ASSERT_TRUE(m_editor.ClientSize(width, height));
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 120);
  m_editor.Pump(3);
  EXPECT_GE(Log().idles, 3);
  const Image image = m_editor.Capture();
  ASSERT_EQ(image.width, 200);
  EXPECT_EQ(image.Count(kEditorColor), 200 * 120);
  Play("close\nopen\n");
  EXPECT_EQ(Log().editorOpens, 2);
  EXPECT_EQ(Log().editorCloses, 1);
  EXPECT_TRUE(m_editor.IsOpen());
}

// Sent as window messages or played as system input, which the system places and routes by
// its hit testing and capture as a user's mouse.
TEST_F(EditorHostTest, MouseAndWheelReachTheEditorAtWindowPoints) {
  for (const InputMode mode : {InputMode::kMessages, InputMode::kSystem}) {
    SCOPED_TRACE(mode == InputMode::kSystem ? "system" : "messages");
    const StandInEditorLog before = Log();
    std::string error;
    m_editor.SetInputMode(mode);
    ASSERT_TRUE(m_editor.Open(error)) << error;
    Play("click 30 40\npress 50 60\nmove 250 10\nrelease 250 10\nwheel 70 80 -2\n");
    const StandInEditorLog& log = Log();
    EXPECT_EQ(log.presses - before.presses, 2);
    EXPECT_EQ(log.pressX, 50);
    EXPECT_EQ(log.pressY, 60);
    // The release outside the editor still reaches it: it holds the capture.
    EXPECT_EQ(log.releases - before.releases, 2);
    EXPECT_EQ(log.releaseX, 250);
    EXPECT_EQ(log.wheelDelta - before.wheelDelta, -240);
    EXPECT_EQ(log.wheelX, 70);
    EXPECT_EQ(log.wheelY, 80);
    m_editor.Close();
  }
  // System input refuses a point off the screen.
  std::string error;
  ASSERT_TRUE(m_editor.Open(error)) << error;
  EXPECT_FALSE(m_editor.Play(EditorAction{EditorAction::kClick, -100000, 10}, error));
  EXPECT_EQ(error, "the point is off the screen");
}

TEST_F(EditorHostTest, ResizesItsWindowWhenTheEditorAsks) {
  std::string error;
  ASSERT_TRUE(m_editor.Open(error)) << error;
  m_host.Dispatch(Vst2::EffectOp::kVendorSpecific, 1, 150);
  EXPECT_EQ(Log().sizeAnswer, 1);
  const std::vector<SizeRecord> sizes = m_host.SizeRequests();
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].width, 300);
  EXPECT_EQ(sizes[0].height, 180);
  int32_t width = 0, height = 0;
  ASSERT_TRUE(m_editor.ClientSize(width, height));
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 180);
  EXPECT_EQ(m_editor.Capture().Count(kEditorColor), 300 * 180);
  // Closed, the host has no window to resize and says so.
  m_editor.Close();
  m_host.Dispatch(Vst2::EffectOp::kVendorSpecific, 1, 100);
  EXPECT_EQ(Log().sizeAnswer, 0);
}

TEST_F(EditorHostTest, ReleasingTheInstanceWithTheEditorOpenLeavesOnlyTheHostsWindow) {
  std::string error;
  ASSERT_TRUE(m_editor.Open(error)) << error;
  void* window = m_editor.Window();
  m_host.Unload();
  EXPECT_TRUE(m_editor.IsOpen());
  m_editor.Close();
  EXPECT_FALSE(IsWindow(static_cast<HWND>(window)));
  EXPECT_FALSE(m_editor.Open(error));
  EXPECT_EQ(error, "no plug-in instance");
}

}  // namespace
}  // namespace VstHost
