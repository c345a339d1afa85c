/*
 * ViewTest::SetUp swaps the process-wide singletons (monitor output, view platform, control
 * factory, buffer profile and the system's managers) for fakes held as fixture members. TearDown
 * destroys the opened instances and then puts the defaults back. Every fake that draws casts the
 * UL::ADrawInfo it is given to CRecordingDraw, so a test must draw through one of those. Tests
 * read the results from public members: the draw log, the platform's load, font and tip-bar
 * records, the probe's counters and the root panel's invalidated rectangles.
 */
#pragma once
// Shared set-up of the view tests: a recording drawing platform, a probe control kind that logs
// the events it is offered, a window-less root panel that records repaints, and a fixture that
// reads a script through the view and resource managers and opens instances of it.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "qel/model/buffer_object.h"
#include "qel/model/environment.h"
#include "qel/model/monitor_out.h"
#include "qel/model/system.h"
#include "qel/model/value.h"
#include "qel/view/control.h"
#include "qel/view/panel.h"
#include "qel/view/resource_manager.h"
#include "qel/view/view_manager.h"
#include "qel/view/view_object.h"
#include "qel/view/view_platform.h"
#include "testing/memory_profile.h"

// Everything drawn, as lines of text in drawing order.
class CRecordingDraw : public UL::ADrawInfo {
 public:
  // Overlap is strict, so a rectangle that only touches the area's edge is not visible. The
  // default area is so large that practically everything counts as visible until a test shrinks
  // it.
  bool IsVisible(const GT::CRect& rect) override {
    return rect.left < m_area.right && m_area.left < rect.right && rect.top < m_area.bottom &&
           m_area.top < rect.bottom;
  }
  // Clipping is accepted but ignored, so the log holds everything drawn, clipped or not.
  bool SetClip(const GT::CRect&) override { return true; }
  bool ResetClip() override { return true; }

  GT::CRect m_area{-100000, -100000, 100000, 100000};
  std::vector<std::string> m_log;
};

// For example, "10,10,50,30" for left, top, right and bottom.
inline std::string Describe(const GT::CRect& r) {
  std::ostringstream s;
  s << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  return s.str();
}

inline std::string Describe(const GT::CPoint& p) {
  std::ostringstream s;
  s << p.x << "," << p.y;
  return s.str();
}

class CFakePlatform : public IQelViewPlatform {
 public:
  // Reports every load to the platform; a path listed in m_missing fails to load.
  class CPicture : public IQelPicture {
   public:
    explicit CPicture(CFakePlatform& platform) : m_platform(platform) {}
    void SetStates(int32_t count, bool horizontal, bool mask) override {
      m_states = count;
      m_horizontal = horizontal;
      m_mask = mask;
    }
    bool LoadFile(const std::string& path) override {
      m_platform.m_loads.push_back(path);
      m_loaded = m_platform.m_missing.count(path) == 0;
      return m_loaded;
    }
    void Release() override {
      m_loaded = false;
      ++m_platform.m_releases;
    }
    // Every picture reports the platform's one state size, whether it loaded or not.
    GT::CSize GetStateSize() const override { return m_platform.m_stateSize; }
    void DrawState(UL::ADrawInfo& draw, const GT::CPoint& point, int32_t state) override {
      static_cast<CRecordingDraw&>(draw).m_log.push_back("state " + std::to_string(state) + " at " +
                                                         Describe(point));
    }
    void Draw(UL::ADrawInfo& draw, const GT::CPoint& destination, const GT::CSize& size,
              const GT::CPoint& source) override {
      static_cast<CRecordingDraw&>(draw).m_log.push_back(
          "copy " + std::to_string(size.cx) + "x" + std::to_string(size.cy) + " from " +
          Describe(source) + " to " + Describe(destination));
    }
    int32_t m_states = 1;
    bool m_horizontal = false;
    bool m_mask = false;
    bool m_loaded = false;

   private:
    CFakePlatform& m_platform;
  };

  // Records every set of font settings asked for, and succeeds only while m_fontsWork is true.
  class CFontWriter : public IQelFontWriter {
   public:
    explicit CFontWriter(CFakePlatform& platform) : m_platform(platform) {}
    bool Create(const QelFontSettings& settings) override {
      m_platform.m_fonts.push_back(settings);
      return m_platform.m_fontsWork;
    }
    void DrawText(UL::ADrawInfo& draw, const GT::CRect& rect, const std::string& text) override {
      static_cast<CRecordingDraw&>(draw).m_log.push_back("text " + text + " in " + Describe(rect));
    }

