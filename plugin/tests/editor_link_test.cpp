// The editor's link with the root panel "main" of the product's instances, window-less: the
// native build has no windows (the Windows build's editor is tested through our host).
#include <gtest/gtest.h>

#include "app/root_panel.h"
#include "plugin/tests/bridge_fixture.h"
#include "plugin/vst2/vst2_view.h"
#include "qel/view/view_object.h"

namespace bridge_test {
namespace {

class EditorTest : public ModuleTest {
 protected:
  CRootPanel* Main(Plugin& plugin) {
    auto* views = static_cast<CQelViewObject*>(plugin.m_processor->Instance()->viewObject);
    return dynamic_cast<CRootPanel*>(views->FindRootPanel("main"));
  }
  int m_hostWindow = 0;  // stands for the host's window: never used as one here
};

TEST_F(EditorTest, TheRectangleIsMainsAtTheZoomBeforeAndAfterOpen) {
  Plugin& plugin = Make();
  CVst2ViewA editor(*plugin.m_processor);
  Vst2::EditorRect* rect = nullptr;
  // Hosts size their window from it before they open the editor.
  plugin.Edit("vm.vs.zoom", 62);
  ASSERT_TRUE(editor.GetRect(&rect));
  const Vst2::EditorRect early = *rect;
  EXPECT_EQ(early.right, 1190);
  EXPECT_EQ(early.bottom, 749);
  ASSERT_TRUE(editor.Open(&m_hostWindow));
  ASSERT_TRUE(editor.GetRect(&rect));
  EXPECT_EQ(rect->right, early.right);
  EXPECT_EQ(rect->bottom, early.bottom);
  struct Case {
    int32_t zoom;  // vm.vs.zoom: 50 is the panel at half its view size
    int16_t right, bottom;
  };
  // The panel is 1920 x 1208 in view pixels; edges round to the nearest pixel. The stand-in
  // screen holds the wide layout up to zoom 79: a larger zoom gives that size.
  const Case cases[] = {
      {50, 960, 604}, {62, 1190, 749}, {64, 1229, 773}, {79, 1517, 954}, {100, 1517, 954}};
  for (const Case& c : cases) {
    plugin.Edit("vm.vs.zoom", c.zoom);
    ASSERT_TRUE(editor.GetRect(&rect));
    EXPECT_EQ(rect->left, 0) << c.zoom;
    EXPECT_EQ(rect->top, 0) << c.zoom;
    EXPECT_EQ(rect->right, c.right) << c.zoom;
    EXPECT_EQ(rect->bottom, c.bottom) << c.zoom;
  }
}

TEST_F(EditorTest, OpenLinksMainAndCloseUnlinksItKeepingItForTheNextOpen) {
  Plugin& plugin = Make();
  CRootPanel* main = Main(plugin);
  ASSERT_NE(main, nullptr);
  CVst2ViewA editor(*plugin.m_processor);
  EXPECT_FALSE(editor.Open(nullptr));
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(editor.Open(&m_hostWindow));
    EXPECT_TRUE(editor.IsOpen());
    EXPECT_EQ(editor.GetRootPanel(), main);
    EXPECT_EQ(main->GetEditorLink(), &editor);
    EXPECT_EQ(main->GetHostWindow(), reinterpret_cast<GT::WindowHandle>(&m_hostWindow));
    EXPECT_EQ(main->GetOpenConditionValue(), 1);
    editor.Close();
    EXPECT_FALSE(editor.IsOpen());
    EXPECT_EQ(main->GetEditorLink(), nullptr);
    EXPECT_EQ(main->GetHostWindow(), nullptr);
    EXPECT_EQ(main->GetOpenConditionValue(), 0);
  }
  // Keys without a view to take them are the host's.
  const Vst2::KeyCode key{'a', 0, 0};
  EXPECT_FALSE(editor.OnKeyDown(key));
  EXPECT_FALSE(editor.OnWheel(1.0f));
}

TEST_F(EditorTest, NeitherSideKeepsALinkToTheOtherWhenOneGoesFirst) {
  Plugin& plugin = Make();
  CRootPanel* main = Main(plugin);
  {
    CVst2ViewA editor(*plugin.m_processor);
    ASSERT_TRUE(editor.Open(&m_hostWindow));
  }  // deleted while open
  EXPECT_EQ(main->GetEditorLink(), nullptr);
  EXPECT_EQ(main->GetOpenConditionValue(), 0);

  CVst2ViewA editor(*plugin.m_processor);
  ASSERT_TRUE(editor.Open(&m_hostWindow));
  plugin.Close();  // the instance, with its panels, goes while the editor is open
  EXPECT_FALSE(editor.IsOpen());
  EXPECT_EQ(editor.GetRootPanel(), nullptr);
  Vst2::EditorRect* rect = nullptr;
  EXPECT_FALSE(editor.GetRect(&rect));
  editor.Close();
}

}  // namespace
}  // namespace bridge_test
