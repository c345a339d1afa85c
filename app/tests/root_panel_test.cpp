// The window-independent part of the application's root panel: input points translated by the
// zoom, the editor link asked to resize the host on every size change and told when the panel
// goes, the maximum zoom, and the view manager building these panels once installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/editor_link.h"
#include "app/root_panel.h"
#include "view_fixture.h"

namespace {

const char kScript[] = R"(<script>
  <structType>
    <type>settings</type><name>vs</name>
    <value><type>int1x7</type><name>size</name><range>0,1</range><default>0</default></value>
    <value><type>int2x7</type><name>zoom</name><range>1,400</range><default>100</default></value>
  </structType>
  <structType><type>machine</type><name>m</name><address>00</address><struct><type>settings</type></struct></structType>
  <struct><type>machine</type></struct>
  <panelType>
    <type>mainType</type><name>main</name>
    <size>600,300</size><size>800,400</size>
    <sizeIndex>m.vs.size</sizeIndex><zoomValueRef>m.vs.zoom</zoomValueRef>
    <control><type>probe</type><name>all</name><position>0,0</position><size>600,300</size><take>mw</take></control>
  </panelType>
  <panelType><type>plainType</type><name>plain</name><size>300,200</size></panelType>
  <panel><type>mainType</type></panel>
  <panel><type>plainType</type></panel>
</script>)";

class CRecordingLink : public IEditorLink {
 public:
  void ResizeHostWindow(const GT::CSize& size) override {
    m_log.push_back("resize " + std::to_string(size.cx) + "," + std::to_string(size.cy));
  }
  void OnRootPanelDeleted(CRootPanel& panel) override {
    m_log.push_back("gone " + panel.GetName());
  }
  std::vector<std::string> m_log;
};

class RootPanelTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    InstallRootPanelMaker(true);
    ASSERT_TRUE(Load(kScript)) << TakeMonitor();
    m_instance = Open();
    ASSERT_NE(m_instance, nullptr) << TakeMonitor();
    m_main = dynamic_cast<CRootPanel*>(Views(m_instance).FindRootPanel("main"));
    ASSERT_NE(m_main, nullptr);
    m_main->RequestOpen();
    ASSERT_TRUE(m_main->IsOpen());
    TakeEvents();
  }
  void TearDown() override {
    ViewTest::TearDown();
    InstallRootPanelMaker(false);
  }

  CQelSystemObject* m_instance = nullptr;
  CRootPanel* m_main = nullptr;
};

TEST_F(RootPanelTest, TheInstalledMakerBuildsApplicationRootPanels) {
  for (auto& panel : Views(m_instance).m_rootPanels)
    EXPECT_NE(dynamic_cast<CRootPanel*>(panel.get()), nullptr) << panel->GetName();
  InstallRootPanelMaker(false);
  CQelSystemObject* plain = Open();
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(dynamic_cast<CRootPanel*>(Views(plain).FindRootPanel("main")), nullptr);
}

struct PointCase {
  int32_t zoom;
  uint32_t message;
  GT::CPoint window;
  const char* reached;
};

