#pragma once
// The view fixture with what the bars, labels, icon lists, keyboard and lists need besides: a
// clock the test moves, a shape drawer that records into the drawing log, the incoming MIDI
// state as values, and helpers that build one panel of controls and send it events.
#include <gtest/gtest.h>

#include <string>

#include "midi/midi_struct.h"
#include "qel/model/buffer_manager.h"
#include "qel/view/more_control_services.h"
#include "qel/view/single_value_control.h"
#include "view_fixture.h"

class CRecordingShapeDrawer : public IQelShapeDrawer {
 public:
  void DrawRectangle(UL::ADrawInfo& draw, const GT::CRect& rect, int32_t width,
                     const GT::CColor& c) override {
    static_cast<CRecordingDraw&>(draw).m_log.push_back(
        "frame " + Describe(rect) + " width " + std::to_string(width) + " with " +
        std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
  }
  void FillPolygon(UL::ADrawInfo& draw, const std::vector<GT::CPoint>& points,
                   const GT::CColor& c) override {
    std::string line = "polygon";
    for (const GT::CPoint& p : points) line += " " + Describe(p);
    static_cast<CRecordingDraw&>(draw).m_log.push_back(line + " with " + std::to_string(c.r) + "," +
                                                       std::to_string(c.g) + "," +
                                                       std::to_string(c.b));
  }
};

class MoreControlsTest : public ViewTest {
 protected:
  static uint32_t Clock() { return s_now; }

  void SetUp() override {
    ViewTest::SetUp();
    s_now = 1000;
    QelSetControlClock(&Clock);
    QelSetShapeDrawer(&m_shapes);
    CQelMidiStruct::InstallFactory();
  }
  void TearDown() override {
    ViewTest::TearDown();
    CQelBufferManager::GetInstance().m_midiStructFactory = nullptr;
    QelSetShapeDrawer(nullptr);
    QelSetControlClock(nullptr);
  }

  // A script with the values below, the resources given and one root panel "main" of
  // 400 x 300 holding the controls given.
  static std::string PanelScript(const std::string& resources, const std::string& controls) {
    return std::string("<script>") + kValues + resources +
           "<panelType><type>t</type><name>main</name><size>400,300</size>" + controls +
           "</panelType><panel><type>t</type></panel></script>";
  }
  // Loads and opens an instance; its panel is open. Null (with the monitor text kept) when it
  // does not build.
  CQelSystemObject* Build(const std::string& resources, const std::string& controls) {
    if (!Load(PanelScript(resources, controls))) return nullptr;
    CQelSystemObject* o = Open();
    if (!o) return nullptr;
    m_root = static_cast<CTestRootPanel*>(Views(o).FindRootPanel("main"));
    m_root->RequestOpen();
    m_object = o;
    return o;
  }
  template <typename T>
  T& Control(const std::string& name) {
    return *dynamic_cast<T*>(m_root->FindControl("main." + name));
  }
  // Builds a definition that must fail and answers the monitor lines.
  std::string Refused(const std::string& resources, const std::string& controls) {
    if (!Load(PanelScript(resources, controls))) return "script: " + TakeMonitor();
    EXPECT_EQ(Open(), nullptr);
    std::string text = TakeMonitor();
    CQelSystem::GetInstance().ClearDefinitions();
    const std::string first = text.substr(0, text.find('\n') + 1);
    return first;
  }
  static bool Mouse(CQelView& view, int32_t kind, int32_t x, int32_t y, uint32_t modifiers = 0) {
    UL::CMouseEvent e;
    e.kind = kind;
    e.point = GT::CPoint(x, y);
    e.modifiers = modifiers;
    return view.OnMouse(e);
  }
  static bool Key(CQelView& view, int32_t kind, int32_t code, uint32_t modifiers = 0) {
    UL::CKeyEvent e;
    e.kind = kind;
    e.keyCode = code;
    e.modifiers = modifiers;
    return view.OnKey(e);
  }
  // Moves the clock and ticks the view once.
  static void TickAfter(CQelView& view, uint32_t milliseconds) {
    s_now += milliseconds;
    view.OnTick(GT::CTimerInfo());
  }
  std::vector<std::string> DrawLog(CQelView& view) {
    CRecordingDraw draw;
    view.Draw(draw);
    return draw.m_log;
  }
  int32_t Number(const std::string& name) { return Value(m_object, name)->GetNumber(); }
  int32_t Index(const std::string& name) { return Value(m_object, name)->GetIndex(); }
  void SetNumber(const std::string& name, int32_t number) { Set(m_object, name, number); }

  static constexpr const char* kValues = R"(
    <structType><type>settings</type><name>vs</name>
      <value><type>int1x7</type><name>a</name><range>0,127</range><default>0</default></value>
      <value><type>int1x7</type><name>b</name><range>0,127</range><default>0</default></value>
      <value><type>int1x7</type><name>c</name><range>0,127</range><default>0</default></value>
      <value><type>int1x7</type><name>d</name><range>0,127</range><default>0</default></value>
      <value><type>int1x7</type><name>e</name><range>0,127</range><default>0</default></value>
      <value><type>int1x7</type><name>f</name><range>0,127</range><default>0</default></value>
      <value><type>int1x7</type><name>four</name><range>0,3</range><default>0</default></value>
      <value><type>int1x7</type><name>shift</name><range>0,127</range><default>64</default></value>
      <value><type>int1x7</type><name>sshift</name><range>-4,4</range><default>0</default></value>
      <value><type>int8x4</type><name>wide</name><range>-2147483648,2147483647</range><default>0</default></value>
    </structType>
    <structType><type>machine</type><name>vm</name><address>00</address>
      <struct><type>settings</type></struct>
    </structType>
    <struct><type>machine</type></struct>
    <midiStruct><name>ms</name><address>7E 00 00 00</address></midiStruct>
  )";

  static inline uint32_t s_now = 1000;
  CRecordingShapeDrawer m_shapes;
  CQelSystemObject* m_object = nullptr;
  CTestRootPanel* m_root = nullptr;
};
