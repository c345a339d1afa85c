#pragma once
// Shared set-up of the application control tests: the application's factory over the view
// fixture's recording platform, a conductor whose engine is faked (peaks and LFO level set by
// the test) registered for the instance, the m_edits, menus and edit boxes recorded, and a
// controls' clock the test moves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/wave_gen.h"
#include "instance/conductor.h"
#include "instance/conductor_map.h"
#include "app/controls/control_factory.h"
#include "qel/view/single_value_control.h"
#include "value_fixture.h"

// Peaks and the LFO level as the test sets them.
class CFakeMeterEngine : public AWaveGen {
 public:
  CFakeMeterEngine() : AWaveGen(96000.0f) {}
  float GetLfoLedLevel(int32_t indicator) override {
    m_indicators.push_back(indicator);
    return m_led;
  }
  // Raises the running peaks, as a rendered block does.
  void Peak(float left, float right) { MergePeaks(left, right); }

  float m_led = 0.0f;
  std::vector<int32_t> m_indicators;
};

class AppControlsTest : public ViewTest {
 protected:
  static uint32_t Clock() { return s_now; }

  void SetUp() override {
    ViewTest::SetUp();
    // A test may tear down and set up again to build another panel: start afresh.
    m_object = nullptr;
    m_root = nullptr;
    m_popups = CFakePopups();
    m_edits.Take();
    m_profile.values.clear();
    s_now = 1000;
    QelSetControlClock(&Clock);
    // Bars must cover their control; buttons take the cell's size.
    m_platform.m_stateSize = GT::CSize(20, 100);
    CQelControlFactory::SetInstance(&CControlFactory::GetInstance());
    QelSetValuePopups(&m_popups);
    m_conductor = std::make_unique<AConductor>([this] {
      auto made = std::make_unique<CFakeMeterEngine>();
      m_engine = made.get();
      return std::unique_ptr<AWaveGen>(std::move(made));
    });
    m_conductor->Attach(nullptr);  // the engine alone
  }
  void TearDown() override {
    if (m_object) CConductorMap::GetInstance().Unregister(m_object);
    m_conductor->Detach(nullptr);
    m_conductor.reset();
    QelSetValuePopups(nullptr);
    QelSetControlClock(nullptr);
    ViewTest::TearDown();
  }

  // Values of struct "vm.vs" (all from 0): s0 and s1 (to 1), mode (to 3), wide (to 127), layout
  // (to 1), zoom (1 to 400, default 100), voices (to 8, default 8), cpu (to 3), dev (to 23);
  // bitmaps b1 .. b5 of that many states; the text writer "lcdL".
  static std::string Resources() {
    std::string values;
    const char* rows[][3] = {
        {"s0", "0,1", "0"},     {"s1", "0,1", "0"},     {"mode", "0,3", "0"},
        {"wide", "0,127", "0"}, {"layout", "0,1", "0"}, {"zoom", "1,400", "100"},
        {"voices", "0,8", "8"}, {"cpu", "0,3", "0"},    {"dev", "0,23", "0"}};
    for (const auto& row : rows)
      values += std::string("<value><type>int2x7</type><name>") + row[0] + "</name><range>" +
                row[1] + "</range><default>" + row[2] + "</default></value>";
    std::string bitmaps;
    for (int n = 1; n <= 5; ++n)
      bitmaps += "<bitmap><name>b" + std::to_string(n) + "</name><stateCount>" + std::to_string(n) +
                 "</stateCount></bitmap>";
    return "<structType><type>settings</type><name>vs</name>" + values +
           "</structType><structType><type>machine</type><name>vm</name><address>00</address>"
           "<struct><type>settings</type></struct></structType><struct><type>machine</type>"
           "</struct>" +
           bitmaps +
           "<textWriter><name>lcdL</name><fontFaceName>lcd</fontFaceName><fontHeight>12</"
           "fontHeight></textWriter>";
  }
  static std::string Script(const std::string& controls) {
    return "<script>" + Resources() +
           "<panelType><type>t</type><name>main</name><size>400,300</size>" + controls +
           "</panelType><panel><type>t</type></panel></script>";
  }
  // Loads and opens an instance with its panel open and the conductor registered for it; false
  // (the monitor's lines kept) when it does not build.
  bool Build(const std::string& controls, bool withConductor = true) {
    if (!Load(Script(controls))) return false;
    m_object = Open();
    if (!m_object) return false;
    if (withConductor) CConductorMap::GetInstance().Register(m_object, m_conductor.get());
    m_object->bufferObject->m_handlers.AddHandler(&m_edits);
    m_root = static_cast<CTestRootPanel*>(Views(m_object).FindRootPanel("main"));
    m_root->RequestOpen();
    m_edits.Take();
    return true;
  }
  // The first line a refused build wrote.
  std::string Refused(const std::string& controls) {
    if (!Load(Script(controls))) return "script: " + TakeMonitor();
    EXPECT_EQ(Open(), nullptr);
    const std::string text = TakeMonitor();
    CQelSystem::GetInstance().ClearDefinitions();
    return text.substr(0, text.find('\n'));
  }
  template <typename T>
  T& Control(const std::string& name) {
    auto* control = dynamic_cast<T*>(m_root->FindControl("main." + name));
    EXPECT_NE(control, nullptr) << name;
    return *control;
  }
  CQelValue* Value(const std::string& name) { return ViewTest::Value(m_object, "vm.vs." + name); }
  int32_t Number(const std::string& name) { return Value(name)->GetNumber(); }
  void SetNumber(const std::string& name, int32_t number) {
    Set(m_object, "vm.vs." + name, number);
  }
  static bool Mouse(CQelView& view, int32_t kind, int32_t x, int32_t y, uint32_t modifiers = 0) {
    UL::CMouseEvent e;
    e.kind = kind;
    e.point = GT::CPoint(x, y);
    e.modifiers = modifiers;
    return view.OnMouse(e);
  }
  static void Tick(CQelView& view) { view.OnTick(GT::CTimerInfo()); }
  static std::vector<std::string> DrawLog(CQelView& view) {
    CRecordingDraw draw;
    view.Draw(draw);
    return draw.m_log;
  }

  static inline uint32_t s_now = 1000;
  std::unique_ptr<AConductor> m_conductor;
  CFakeMeterEngine* m_engine = nullptr;  // the conductor's
  CRecordingEdits m_edits;
  CFakePopups m_popups;
  CQelSystemObject* m_object = nullptr;
  CTestRootPanel* m_root = nullptr;
};
