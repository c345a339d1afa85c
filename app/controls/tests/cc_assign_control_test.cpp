// MIDI learn from a right click: the controller-assignment control over a small window of fake
// controls bound to rows of an attached conductor's table, with the menu answered by a fake.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/controls/cc_assign_control.h"
#include "instance/conductor.h"
#include "instance/conductor_map.h"
#include "instance/tests/recording_engine.h"
#include "qel/model/buffer_object.h"
#include "qel/model/monitor_out.h"
#include "qel/model/system.h"
#include "qel/model/system_object.h"
#include "qel/model/value.h"
#include "qel/view/panel.h"
#include "qel/view/resource_manager.h"
#include "qel/view/value_popup.h"
#include "qel/view/view_manager.h"
#include "qel/view/view_object.h"
#include "testing/memory_profile.h"

namespace {

// Stands for any control kind; takes and logs the mouse events inside it.
class CFakeControl : public CQelControl {
 public:
  explicit CFakeControl(const std::string& kind) : m_kind(kind) {}
  const std::string& GetKindName() const override { return m_kind; }
  void Draw(UL::ADrawInfo&) override {}
  bool OnMouse(const UL::CMouseEvent& event) override {
    if (!QelIsInside(m_rect, event.point)) return false;
    if (log) log->push_back(GetName());
    return true;
  }

  std::vector<std::string>* log = nullptr;

 private:
  const std::string m_kind;
};

class CFakeFactory : public CQelControlFactory {
 public:
  std::unique_ptr<CQelControl> CreateControl(const std::string& kind) override {
    if (kind == CCcAssignControl::Kind()) return std::make_unique<CCcAssignControl>();
    static const std::string kinds[] = {"slider", "display", "label"};
    for (const std::string& k : kinds) {
      if (kind != k) continue;
      auto control = std::make_unique<CFakeControl>(k);
      control->log = &offered;
      return control;
    }
    return nullptr;
  }
  std::vector<std::string> offered;
};

// Records each menu as "text" or "(text)" for a disabled item and answers the next choice.
class CFakePopups : public IQelValuePopups {
 public:
  bool EditText(const GT::CRect&, const std::string&, std::string&, const QelFontSettings*, bool,
                bool) override {
    return false;
  }
  int32_t TrackMenu(const UL::CMenuItemList& list, int32_t markedLeaf,
                    const GT::CPoint& point) override {
    std::string menu;
    for (size_t i = 0; i < list.size(); ++i) {
      const UL::CMenuItem& item = list[i];
      if (i) menu += " | ";
      menu += item.enabled ? item.text : "(" + item.text + ")";
      if (item.checked) menu += " *";
    }
    menus.push_back(menu);
    marks.push_back(markedLeaf);
    points.push_back(point);
    return choice;
  }
  std::vector<std::string> menus;
  std::vector<int32_t> marks;
  std::vector<GT::CPoint> points;
  int32_t choice = -1;
};

// Rows 0 "LFO WAVE", 1 "LFO DELAY TIME" and 2 "LFO RATE" of the table; "other" is no row.
// Window "main": a slider on the rate under a display on the wave, a label on the delay, a
// slider on two values, a slider on "other", and two child panels over the same place, the open
// one with a slider on the wave and the closed one (made later, so searched first) on the delay.
// The controller-assignment control comes last, so it is offered every event first.
const char kScript[] = R"(<script>
  <structType>
    <type>lfo</type><name>LFO</name><address>00</address>
    <value><type>int1x7</type><name>LFO WAVE</name><address>00</address><range>0,127</range><default>0</default></value>
    <value><type>int1x7</type><name>LFO DELAY TIME</name><address>01</address><range>0,127</range><default>0</default></value>
    <value><type>int1x7</type><name>LFO RATE</name><address>02</address><range>0,127</range><default>0</default></value>
    <value><type>int1x7</type><name>other</name><address>03</address><range>0,127</range><default>0</default></value>
  </structType>
  <structType><type>patch</type><name>PATCH</name><address>00</address><struct><type>lfo</type></struct></structType>
  <structType>
    <type>fmRoot</type><name>$name</name><address>$address</address>
    <struct><type>patch</type></struct>
  </structType>
  <struct><type>fmRoot</type><name>fm</name><address>00</address></struct>
  <panelType>
    <type>sub</type><name>$name</name><position>0,100</position><size>100,100</size>
    <openCondition>$open</openCondition>
    <control><type>slider</type><name>knob</name><position>0,0</position><size>100,100</size><valueRef>$ref</valueRef></control>
  </panelType>
  <panelType>
    <type>mainType</type><name>main</name><size>400,300</size>
    <control><type>slider</type><name>rate</name><position>0,0</position><size>100,100</size><valueRef>fm.PATCH.LFO.LFO RATE</valueRef></control>
    <control><type>display</type><name>shown</name><position>0,0</position><size>100,50</size><valueRef>fm.PATCH.LFO.LFO WAVE</valueRef></control>
    <control><type>label</type><name>caption</name><position>100,0</position><size>100,100</size><valueRef>fm.PATCH.LFO.LFO DELAY TIME</valueRef></control>
    <control><type>slider</type><name>pair</name><position>200,0</position><size>100,100</size><valueRef>fm.PATCH.LFO.LFO RATE</valueRef><valueRef>fm.PATCH.LFO.LFO WAVE</valueRef></control>
    <control><type>slider</type><name>stray</name><position>300,0</position><size>100,100</size><valueRef>fm.PATCH.LFO.other</valueRef></control>
    <panel><type>sub</type><name>opened</name><open>fm.PATCH.LFO.other,0,==</open><ref>fm.PATCH.LFO.LFO WAVE</ref></panel>
    <panel><type>sub</type><name>closed</name><open>fm.PATCH.LFO.other,1,==</open><ref>fm.PATCH.LFO.LFO DELAY TIME</ref></panel>
    <control><type>ccAssign</type><name>learn</name><position>390,290</position><size>1,1</size><valueRef>fm.PATCH.LFO.other</valueRef></control>
  </panelType>
  <panel><type>mainType</type></panel>
</script>)";