TEST_F(RootPanelTest, MouseAndWheelReachTheViewsAtUnzoomedPoints) {
  constexpr int32_t kLeave = CRootPanel::kLeavePoint;
  // clang-format off
  const PointCase cases[] = {
    {100, UL::kMsgLButtonDown,   {300, 100},       "all mouse 0 300,100"},
    {200, UL::kMsgLButtonDown,   {300, 100},       "all mouse 0 150,50"},
    {200, UL::kMsgLButtonUp,     {301, 101},       "all mouse 1 151,51"},
    {150, UL::kMsgRButtonDblClk, {150, 75},        "all mouse 2 100,50"},
    {150, UL::kMsgMouseMove,     {899, 449},       "all mouse 3 599,299"},
    // The leave point is not converted, zoomed or not.
    {200, UL::kMsgMouseMove,     {kLeave, kLeave}, "all mouse 3 -2147483647,-2147483647"},
  };
  // clang-format on
  for (const PointCase& c : cases) {
    SCOPED_TRACE(c.reached);
    Value(m_instance, "m.vs.zoom")->SetNumber(c.zoom);
    EXPECT_TRUE(m_main->SendMouseEvent(c.message, 0, c.window));
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{c.reached});
  }
  // Outside the zoomed panel nothing is reached.
  Value(m_instance, "m.vs.zoom")->SetNumber(200);
  EXPECT_FALSE(m_main->SendMouseEvent(UL::kMsgLButtonDown, 0, GT::CPoint(1700, 100)));
  EXPECT_TRUE(TakeEvents().empty());

  // Two notches towards the user at a point that is inside only when converted.
  EXPECT_TRUE(m_main->SendWheelEvent(0, -240, GT::CPoint(1100, 500)));
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"all wheel -2"});
  EXPECT_FALSE(m_main->SendWheelEvent(0, 120, GT::CPoint(1300, 500)));
}

TEST_F(RootPanelTest, TheEditorLinkResizesTheHostOnEverySizeChangeAndLearnsThePanelGoes) {
  CRecordingLink link;
  Value(m_instance, "m.vs.zoom")->SetNumber(150);
  m_main->SetEditorLink(&link);
  EXPECT_EQ(m_main->GetEditor(), &link);
  m_main->SetRect(m_main->GetRect());  // the same size asks again
  Set(m_instance, "m.vs.size", 1);
  EXPECT_EQ(m_main->GetRect(), GT::CRect(0, 0, 800, 400));
  Set(m_instance, "m.vs.zoom", 100);
  EXPECT_EQ(link.m_log,
            (std::vector<std::string>{"resize 900,450", "resize 1200,600", "resize 800,400"}));

  m_main->SetEditorLink(nullptr);
  EXPECT_EQ(m_main->GetEditor(), nullptr);
  Set(m_instance, "m.vs.size", 0);
  EXPECT_EQ(link.m_log.size(), 3u);

  // The instance goes with the editor still linked.
  m_main->SetEditorLink(&link);
  CQelSystem::GetInstance().DestroyObject(m_instance);
  m_objects.clear();
  EXPECT_EQ(link.m_log.back(), "gone main");
}

// The window-less screen is 1920 x 1080: the zoom is capped where the size in use still fits
// it, min((1920 - 40) * 100 / width, (1080 - 120) * 100 / height), and a layout switch caps the
// zoom again for the new size.
TEST_F(RootPanelTest, TheZoomIsCappedWhereTheSizeInUseStillFitsTheScreen) {
  // clang-format off
  const struct { int32_t size; int32_t maximum; } cases[] = {
      {0, 313},  // 600 x 300: min(313, 320)
      {1, 235},  // 800 x 400: min(235, 240)
      {0, 313},  // back again: the cache follows the size
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Set(m_instance, "m.vs.size", c.size);
    EXPECT_EQ(m_main->GetMaximumZoom(), c.maximum);
    Set(m_instance, "m.vs.zoom", 400);
    EXPECT_EQ(m_main->GetZoom(), c.maximum);
    EXPECT_EQ(Value(m_instance, "m.vs.zoom")->GetNumber(), c.maximum);
  }
  // A zoom that fits only the small size is capped when the large one is chosen.
  Set(m_instance, "m.vs.zoom", 300);
  Set(m_instance, "m.vs.size", 1);
  EXPECT_EQ(m_main->GetRect(), GT::CRect(0, 0, 800, 400));
  EXPECT_EQ(m_main->GetZoom(), 235);
  EXPECT_EQ(Value(m_instance, "m.vs.zoom")->GetNumber(), 235);
  // A panel without sizes to fit stays unzoomed.
  CRootPanel empty;
  EXPECT_EQ(empty.GetMaximumZoom(), 100);
}

}  // namespace
