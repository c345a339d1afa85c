#pragma once
// Drag controls on one open root panel, driven by hand: a clock the test moves, panel ticks
// 50 ms apart and a log of every write the buffer object is given, as "index" or "indexF" for a
// write with the final flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qel/view/knob.h"
#include "qel/view/slider.h"
#include "view_fixture.h"

class CWriteLog : public IQelBufferHandler {
 public:
  bool OnAfterSet(const std::vector<CQelBuffer*>& values, bool final) override {
    for (CQelBuffer* buffer : values) {
      if (auto* value = dynamic_cast<CQelValue*>(buffer))
        m_log.push_back(std::to_string(value->GetIndex()) + (final ? "F" : ""));
    }
    return false;
  }
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(m_log);
    return taken;
  }
  std::vector<std::string> m_log;
};

class DragControlTest : public ViewTest {
 protected:
  static inline uint32_t s_now = 0;
  static uint32_t Now() { return s_now; }

  void SetUp() override {
    ViewTest::SetUp();
    s_now = 100000;
    QelSetControlClock(&Now);
  }
  void TearDown() override {
    if (m_object) m_object->bufferObject->m_handlers.RemoveHandler(&m_writes);
    m_object = nullptr;
    m_main = nullptr;
    m_writes.m_log.clear();
    QelSetControlClock(nullptr);
    ViewTest::TearDown();
  }
  // Values "vm.vs.lvl" (0 to 127 in 14 bits, so it can hold numbers beyond, default 64),
  // "vm.vs.small" (0 to 10, default 5) and "vm.vs.fine" (a level 0..1 as its float's bits,
  // default 1), a scroll's rows "first" to "last" (0 to 9) of "low" to "high" (0 to 99) and its
  // "scrolled", bitmaps "pic" (one state) and "dial" (64 states), a string table "modes", a
  // root panel "main" of 400 by 300 holding the controls, and whatever `more` defines.
  static std::string Script(const std::string& controls, const std::string& more = "") {
    return R"(<script>
  <structType><type>settings</type><name>vs</name>
    <value><type>int2x7</type><name>lvl</name><range>0,127</range><default>64</default></value>
    <value><type>int1x7</type><name>small</name><range>0,10</range><default>5</default></value>
    <value><type>int1x7</type><name>one</name><range>3,3</range><default>3</default></value>
    <value><type>stringNx7</type><name>name</name><size>8</size><default>none</default></value>
    <value><type>int8x4</type><name>fine</name><range>0,1065353216</range><default>1065353216</default></value>
    <value><type>int1x7</type><name>first</name><range>0,127</range><default>0</default></value>
    <value><type>int1x7</type><name>last</name><range>0,127</range><default>9</default></value>
    <value><type>int1x7</type><name>low</name><range>0,127</range><default>0</default></value>
    <value><type>int1x7</type><name>high</name><range>0,127</range><default>99</default></value>
    <value><type>int1x7</type><name>scrolled</name><range>0,1</range><default>0</default></value>
  </structType>
  <structType><type>machine</type><name>$name</name><address>$address</address>
    <struct><type>settings</type></struct>
  </structType>
  <struct><type>machine</type><name>vm</name><address>00</address></struct>
  <bitmap><name>pic</name></bitmap>
  <bitmap><name>dial</name><stateCount>64</stateCount></bitmap>
  <bitmap><name>gone</name></bitmap>
  <stringTable><name>modes</name><table>Poly,Mono,Unison</table></stringTable>
  <panelType><type>mainType</type><name>main</name><size>400,300</size>)" +
           controls + R"(</panelType>
  <panel><type>mainType</type></panel>)" +
           more + "</script>";
  }
  // Loads the controls with pictures of the given state size and opens the panel.
  bool Build(const std::string& controls, GT::CSize stateSize = GT::CSize(8, 20),
             const std::string& more = "") {
    m_platform.m_stateSize = stateSize;
    if (!Load(Script(controls, more))) return false;
    m_object = Open();
    if (!m_object) return false;
    m_main = Views(m_object).FindRootPanel("main");
    if (!m_main) return false;
    m_main->RequestOpen();
    m_object->bufferObject->m_handlers.AddHandler(&m_writes);
    return true;
  }
  template <typename T>
  T& Get(const std::string& name) {
    CQelControl* control = m_main->FindControl("main." + name);
    EXPECT_NE(control, nullptr) << name;
    return dynamic_cast<T&>(*control);
  }
  CQelValue* Val(const std::string& name) { return Value(m_object, "vm.vs." + name); }
  void SetNumber(const std::string& name, int32_t number) {
    Set(m_object, "vm.vs." + name, number);
    m_writes.Take();
  }
  // Moves the clock to the time (ms after the start) and ticks the control at every 50 ms
  // mark on the way, also when the clock stands between two marks.
  void TickUntil(CQelView& control, uint32_t ms) {
    const uint32_t end = 100000 + ms;
    for (uint32_t mark = s_now - (s_now - 100000) % 50 + 50; mark <= end; mark += 50) {
      s_now = mark;
      control.OnTick(m_tick);
    }
    s_now = std::max(s_now, end);
  }
  static UL::CMouseEvent Mouse(int32_t kind, int32_t x, int32_t y, uint32_t modifiers = 0) {
    UL::CMouseEvent e;
    e.kind = kind;
    e.point = GT::CPoint(x, y);
    e.modifiers = modifiers;
    return e;
  }
  static UL::CKeyEvent Key(int32_t kind, int32_t code, uint32_t modifiers = 0) {
    UL::CKeyEvent e;
    e.kind = kind;
    e.keyCode = code;
    e.modifiers = modifiers;
    return e;
  }

  CQelSystemObject* m_object = nullptr;
  CQelRootPanel* m_main = nullptr;
  CWriteLog m_writes;
  GT::CTimerInfo m_tick;
};