constexpr int kWave = 0, kDelay = 1, kRate = 2;
const char kMenu[] = "Learn MIDI CC | Forget MIDI CC";
const char kMenuNoForget[] = "Learn MIDI CC | (Forget MIDI CC)";

UL::CMouseEvent Mouse(int32_t kind, int32_t x, int32_t y,
                      uint32_t modifiers = UL::kModRightButton) {
  UL::CMouseEvent e;
  e.kind = kind;
  e.point = GT::CPoint(x, y);
  e.modifiers = modifiers;
  return e;
}

}  // namespace

class CcAssignControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMonitorTextOut(&m_monitor);
    CQelControlFactory::SetInstance(&m_factory);
    QelSetValuePopups(&m_popups);
    CQelBufferObject::SetProfile(&m_profile);
    CQelSystem& system = CQelSystem::GetInstance();
    system.SetResourceManager(&CQelResourceManager::GetInstance());
    system.SetViewManager(&CQelViewManager::GetInstance());
    system.SetViewObjectBuilder(&CQelViewManager::GetInstance());
    system.ClearDefinitions();
    std::istringstream in(kScript);
    ASSERT_TRUE(system.ReadScript(in) && system.CreateResources()) << std::string(m_monitor);
    m_object = system.CreateObject();
    ASSERT_NE(m_object, nullptr) << std::string(m_monitor);
    CQelViewObject& views = *static_cast<CQelViewObject*>(m_object->viewObject);
    m_main = views.FindRootPanel("main");
    ASSERT_NE(m_main, nullptr);
    m_learn = static_cast<CCcAssignControl*>(m_main->FindControl("main.learn"));
    ASSERT_NE(m_learn, nullptr);
  }
  void TearDown() override {
    if (m_attached) m_conductor.Detach(m_object);
    CQelSystem& system = CQelSystem::GetInstance();
    if (m_object) system.DestroyObject(m_object);
    system.ClearDefinitions();
    system.SetViewObjectBuilder(nullptr);
    system.SetViewManager(nullptr);
    system.SetResourceManager(nullptr);
    CQelBufferObject::SetProfile(nullptr);
    QelSetValuePopups(nullptr);
    CQelControlFactory::SetInstance(nullptr);
    SetMonitorTextOut(nullptr);
  }
  // The conductor registers, then the window opens and its controls hear of their values.
  void AttachAndOpen() {
    ASSERT_TRUE(m_conductor.Attach(m_object));
    m_attached = true;
    m_main->RequestOpen();
    ASSERT_EQ(m_learn->GetConductor(), &m_conductor);
  }
  CCcAssignTable& Table() { return m_conductor.GetTable(); }

  GT::CTextOutString m_monitor;
  CFakeFactory m_factory;
  CFakePopups m_popups;
  CMemoryProfile m_profile;
  EngineLog m_log;
  AConductor m_conductor{RecordingFactory(m_log)};
  bool m_attached = false;
  CQelSystemObject* m_object = nullptr;
  CQelRootPanel* m_main = nullptr;
  CCcAssignControl* m_learn = nullptr;
};

