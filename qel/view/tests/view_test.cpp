/*
 * Tests how panel and control definitions become views and how failures are reported. A malformed
 * or out-of-range definition makes Open return null and writes a chain of monitor lines from the
 * innermost cause outward. Script wraps each test's types and panels in shared values: a settings
 * struct whose sel defaults to 0 and whose one defaults to 1, a machine struct, and a bitmap named
 * back. OnePanel makes a type t with one root panel of it. Further tests cover attribute reading
 * on a lone probe, error lines with kind and path, repaint forwarding, the control factory lookup,
 * and the wheel setting kept in the profile.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "view_fixture.h"

namespace {

// Values the scripts below refer to.
const char kValues[] = R"(
  <structType><type>settings</type><name>vs</name>
    <value><type>int1x7</type><name>sel</name><range>0,3</range><default>0</default></value>
    <value><type>int1x7</type><name>one</name><range>0,3</range><default>1</default></value>
  </structType>
  <structType><type>machine</type><name>vm</name><address>00</address>
    <struct><type>settings</type></struct>
  </structType>
  <struct><type>machine</type></struct>
  <bitmap><name>back</name></bitmap>
)";

// Every script carries kValues ahead of the types and panels under test.
std::string Script(const std::string& types, const std::string& panels) {
  return std::string("<script>") + kValues + types + panels + "</script>";
}

// A type "t" with the given body and one panel of it.
std::string OnePanel(const std::string& body) {
  return Script("<panelType><type>t</type>" + body + "</panelType>",
                "<panel><type>t</type></panel>");
}

// Each case's chain is compared in full, with the view manager line appended.
TEST_F(ViewTest, MalformedPanelDefinitionsFailTheBuildWithTheirMessage) {
  const std::string probe = "<control><type>probe</type><name>x</name></control>";
  struct Case {
    const char* what;
    std::string script;
    const char* lines;
  };
  // Errors found while reading element definitions add "Unable to convert panel from element
  // definitions". Those found while creating the root panel end with "Unable to create root panel
  // m." instead: value binding, open condition, size index and zoom. In "root size before the
  // name", the empty name field shows the root's size is checked before its name is taken,
  // although the name tag comes first. "zoom of 0" reads sel, whose default is 0. "size index past
  // the sizes" uses index 2 with only two sizes, which are indices 0 and 1.
  const Case cases[] = {
      {"unknown type", Script("", "<panel><type>nope</type></panel>"),
       "Unable to find panel definition nope.\n"
       "Unable to convert root panel definition nope to root panel.\n"},
      {"leftover panel tags", OnePanel("<name>m</name><size>1,1</size><foo>1</foo><bar>2</bar>"),
       "Panel m unknown tags. : foo, bar, \n"
       "Unable to convert root panel definition t to root panel.\n"},
      {"kind is case-sensitive",
       OnePanel("<name>m</name><size>1,1</size><control><type>Probe</type></control>"),
       "Unable to create child control Probe.\n"
       "Unable to convert root panel definition t to root panel.\n"},
      {"leftover control tags",
       OnePanel("<name>m</name><size>1,1</size><control><type>probe</type><name>x</name><foo>1</"
                "foo></control>"),
       "Control x unknown tags. : foo, \n"
       "Unable to convert root panel definition t to root panel.\n"},
      {"unknown child panel type",
       OnePanel("<name>m</name><size>1,1</size><panel><type>u</type></panel>"),
       "Unable to find child panel type definition u.\n"
       "Unable to convert root panel definition t to root panel.\n"},
      {"macro without value",
       OnePanel(
           "<name>m</name><size>1,1</size><control><type>probe</type><name>$who</name></control>"),
       "Unable to resolve macros t.\n"
       "Unable to convert root panel definition t to root panel.\n"},
      {"missing bitmap", OnePanel("<name>m</name><size>1,1</size><bitmapRef>nope</bitmapRef>"),
       "Unable to find bitmap. : root panel : m : nope\n"
       "Unable to convert panel from element definitions t.\n"
       "Unable to convert root panel definition t to root panel.\n"},
      {"root size before the name", OnePanel("<name>m</name><size>12x40</size>"),
       "size is invalid. : root panel :  : 12x40\n"
       "Unable to convert panel from element definitions t.\n"
       "Unable to convert root panel definition t to root panel.\n"},
      {"bad back colour", OnePanel("<name>m</name><size>1,1</size><backColor>red</backColor>"),
       "backColor is invalid. : root panel : m : red\n"
       "Unable to convert panel from element definitions t.\n"
       "Unable to convert root panel definition t to root panel.\n"},
      {"unbound value",
       OnePanel("<name>m</name><size>1,1</size><control><type>probe</type><name>x</"
                "name><valueRef>vm.vs.nothing</valueRef></control>"),
       "Unable to convert value reference name vm.vs.nothing to value.\n"
       "Unable to associate view. : probe : x\n"
       "Unable to create control. : probe : x\n"
       "Unable to create child control. : root panel : m : x\n"
       "Unable to create root panel m.\n"},
      {"bad open condition",
       OnePanel("<name>m</name><size>1,1</size><openCondition>vm.vs.sel,+</openCondition>"),
       "Unable to interpret open condition. : root panel : m : vm.vs.sel,+\n"
       "Unable to create root panel. : root panel : m\n"
       "Unable to create root panel m.\n"},
      // Contents that would index past the sizes or divide by zero later.
      {"no size", OnePanel("<name>m</name>"),
       "Root panel has no size. : root panel : m\n"
       "Unable to convert panel from element definitions t.\n"
       "Unable to convert root panel definition t to root panel.\n"},
      {"size index past the sizes",
       OnePanel("<name>m</name><size>1,1</size><size>2,2</size><sizeIndex>2</sizeIndex>"),
       "Size index is out of range. : root panel : m : 2\n"
       "Unable to create root panel m.\n"},
      {"zoom of 0",
       OnePanel("<name>m</name><size>1,1</size><zoomValueRef>vm.vs.sel</zoomValueRef>"),
       "Zoom must be greater than 0. : root panel : m : vm.vs.sel\n"
       "Unable to create root panel m.\n"},
      {"condition names no value to close",
       OnePanel("<name>m</name><size>1,1</size><openCondition>1,0,-</openCondition>"),
       "Open condition names no value to close. : root panel : m : 1,0,-\n"
       "Unable to create root panel. : root panel : m\n"
       "Unable to create root panel m.\n"},
      {"node panel size",
       Script("<panelType><type>c</type><name>osc</name><size>12x40</size></panelType>"
              "<panelType><type>t</type><name>m</name><size>1,1</size><panel><type>c</type></"
              "panel></panelType>",
              "<panel><type>t</type></panel>"),
       "size is invalid. : node panel : osc : 12x40\n"
       "Unable to convert panel from element definitions c.\n"
       "Unable to convert child panel definition c to child panel.\n"
       "Unable to convert root panel definition t to root panel.\n"},
  };
  // Each case must fail to open and write exactly its chain. The definitions are then cleared so
  // the next case loads alone.
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(c.script)) << c.what << "\n" << TakeMonitor();
    EXPECT_EQ(Open(), nullptr) << c.what;
    EXPECT_EQ(TakeMonitor(), std::string(c.lines) + "Unable to create view manager.\n") << c.what;
    // The definitions are forgotten: a later instance has no panels.
    EXPECT_TRUE(CQelViewManager::GetInstance().panels.empty()) << c.what;
    CQelSystem::GetInstance().ClearDefinitions();
  }
}

// Geometry near the 32-bit limits would overflow the sums of its edges (a view's right edge, its
// place in its parent, a slider's middle, a bar's width): the build stops at it with the usual
// line instead. The limits themselves still build.
TEST_F(ViewTest, GeometryBeyondTheCoordinateRangeFailsTheBuild) {
  // Places the body inside a 100,100 root named m.
  auto panel = [](const std::string& body) {
    return OnePanel("<name>m</name><size>100,100</size>" + body);
  };
  // Traced sums: 2000000000 + 500000000 goes past 2147483647 for the bar's right edge and for the
  // moved child. 16000000 + 16000000 = 32000000 passes each position's own check but fails the
  // rectangle check. A probe at 16777216 with width 1 ends at 16777217 and also fails the
  // rectangle check.
  const struct {
    const char* what;
    std::string script;
    const char* line;
  } cases[] = {
      {"right edge past the limit",
       panel("<control><type>barGraph</type><name>b</name><position>2000000000,0</position>"
             "<size>500000000,10</size><bitmapRef>back</bitmapRef></control>"),
       "position is invalid. : barGraph : b : 2000000000,0\n"},
      {"size past the limit",
       panel("<control><type>probe</type><name>x</name><size>10,-2147483648</size></control>"),
       "size is invalid. : probe : x : 10,-2147483648\n"},
      {"slider's middle past the limit",
       panel("<control><type>slider</type><name>s</name><position>0,1500000000</position>"
             "<size>10,600000000</size><direction>1</direction><bitmapRef>back</bitmapRef>"
             "<valueRef>vm.vs.sel</valueRef></control>"),
       "position is invalid. : slider : s : 0,1500000000\n"},
      {"child moved past the limit",
       Script("<panelType><type>c</type><name>n</name><position>2000000000,0</position>"
              "<size>10,10</size><control><type>probe</type><name>x</name><position>500000000,0"
              "</position><size>1,1</size></control></panelType>",
              "<panelType><type>t</type><name>m</name><size>1,1</size><panel><type>c</type>"
              "</panel></panelType><panel><type>t</type></panel>"),
       "position is invalid. : node panel : n : 2000000000,0\n"},
      {"child moved past the limit by positions within it",
       Script("<panelType><type>c</type><name>n</name><position>16000000,0</position>"
              "<size>10,10</size><control><type>probe</type><name>x</name><position>16000000,0"
              "</position><size>1,1</size></control></panelType>",
              "<panelType><type>t</type><name>m</name><size>1,1</size><panel><type>c</type>"
              "</panel></panelType><panel><type>t</type></panel>"),
       "Rectangle is out of range. : probe : x\n"},
      {"right edge of a view within the limits past them",
       panel("<control><type>probe</type><name>x</name><position>16777216,0</position>"
             "<size>1,1</size></control>"),
       "Rectangle is out of range. : probe : x\n"},
      {"root size past the limit", OnePanel("<name>m</name><size>2147483647,1</size>"),
       "size is invalid. : root panel :  : 2147483647,1\n"},
      {"label's area past the limit",
       panel("<control><type>label</type><name>l</name><bitmapRef>back</bitmapRef>"
             "<visiblePosition>2000000000,0</visiblePosition><visibleSize>500000000,1"
             "</visibleSize></control>"),
       "visiblePosition is invalid. : label : l : 2000000000,0\n"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Load(c.script)) << c.what << "\n" << TakeMonitor();
    EXPECT_EQ(Open(), nullptr) << c.what;
    const std::string lines = TakeMonitor();
    // Only the first line is compared, because it names where the build stopped.
    EXPECT_EQ(lines.substr(0, lines.find('\n') + 1), c.line) << c.what << "\n" << lines;
    CQelSystem::GetInstance().ClearDefinitions();
  }

  // At the edge values the probe builds: x runs from -16777216 over a width of 16777216 to 0, and
  // y runs from 16777215 over a height of 1 to 16777216.
  ASSERT_TRUE(
      Load(panel("<control><type>probe</type><name>x</name><position>-16777216,16777215</position>"
                 "<size>16777216,1</size></control>")));
  CQelSystemObject* o = Open();
  ASSERT_NE(o, nullptr) << TakeMonitor();
  EXPECT_EQ(Views(o).FindControl("m.x")->GetRect(), GT::CRect(-16777216, 16777215, 0, 16777216));
}

// A picture's state size becomes the size of the controls drawn with it: a file whose header
// claims a width or height beyond the coordinate range is refused where every opener of a
// bitmap meets it, and the control that opened it fails the build. A picture at the limit builds.
TEST_F(ViewTest, PicturesBeyondTheCoordinateRangeFailTheBuild) {
  // The knob gives no size, so its rectangle takes the picture's state size.
  const std::string knob =
      "<control><type>knob</type><name>k</name><position>30,0</position>"
      "<bitmapRef>back</bitmapRef><valueRef>vm.vs.sel</valueRef></control>";
  const struct {
    const char* what;
    GT::CSize picture;
    std::string control;
    const char* lines;
  } cases[] = {
      {"knob two pixels short of 2^31 wide",
       {2147483646, 40},
       knob,
       "Bitmap size is out of range. : back : 2147483646,40\n"
       "Unable to create bitmap. : knob : m.k\n"},
      {"knob just past the limit in height",
       {40, 16777217},
       knob,
       "Bitmap size is out of range. : back : 40,16777217\n"
       "Unable to create bitmap. : knob : m.k\n"},
      {"slider",
       {2000000000, 10},
       "<control><type>slider</type><name>s</name><size>10,50</size><bitmapRef>back</bitmapRef>"
       "<valueRef>vm.vs.sel</valueRef></control>",
       "Bitmap size is out of range. : back : 2000000000,10\n"
       "Unable to create bitmap. : slider : m.s\n"},
      {"bar graph",
       {10, 2000000000},
       "<control><type>barGraph</type><name>b</name><size>10,10</size><bitmapRef>back</bitmapRef>"
       "<valueRef>vm.vs.one</valueRef><valueRef>vm.vs.sel</valueRef></control>",
       "Bitmap size is out of range. : back : 10,2000000000\n"
       "Unable to create bitmap. : barGraph : m.b\n"},
  };
  for (const auto& c : cases) {
    // Sets the state size the fixture's platform reports for every bitmap opened in this case.
    m_platform.m_stateSize = c.picture;
    ASSERT_TRUE(Load(OnePanel("<name>m</name><size>100,100</size>" + c.control))) << c.what << "\n"
                                                                                  << TakeMonitor();
    EXPECT_EQ(Open(), nullptr) << c.what;
    const std::string lines = TakeMonitor();
    // Compares only the leading lines the case names; outer lines may follow.
    EXPECT_EQ(lines.substr(0, std::strlen(c.lines)), c.lines) << c.what << "\n" << lines;
    CQelSystem::GetInstance().ClearDefinitions();
  }

  // A 16777216 square picture still builds, and the knob at x 30 ends at 30 + 16777216 = 16777246.
  m_platform.m_stateSize = GT::CSize(16777216, 16777216);
  ASSERT_TRUE(Load(OnePanel("<name>m</name><size>100,100</size>" + knob)));
  CQelSystemObject* o = Open();
  ASSERT_NE(o, nullptr) << TakeMonitor();
  EXPECT_EQ(Views(o).FindControl("m.k")->GetRect(), GT::CRect(30, 0, 16777246, 16777216));
}

// Panel a's condition reads one, which defaults to 1. Panel b has a constant condition of 0 and
// gives its own close value, sel. Panel c's size index reads one, so it takes its second size,
// 5,5. Its zoom reads one, which is greater than 0.
TEST_F(ViewTest, SoundContentsThatLookLikeTheMendedCasesStillBuild) {
  // A closing condition that reads a value, and one with its own close value.
  ASSERT_TRUE(Load(Script(
      "<panelType><type>a</type><name>a</name><size>1,1</size><openCondition>vm.vs.one</"
      "openCondition></panelType>"
      "<panelType><type>b</type><name>b</name><size>1,1</size><openCondition>0</openCondition>"
      "<closeValueRef>vm.vs.sel</closeValueRef></panelType>"
      "<panelType><type>c</type><name>c</name><size>1,1</size><size>5,5</"
      "size><sizeIndex>vm.vs.one</sizeIndex>"
      "<zoomValueRef>vm.vs.one</zoomValueRef></panelType>",
      "<panel><type>a</type></panel><panel><type>b</type></panel><panel><type>c</type></panel>")));
  CQelSystemObject* o = Open();
  ASSERT_NE(o, nullptr) << TakeMonitor();
  EXPECT_EQ(Views(o).FindRootPanel("c")->GetRect(), GT::CRect(0, 0, 5, 5));
  // No panel here is named main, so the lookup finds nothing.
  EXPECT_EQ(Views(o).FindRootPanel("main"), nullptr);
}

TEST_F(ViewTest, ViewAttributesAndTheirErrors) {
  struct Case {
    QelTagTextList pairs;
    bool ok;
    GT::CRect rect;
    QelTagTextList left;
    const char* line;
  };
  // A repeated size tag takes the later value, and unread tags stay in the list in order. "Size"
  // is not "size", so it stays and the rect stays empty. A position error met before the name tag
  // reports an empty name, and the later name is never read. A name read first appears in the size
  // error.
  const Case cases[] = {
      {{{"position", "10,20"}, {"size", "30,40"}}, true, GT::CRect(10, 20, 40, 60), {}, ""},
      {{{"size", "100,50"}, {"x", "1"}, {"size", "200,80"}},
       true,
       GT::CRect(0, 0, 200, 80),
       {{"x", "1"}},
       ""},
      // Tags compare exactly; the name is read only once reached.
      {{{"Size", "1,1"}, {"name", "a&amp;b"}}, true, GT::CRect(), {{"Size", "1,1"}}, ""},
      {{{"position", "1;2"}, {"name", "late"}},
       false,
       GT::CRect(),
       {},
       "position is invalid. : probe :  : 1;2\n"},
      {{{"name", "cutoff"}, {"size", "12x40"}},
       false,
       GT::CRect(),
       {},
       "size is invalid. : probe : cutoff : 12x40\n"},
  };
  for (const Case& c : cases) {
    // Uses a fresh probe for each case, so no earlier rect or name carries over.
    CProbeControl control;
    QelTagTextList pairs = c.pairs;
    EXPECT_EQ(control.ReadAttributes(pairs), c.ok);
    EXPECT_EQ(TakeMonitor(), c.line);
    // After a failure, the rect and the remaining pairs are not checked.
    if (!c.ok) continue;
    EXPECT_EQ(control.GetRect(), c.rect);
    EXPECT_EQ(pairs, c.left);
  }
  CProbeControl named;
  // The name and value references are entity-decoded: &amp; becomes &, and &lt; and &gt; become <
  // and >.
  QelTagTextList pairs = {{"name", "a&amp;b"}, {"valueRef", "x.y"}, {"valueRef", "p&lt;1&gt;"}};
  ASSERT_TRUE(named.ReadAttributes(pairs));
  EXPECT_EQ(named.GetName(), "a&b");
  ASSERT_EQ(named.GetValueReferences().size(), 2u);
  // Index -1 returns the first reference here.
  EXPECT_EQ(named.GetValueReference(-1).name, "x.y");
  EXPECT_EQ(named.GetValueReference(1).name, "p<1>");
}

TEST_F(ViewTest, ControlsReportWithKindAndPathAndRepaintThroughTheirPanels) {
  ASSERT_TRUE(Load(Script(
      "<panelType><type>osc</type><name>osc</name><position>100,50</position><size>200,100</size>"
      "<control><type>probe</type><name>cutoff</name><position>10,20</position><size>30,40</size></"
      "control>"
      "</panelType>"
      "<panelType><type>t</type><name>main</name><size>400,300</size><panel><type>osc</type></"
      "panel></panelType>",
      "<panel><type>t</type></panel>")));
  CQelSystemObject* o = Open();
  ASSERT_NE(o, nullptr) << TakeMonitor();
  // The cast reaches the test root panel's record of invalidated rectangles.
  auto& root = static_cast<CTestRootPanel&>(*Views(o).FindRootPanel("main"));
  CQelControl* cutoff = root.FindControl("main.osc.cutoff");
  ASSERT_NE(cutoff, nullptr);
  // Child panel offset 100,50 plus control offset 10,20 gives 110,70, and the 30,40 size ends it
  // at 140,110. GetRectInParent keeps the 10,20 offset.
  EXPECT_EQ(cutoff->GetRect(), GT::CRect(110, 70, 140, 110));
  EXPECT_EQ(cutoff->GetRectInParent(), GT::CRect(10, 20, 40, 60));
  EXPECT_EQ(cutoff->GetRoot(), &root);
  // The line is message : kind : dotted path, plus the value when one is given.
  cutoff->ReportError("Referred value must be integer.");
  cutoff->ReportError("rotate is invalid.", "maybe");
  EXPECT_EQ(TakeMonitor(),
            "Referred value must be integer. : probe : main.osc.cutoff\n"
            "rotate is invalid. : probe : main.osc.cutoff : maybe\n");
  root.m_invalidated.clear();
  // An empty rectangle repaints the whole control. A given one is passed in the same coordinates
  // as GetRect.
  cutoff->Invalidate(GT::CRect());
  cutoff->Invalidate(GT::CRect(115, 75, 120, 80));
  EXPECT_EQ(root.m_invalidated,
            (std::vector<GT::CRect>{GT::CRect(110, 70, 140, 110), GT::CRect(115, 75, 120, 80)}));

  GT::CTextOutString dump;
  // Each nesting level indents four spaces. Panels list their openCondition and controls do not.
  root.DumpGeometry(dump);
  EXPECT_EQ(static_cast<const std::string&>(dump),
            "main, position=0 0, size=400 300, openCondition=0, \n"
            "    main.osc, position=100 50, size=200 100, openCondition=1, \n"
            "        main.osc.cutoff, position=110 70, size=30 40\n");
}

TEST_F(ViewTest, ControlFactoryLookupIsExactAndTheInstalledOneWins) {
  EXPECT_EQ(&CQelControlFactory::GetInstance(), &m_factory);
  // Lookup is exact: case and a trailing space matter, and the fixture's factory makes only
  // "probe".
  for (const char* kind : {"probe", "Probe", "probe ", "Slider", ""}) {
    const bool made = m_factory.CreateControl(kind) != nullptr;
    EXPECT_EQ(made, std::string(kind) == "probe") << kind;
  }
  EXPECT_EQ(m_factory.CreateControl("probe")->GetKindName(), "probe");
  // Without an installed factory a different one is used, and it makes no probe. m_factory is
  // reinstalled afterwards for the rest of the fixture.
  CQelControlFactory::SetInstance(nullptr);
  EXPECT_NE(&CQelControlFactory::GetInstance(), &m_factory);
  EXPECT_EQ(CQelControlFactory::GetInstance().CreateControl("probe"), nullptr);
  CQelControlFactory::SetInstance(&m_factory);
}

TEST_F(ViewTest, WheelDirectionIsKeptInTheProfile) {
  // The wheel flag is static state shared by all views, so it is restored at the end.
  const bool flag = CQelView::GetInvertWheel();
  struct Case {
    const char* stored;  // null: absent
    bool invert;
    const char* written;
  };
  const Case cases[] = {
      {nullptr, false, "0"}, {"2", true, "1"}, {"0", false, "0"}, {"1", true, "1"}};
  for (const Case& c : cases) {
    CMemoryProfile settings;
    if (c.stored) settings.values["View/InvertWheel"] = c.stored;
    CQelView::LoadInvertWheel(settings);
    EXPECT_EQ(CQelView::GetInvertWheel(), c.invert) << c.stored;
    CQelView::SaveInvertWheel(settings);
    EXPECT_EQ(settings.values["View/InvertWheel"], c.written) << c.stored;
  }
  CQelView::SetInvertWheel(flag);
}

}  // namespace