   private:
    CFakePlatform& m_platform;
  };

  std::unique_ptr<IQelPicture> MakePicture() override { return std::make_unique<CPicture>(*this); }
  std::unique_ptr<IQelFontWriter> MakeFontWriter() override {
    return std::make_unique<CFontWriter>(*this);
  }
  // The colour is logged with its alpha, as r,g,b,a.
  void FillRectangle(UL::ADrawInfo& draw, const GT::CRect& rect, const GT::CColor& c) override {
    static_cast<CRecordingDraw&>(draw).m_log.push_back(
        "fill " + Describe(rect) + " with " + std::to_string(c.r) + "," + std::to_string(c.g) +
        "," + std::to_string(c.b) + "," + std::to_string(c.a));
  }
  void HideTipBar() override {
    ++m_tipBarHides;
    m_tipBarVisible = false;
  }
  void SetTipBarPosition(const GT::CPoint& p) override { m_tipBarPosition = p; }
  void SetTipBarText(const std::string& text) override { m_tipBarText = text; }
  void ShowTipBar() override { m_tipBarVisible = true; }

  GT::CSize m_stateSize{8, 10};
  std::set<std::string> m_missing;  // paths whose pictures do not load
  std::vector<std::string> m_loads;
  int m_releases = 0;
  bool m_fontsWork = true;
  std::vector<QelFontSettings> m_fonts;
  int m_tipBarHides = 0;
  bool m_tipBarVisible = false;
  GT::CPoint m_tipBarPosition;
  std::string m_tipBarText;
};

// Logs every event offered to it as "<name> <event>" and takes the events its "take" attribute
// names (m mouse, w wheel, t tick, k key).
class CProbeControl : public CQelControl {
 public:
  // A function-local static, so the same string lives at a fixed address for the factory table and
  // for GetKindName.
  static const std::string& Kind() {
    static const std::string kind = "probe";
    return kind;
  }
  static std::vector<std::string>* s_log;

  const std::string& GetKindName() const override { return Kind(); }
  // The take attribute is read only when the base attributes were read successfully.
  bool ReadAttributes(QelTagTextList& pairs) override {
    if (!CQelControl::ReadAttributes(pairs)) return false;
    QelTakeLast(pairs, "take", m_take);
    return true;
  }
  // Draws only while open, so closed probes leave no line in the log.
  void Draw(UL::ADrawInfo& draw) override {
    if (m_open) static_cast<CRecordingDraw&>(draw).m_log.push_back("control " + GetAbsoluteName());
  }
  bool OnMouse(const UL::CMouseEvent& e) override {
    return Note("mouse " + std::to_string(e.kind) + " " + Describe(e.point), 'm');
  }
  bool OnWheel(UL::CWheelInfo& wheel) override {
    return Note("wheel " + std::to_string(static_cast<int>(wheel.steps)), 'w');
  }
  bool OnTick(const GT::CTimerInfo&) override { return Note("tick", 't'); }
  bool OnKey(const UL::CKeyEvent& e) override {
    return Note("key " + std::to_string(e.keyCode), 'k');
  }
  void OnValueChanged() override { ++m_valueChanges; }
  // Counts the request, then hands it on to the base so the repaint still propagates.
  void Invalidate(const GT::CRect& rect) override {
    ++m_invalidations;
    CQelControl::Invalidate(rect);
  }

  int m_valueChanges = 0;
  int m_invalidations = 0;

 private:
  // Logs only while s_log is set. The event is taken when m_take holds its letter, e.g. "mt" takes
  // mouse and tick events and passes wheel and key events on.
  bool Note(const std::string& what, char kind) {
    if (s_log) s_log->push_back(GetName() + " " + what);
    return m_take.find(kind) != std::string::npos;
  }
  std::string m_take;
};

class CProbeFactory : public CQelControlFactory {
 public:
  // The probe kind is tried first, and any other kind falls through to the base factory.
  std::unique_ptr<CQelControl> CreateControl(const std::string& kind) override {
    static const Kind kTable[] = {
        {&CProbeControl::Kind, [] { return std::unique_ptr<CQelControl>(new CProbeControl); }}};
    if (auto control = CreateFromTable(kTable, 1, kind)) return control;
    return CQelControlFactory::CreateControl(kind);
  }
};

// Records the rectangles it is asked to repaint.
class CTestRootPanel : public CQelPlainRootPanel {
 public:
  // An empty rectangle means the whole panel, so the panel's own rectangle is recorded instead.
  void Invalidate(const GT::CRect& rect) override {
    m_invalidated.push_back(QelIsEmpty(rect) ? m_rect : rect);
  }
  int32_t GetMaximumZoom() override { return m_maximumZoom; }