TEST_F(CcAssignControlTest, FindsTheTopmostAssignableControlAcrossTheWindow) {
  AttachAndOpen();
  struct Case {
    const char* what;
    int x, y;
    int row;
  };
  const Case cases[] = {
      {"a display over a slider lets the slider answer", 10, 10, kRate},
      {"the slider beside the display", 10, 70, kRate},
      {"a label is not assignable", 150, 50, -1},
      {"a control on two values is not", 250, 50, -1},
      {"a value that is no row", 350, 50, -1},
      {"the open child panel, not the closed one above it", 50, 150, kWave},
      {"right edge is outside", 100, 150, -1},
      {"bottom edge is outside", 50, 200, -1},
      {"nothing there", 300, 250, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(m_learn->FindEntryAt(*m_main, GT::CPoint(c.x, c.y)), c.row) << c.what;

  struct Kind {
    const char* path;
    bool assignable;
  };
  const Kind kinds[] = {{"main.rate", true},       {"main.shown", false}, {"main.caption", false},
                        {"main.pair", false},      {"main.stray", true},  {"main.learn", true},
                        {"main.opened.knob", true}};
  for (const Kind& k : kinds)
    EXPECT_EQ(CCcAssignControl::IsAssignable(*m_main->FindControl(k.path)), k.assignable) << k.path;
}

TEST_F(CcAssignControlTest, OnlyAPlainRightPressOrDoubleClickOverARowIsTaken) {
  AttachAndOpen();
  struct Case {
    const char* what;
    UL::CMouseEvent event;
    bool taken;
  };
  const Case cases[] = {
      {"right press", Mouse(UL::CMouseEvent::kDown, 10, 10), true},
      {"right double click", Mouse(UL::CMouseEvent::kDoubleClick, 10, 10), true},
      {"right release", Mouse(UL::CMouseEvent::kUp, 10, 10), false},
      {"move", Mouse(UL::CMouseEvent::kMove, 10, 10), false},
      {"left press", Mouse(UL::CMouseEvent::kDown, 10, 10, 0), false},
      {"with Shift", Mouse(0, 10, 10, UL::kModRightButton | UL::kModShift), false},
      {"with Ctrl", Mouse(0, 10, 10, UL::kModRightButton | UL::kModCtrl), false},
      {"with Alt", Mouse(0, 10, 10, UL::kModRightButton | UL::kModAlt), false},
      {"over two values", Mouse(UL::CMouseEvent::kDown, 250, 10), false},
      {"over no row", Mouse(UL::CMouseEvent::kDown, 350, 10), false},
  };
  for (const Case& c : cases) {
    m_popups.menus.clear();
    EXPECT_EQ(m_learn->OnMouse(c.event), c.taken) << c.what;
    EXPECT_EQ(m_popups.menus.size(), c.taken ? 1u : 0u) << c.what;
  }
  // Through the window: the taken right click stops at the control, the left click reaches the
  // slider beneath it.
  m_factory.offered.clear();
  EXPECT_TRUE(m_main->OnMouse(Mouse(UL::CMouseEvent::kDown, 10, 70)));
  EXPECT_TRUE(m_factory.offered.empty());
  EXPECT_TRUE(m_main->OnMouse(Mouse(UL::CMouseEvent::kDown, 10, 70, 0)));
  EXPECT_EQ(m_factory.offered, std::vector<std::string>{"rate"});
}

TEST_F(CcAssignControlTest, LearnsAndForgetsTheRowUnderThePointer) {
  AttachAndOpen();
  ASSERT_GE(Table().GetCc(kRate), 0);  // the default map gives the rate a controller
  const int32_t rateCc = Table().GetCc(kRate);
  const UL::CMouseEvent overRate = Mouse(UL::CMouseEvent::kDown, 10, 70);

  // Dismissed: nothing changes, and the click counts as taken. No view keeps the focus.
  CQelViewObject& views = *static_cast<CQelViewObject*>(m_object->viewObject);
  m_main->FindControl("main.rate")->SetFocus(true);
  ASSERT_NE(views.m_focusedView, nullptr);
  m_popups.choice = -1;
  EXPECT_TRUE(m_learn->OnMouse(overRate));
  EXPECT_EQ(views.m_focusedView, nullptr);
  EXPECT_EQ(m_popups.menus.back(), kMenu);
  EXPECT_EQ(m_popups.marks.back(), -1);
  EXPECT_EQ(m_popups.points.back(), GT::CPoint(10, 70));  // at the pointer (the window's own)
  EXPECT_EQ(Table().GetCc(kRate), rateCc);
  EXPECT_EQ(Table().GetLearning(), -1);

  // Forget.
  m_popups.choice = 1;
  EXPECT_TRUE(m_learn->OnMouse(overRate));
  EXPECT_EQ(Table().GetCc(kRate), -1);
  EXPECT_EQ(Table().FindByCc(rateCc), -1);
  // A row without a controller offers no forget.
  m_popups.choice = -1;
  EXPECT_TRUE(m_learn->OnMouse(overRate));
  EXPECT_EQ(m_popups.menus.back(), kMenuNoForget);

  // Learn on the wave; while it learns no row offers forget, and learning on another row moves
  // the learning there.
  m_popups.choice = 0;
  EXPECT_TRUE(m_learn->OnMouse(Mouse(UL::CMouseEvent::kDown, 50, 150)));
  EXPECT_EQ(Table().GetLearning(), kWave);
  m_popups.choice = -1;
  EXPECT_TRUE(m_learn->OnMouse(Mouse(UL::CMouseEvent::kDown, 50, 150)));
  EXPECT_EQ(m_popups.menus.back(), kMenuNoForget);
  m_popups.choice = 0;
  EXPECT_TRUE(m_learn->OnMouse(overRate));
  EXPECT_EQ(m_popups.menus.back(), kMenuNoForget);
  EXPECT_EQ(Table().GetLearning(), kRate);
  // The next controller that arrives goes to the rate.
  EXPECT_TRUE(Table().Learn(77));
  EXPECT_EQ(Table().GetLearning(), -1);
  EXPECT_EQ(Table().GetCc(kRate), 77);
  EXPECT_EQ(Table().FindByCc(77), kRate);
  EXPECT_EQ(m_monitor, "");
}

TEST_F(CcAssignControlTest, TakesNoClickBeforeItsConductorIsBound) {
  // The window opens before the instance's conductor has registered: the lookup finds none.
  m_main->RequestOpen();
  EXPECT_EQ(m_learn->GetConductor(), nullptr);
  EXPECT_FALSE(m_learn->OnMouse(Mouse(UL::CMouseEvent::kDown, 10, 70)));
  EXPECT_EQ(m_learn->FindEntryAt(*m_main, GT::CPoint(10, 70)), -1);
  EXPECT_TRUE(m_popups.menus.empty());

  // The next value notice after the conductor has registered binds it.
  ASSERT_TRUE(m_conductor.Attach(m_object));
  m_attached = true;
  EXPECT_EQ(m_learn->GetConductor(), nullptr);
  m_learn->OnValueChanged();
  EXPECT_EQ(m_learn->GetConductor(), &m_conductor);
  EXPECT_TRUE(m_learn->OnMouse(Mouse(UL::CMouseEvent::kDown, 10, 70)));
  // The control keeps it.
  CConductorMap::GetInstance().Unregister(m_object);
  m_learn->OnValueChanged();
  EXPECT_EQ(m_learn->GetConductor(), &m_conductor);
  CConductorMap::GetInstance().Register(m_object, &m_conductor);
  EXPECT_EQ(m_learn->GetKindName(), "ccAssign");
}
