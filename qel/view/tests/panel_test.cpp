#include <gtest/gtest.h>

#include "view_fixture.h"

namespace {

class PanelTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_TRUE(LoadFile("panels.xml")) << TakeMonitor();
    o = Open();
    ASSERT_NE(o, nullptr) << TakeMonitor();
    main = Views(o).FindRootPanel("main");
    popup = Views(o).FindRootPanel("popup");
    page = Views(o).FindRootPanel("page");
    ASSERT_TRUE(main && popup && page);
  }
  CTestRootPanel& Root(CQelRootPanel* panel) { return static_cast<CTestRootPanel&>(*panel); }
  CProbeControl& Control(const std::string& path) {
    for (auto& root : Views(o).rootPanels)
      if (CQelControl* c = root->FindControl(path)) return static_cast<CProbeControl&>(*c);
    ADD_FAILURE() << path;
    static CProbeControl none;
    return none;
  }
  static UL::CMouseEvent Mouse(int32_t kind, int32_t x, int32_t y) {
    UL::CMouseEvent e;
    e.kind = kind;
    e.point = GT::CPoint(x, y);
    return e;
  }

  CQelSystemObject* o = nullptr;
  CQelRootPanel* main = nullptr;
  CQelRootPanel* popup = nullptr;
  CQelRootPanel* page = nullptr;
};

TEST_F(PanelTest, ScriptBuildsWithoutErrorLines) {
  EXPECT_EQ(TakeMonitor(), "");
  ASSERT_EQ(Views(o).rootPanels.size(), 3u);
  // Positions are absolute in the root panel's space; sizes[sizeIndex] sizes the root.
  EXPECT_EQ(main->GetRect(), GT::CRect(0, 0, 400, 300));
  EXPECT_EQ(Control("main.upper.b").GetRect(), GT::CRect(50, 20, 110, 60));
  EXPECT_EQ(Control("main.upper.b").GetAbsoluteName(), "main.upper.b");
  EXPECT_EQ(Control("popup.inner.a").GetRect(), GT::CRect(60, 60, 120, 100));
  EXPECT_EQ(Control("main.upper.b").GetValue(0), Value(o, "vm.vs.level[0]"));
  EXPECT_EQ(Control("main.upper.b").GetValue(1), Value(o, "vm.vs.zoom"));
  // The last closeValueRef counts; the condition's own value follows it.
  EXPECT_EQ(page->GetValue(page->GetCloseValueReference()), Value(o, "vm.vs.page"));
  EXPECT_EQ(page->GetValueReferences().size(), 1u);
  // Everything starts closed; "main" waits for the editor even with a true condition.
  for (auto& root : Views(o).rootPanels) EXPECT_FALSE(root->IsOpen()) << root->GetName();
  EXPECT_EQ(main->GetOpenCondition(), "0");
  // Without a closeValueRef the close request writes the condition's first value.
  EXPECT_EQ(popup->GetValue(popup->GetCloseValueReference()), Value(o, "vm.vs.popup"));
}

}  // namespace
