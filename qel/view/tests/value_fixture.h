#pragma once
// Shared set-up of the value control tests: font writers that name their face in the drawing
// log, a recorder of the edits that reach the buffer object, of the functors run and of the
// edit boxes and menus opened, and a fixture that builds one panel "main" of given controls
// over a small set of values, bitmaps, text writers and tables.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "qel/model/buffer_handler.h"
#include "qel/view/functor_invoker.h"
#include "qel/view/value_popup.h"
#include "toolkit/string_ops.h"
#include "view_fixture.h"

// Draws as "<face>: <text> in <rect>", so that a test sees which writer drew.
class CNamedFontPlatform : public CFakePlatform {
 public:
  class CNamedWriter : public IQelFontWriter {
   public:
    bool Create(const QelFontSettings& settings) override {
      m_face = settings.face;
      return true;
    }
    void DrawText(UL::ADrawInfo& draw, const GT::CRect& rect, const std::string& text) override {
      static_cast<CRecordingDraw&>(draw).m_log.push_back(m_face + ": " + text + " in " +
                                                         Describe(rect));
    }

   private:
    std::string m_face;
  };
  std::unique_ptr<IQelFontWriter> MakeFontWriter() override {
    return std::make_unique<CNamedWriter>();
  }
};

// Every completed edit as "<value>=<number or text>", with " final" for a final one.
class CRecordingEdits : public IQelBufferHandler {
 public:
  bool OnAfterSet(const std::vector<CQelBuffer*>& values, bool final) override {
    for (CQelBuffer* buffer : values) {
      const auto* value = dynamic_cast<CQelValue*>(buffer);
      if (!value) continue;
      const std::string shown = value->GetKindClass() == QelValueKind::ClassString
                                    ? "\"" + value->GetText() + "\""
                                    : std::to_string(value->GetNumber());
      m_log.push_back(value->GetName() + "=" + shown + (final ? " final" : ""));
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

// "name(arguments) delay" for every functor call; answers "done".
class CRecordingFunctors : public IQelFunctorInvoker {
 public:
  std::string Invoke(const std::string& name, const std::string& arguments, int32_t delay,
                     CQelSystemObject*) override {
    m_calls.push_back(name + "(" + arguments + ") " + std::to_string(delay));
    return "done";
  }
  std::vector<std::string> m_calls;
};

// Answers edit boxes and menus from queues and records what was shown.
class CFakePopups : public IQelValuePopups {
 public:
  struct Edit {
    GT::CRect rect;
    std::string start;
    bool hasFont = false;
    QelFontSettings font;
    bool inputMethodAllowed = true;
    bool hidden = false;
  };
  struct Menu {
    std::string outline;  // UL::CMenuItemList::Describe
    int32_t marked = -1;
    GT::CPoint point;
  };
  // An empty answer queue cancels.
  std::deque<std::pair<bool, std::string>> m_editAnswers;
  std::deque<int32_t> m_menuAnswers;
  std::vector<Edit> m_edits;
  std::vector<Menu> m_menus;

  bool EditText(const GT::CRect& rect, const std::string& start, std::string& result,
                const QelFontSettings* font, bool inputMethodAllowed, bool hidden) override {
    m_edits.push_back({rect, start, font != nullptr, font ? *font : QelFontSettings{},
                       inputMethodAllowed, hidden});
    if (m_editAnswers.empty()) return false;
    const auto answer = m_editAnswers.front();
    m_editAnswers.pop_front();
    if (answer.first) result = answer.second;
    return answer.first;
  }
  int32_t TrackMenu(const UL::CMenuItemList& list, int32_t marked,
                    const GT::CPoint& point) override {
    GT::CTextOutString outline;
    list.Describe(outline);
    m_menus.push_back({outline, marked, point});
    if (m_menuAnswers.empty()) return -1;
    const int32_t answer = m_menuAnswers.front();
    m_menuAnswers.pop_front();
    return answer;
  }
};

// Values of one struct "vm.vs": sel (0..3), en (0..1, default 1), wide (0..199), name (an
// 8-character text), a and b (int4x4, two characters each), tab (a number table of four), zoom
// (1..400, default 100);
// bitmaps b1 .. b5 of that many states; text writers w0, w1, w2 (their faces are their names);
// string tables modes (4 entries), four (Zero .. Three), pics (2 entries) and ten (10 entries).
class ValueControlTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // A test may tear down and set up again to build another panel: start afresh.
    m_popups = CFakePopups();
    m_functors.m_calls.clear();
    m_edits.m_log.clear();
    QelSetViewPlatform(&m_fonts);
    QelSetFunctorInvoker(&m_functors);
    QelSetValuePopups(&m_popups);
  }
  void TearDown() override {
    QelSetValuePopups(nullptr);
    QelSetFunctorInvoker(nullptr);
    ViewTest::TearDown();
  }

  static std::string Resources() {
    return R"(
      <numberTable><name>tabNumbers</name><table>10,20,40,80</table></numberTable>
      <structType><type>settings</type><name>vs</name>
        <value><type>int1x7</type><name>sel</name><range>0,3</range><default>0</default></value>
        <value><type>int1x7</type><name>en</name><range>0,1</range><default>1</default></value>
        <value><type>int2x7</type><name>wide</name><range>0,199</range><default>0</default></value>
        <value><type>stringNx7</type><name>name</name><range>32,127</range><size>08</size><default>Init</default></value>
        <value><type>int4x4</type><name>a</name><range>0,65535</range><default>0</default></value>
        <value><type>int4x4</type><name>b</name><range>0,65535</range><default>0</default></value>
        <value><type>int1x7</type><name>tab</name><numberTableRef>tabNumbers</numberTableRef><default>10</default></value>
        <value><type>int2x7</type><name>zoom</name><range>1,400</range><default>100</default></value>
      </structType>
      <structType><type>machine</type><name>vm</name><address>00</address>
        <struct><type>settings</type></struct>
      </structType>
      <struct><type>machine</type></struct>
      <bitmap><name>b1</name></bitmap>
      <bitmap><name>b2</name><stateCount>2</stateCount></bitmap>
      <bitmap><name>b3</name><stateCount>3</stateCount></bitmap>
      <bitmap><name>b4</name><stateCount>4</stateCount></bitmap>
      <bitmap><name>b5</name><stateCount>5</stateCount></bitmap>
      <textWriter><name>w0</name><fontFaceName>w0</fontFaceName><fontHeight>12</fontHeight></textWriter>
      <textWriter><name>w1</name><fontFaceName>w1</fontFaceName></textWriter>
      <textWriter><name>w2</name><fontFaceName>w2</fontFaceName></textWriter>
      <stringTable><name>modes</name><table>Poly,Mono,Unison,Duo</table></stringTable>
      <stringTable><name>four</name><table>Zero,One,Two,Three</table></stringTable>
      <stringTable><name>pics</name><table>Low,High</table></stringTable>
      <stringTable><name>ten</name><table>0,1,2,3,4,5,6,7,8,9</table></stringTable>
    )";
  }