  std::vector<GT::CRect> m_invalidated;
  int32_t m_maximumZoom = 200;
};

class ViewTest : public ::testing::Test {
 protected:
  // The monitor is connected first, so that messages written during the rest of set-up and loading
  // are kept.
  void SetUp() override {
    SetMonitorTextOut(&m_monitor);
    QelSetViewPlatform(&m_platform);
    CProbeControl::s_log = &m_events;
    CQelControlFactory::SetInstance(&m_factory);
    CQelBufferObject::SetProfile(&m_profile);
    CQelSystem& system = CQelSystem::GetInstance();
    system.SetResourceManager(&CQelResourceManager::GetInstance());
    system.SetViewManager(&CQelViewManager::GetInstance());
    system.SetViewObjectBuilder(&CQelViewManager::GetInstance());
    CQelViewManager::GetInstance().SetRootPanelMaker(
        [] { return std::unique_ptr<CQelRootPanel>(new CTestRootPanel); });
    system.ClearDefinitions();
    // The folder in use is saved here and restored at tear-down.
    m_scriptFolder = CQelEnvironment::GetInstance().scriptFolder;
    CQelEnvironment::GetInstance().scriptFolder = "/scripts";
  }
  void TearDown() override {
    CQelSystem& system = CQelSystem::GetInstance();
    // Instances are destroyed while the definitions and managers still exist; those are cleared
    // afterwards.
    for (CQelSystemObject* o : m_objects) system.DestroyObject(o);
    m_objects.clear();
    system.ClearDefinitions();
    system.SetViewObjectBuilder(nullptr);
    system.SetViewManager(nullptr);
    system.SetResourceManager(nullptr);
    CQelViewManager::GetInstance().SetRootPanelMaker(
        [] { return std::unique_ptr<CQelRootPanel>(new CQelPlainRootPanel); });
    CQelEnvironment::GetInstance().scriptFolder = m_scriptFolder;
    CQelBufferObject::SetProfile(nullptr);
    CQelControlFactory::SetInstance(nullptr);
    CProbeControl::s_log = nullptr;
    QelSetViewPlatform(nullptr);
    SetMonitorTextOut(nullptr);
  }

  // Reads the script and builds its resources.
  bool Load(const std::string& script) {
    std::istringstream in(script);
    return CQelSystem::GetInstance().ReadScript(in) && CQelSystem::GetInstance().CreateResources();
  }
  // A script of the views' test data.
  bool LoadFile(const char* name) {
    return CQelSystem::GetInstance().ReadScriptFile(std::string(VELTRA_VIEW_TEST_DATA_DIR "/") +
                                                    name) &&
           CQelSystem::GetInstance().CreateResources();
  }
  // A new instance; null when it cannot be built.
  CQelSystemObject* Open() {
    // Each instance is recorded so that TearDown destroys it.
    CQelSystemObject* o = CQelSystem::GetInstance().CreateObject();
    if (o) m_objects.push_back(o);
    return o;
  }
  std::string TakeMonitor() {
    std::string text = m_monitor;
    m_monitor.clear();
    return text;
  }
  static CQelViewObject& Views(CQelSystemObject* o) {
    // Assumes the instance's view object is a CQelViewObject.
    return *static_cast<CQelViewObject*>(o->viewObject);
  }
  static CQelValue* Value(CQelSystemObject* o, const std::string& name) {
    CQelValue* v = nullptr;
    // v stays null unless FindValue sets it.
    o->bufferObject->FindValue(name, v);
    return v;
  }
  // One complete edit, as a control makes it.
  static void Set(CQelSystemObject* o, const std::string& name, int32_t number) {
    // The named value must exist, because the lookup's result is passed straight to
    // SetValueNumber.
    CQelBufferObject& b = *o->bufferObject;
    b.SetValueNumber(Value(o, name), number, true);
    b.TransmitChanges();
    b.UpdateViews();
    b.FlushChanges();
  }
  // Hands over the events logged so far and starts an empty log.
  std::vector<std::string> TakeEvents() {
    std::vector<std::string> taken;
    taken.swap(m_events);
    return taken;
  }

  GT::CTextOutString m_monitor;
  CFakePlatform m_platform;
  CProbeFactory m_factory;
  CMemoryProfile m_profile;
  std::vector<std::string> m_events;
  std::vector<CQelSystemObject*> m_objects;

 private:
  std::string m_scriptFolder;
};