  // Loads the resources and a root panel "main" (200 x 100, with the further tags) holding the
  // controls, opens an instance and the panel; null (with the monitor's lines kept) when
  // something fails.
  CQelRootPanel* Build(const std::string& controls, const std::string& moreResources = "",
                       const std::string& panelTags = "") {
    const std::string script = "<script>" + Resources() + moreResources +
                               "<panelType><type>t</type><name>main</name><size>200,100</size>" +
                               panelTags + controls +
                               "</panelType><panel><type>t</type></panel></script>";
    if (!Load(script)) return nullptr;
    m_object = Open();
    if (!m_object) return nullptr;
    m_object->bufferObject->m_handlers.AddHandler(&m_edits);
    CQelRootPanel* main = Views(m_object).FindRootPanel("main");
    main->RequestOpen();
    m_edits.Take();
    return main;
  }
  template <typename T>
  T* Find(CQelRootPanel* main, const std::string& name) {
    return dynamic_cast<T*>(main->FindControl("main." + name));
  }
  // The first line that the build wrote.
  std::string FirstLine() {
    const std::string text = TakeMonitor();
    return text.substr(0, text.find('\n'));
  }
  CQelValue* Value(const std::string& name) { return ViewTest::Value(m_object, "vm.vs." + name); }
  void SetNumber(const std::string& name, int32_t number) {
    Set(m_object, "vm.vs." + name, number);
  }

  static UL::CMouseEvent Mouse(int32_t kind, int32_t x, int32_t y) {
    UL::CMouseEvent e;
    e.kind = kind;
    e.point = GT::CPoint(x, y);
    return e;
  }

  CNamedFontPlatform m_fonts;
  CRecordingEdits m_edits;
  CRecordingFunctors m_functors;
  CFakePopups m_popups;
  CQelSystemObject* m_object = nullptr;
};
