/*
 * Tests the singleton resource manager that builds bitmaps, text writers, string tables and number
 * tables from script elements. Each test loads a script, then checks counts, lookups by exact
 * name, font settings and their defaults, and the monitor's messages. The fixture's fake platform
 * records picture loads, releases and fonts, so the tests can also check bitmap open counting,
 * state geometry from offset tables, corner drawing and bitmap fonts. Any malformed element fails
 * the whole build and leaves neither resources nor definitions behind. The last test runs the same
 * steps on the window library platform.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "qel/view/bitmap.h"
#include "qel/view/text_writer.h"
#include "view_fixture.h"

namespace {

class ResourceTest : public ViewTest {
 protected:
  // The singleton keeps what each successful Load builds, so later calls in a test see earlier
  // resources.
  CQelResourceManager& m_resources = CQelResourceManager::GetInstance();

  bool Resources(const std::string& elements) { return Load("<script>" + elements + "</script>"); }
  // Counts built resources of all four kinds; after a failed build it must be 0.
  size_t ResourceCount() const {
    return m_resources.bitmaps.GetCount() + m_resources.textWriters.GetCount() +
           m_resources.stringTables.GetCount() + m_resources.numberTables.GetCount();
  }
  // Counts definitions parsed but not yet turned into resources; after any build they must all be
  // consumed.
  size_t DefinitionCount() const {
    return m_resources.bitmapDefinitions.size() + m_resources.textWriterDefinitions.size() +
           m_resources.stringTableDefinitions.size() + m_resources.numberTableDefinitions.size();
  }
};

TEST_F(ResourceTest, EveryKindBuildsAndIsFoundByExactName) {
  ASSERT_TRUE(LoadFile("panels.xml")) << TakeMonitor();
  EXPECT_EQ(TakeMonitor(), "");
  EXPECT_EQ(m_resources.bitmaps.GetCount(), 3u);
  EXPECT_EQ(m_resources.textWriters.GetCount(), 3u);
  EXPECT_EQ(m_resources.stringTables.GetCount(), 1u);
  EXPECT_EQ(m_resources.numberTables.GetCount(), 1u);
  EXPECT_EQ(DefinitionCount(), 0u);
  // Lookups match names exactly, including case.
  EXPECT_EQ(m_resources.bitmaps.Find("Knob"), nullptr);
  EXPECT_EQ(m_resources.textWriters.Find("knob"), nullptr);

  const CQelStringTable* modes = m_resources.stringTables.Find("modes");
  ASSERT_NE(modes, nullptr);
  // IndexOf returns the position of a text in the table.
  EXPECT_EQ(modes->IndexOf("Mono"), 1);
  EXPECT_EQ(modes->IndexOf("Duo"), 3);

  // Defaults, then every setting and its spellings.
  const QelFontSettings plain = m_resources.textWriters.Find("plain")->GetSettings();
  EXPECT_EQ(plain.face, "");
  EXPECT_EQ(plain.height, 10);
  EXPECT_EQ(plain.color, GT::CColor(0, 0, 0, 255));
  // Alpha 0 makes the default background transparent.
  EXPECT_EQ(plain.backColor.a, 0);
  EXPECT_EQ(plain.alignH, 0);
  EXPECT_EQ(plain.alignV, 1);
  EXPECT_TRUE(plain.truncate);
  EXPECT_FALSE(plain.vertical);
  const QelFontSettings title = m_resources.textWriters.Find("title")->GetSettings();
  EXPECT_EQ(title.face, "Arial");
  EXPECT_EQ(title.height, 14);
  EXPECT_EQ(title.color, GT::CColor(255, 255, 0, 255));
  EXPECT_EQ(title.backColor, GT::CColor(0, 0, 64, 128));
  EXPECT_TRUE(title.vertical);
  EXPECT_EQ(title.alignH, 1);
  EXPECT_EQ(title.alignV, 2);
  EXPECT_FALSE(title.truncate);
  // The bitmap font was opened once, by its text writer; the writer is made for it too.
  EXPECT_EQ(m_resources.bitmaps.Find("font")->GetOpenCount(), 1);
  EXPECT_EQ(m_platform.m_fonts.size(), 3u);
}

TEST_F(ResourceTest, MalformedResourcesFailTheWholeBuild) {
  struct Case {
    std::string elements;
    const char* lines;
  };
  const Case cases[] = {
      {"<bitmap><name>a</name></bitmap><bitmap><name>a</name><stateCount>2</stateCount></bitmap>",
       "Bitmap a is duplicated.\n"},
      {"<bitmap><name>a</name><colour>1</colour></bitmap>", "Bitmap a unknown tags. : colour, \n"},
      {"<bitmap><name>a</name><stateCount>0</stateCount></bitmap>",
       "Bitmap state count must be greater than 0. : a : 0\n"
       "Unable to convert bitmap definition  to bitmap.\n"},
      {"<bitmap><type>b</type><name>a</name><stateCount>-3</stateCount></bitmap>",
       "Bitmap state count must be greater than 0. : a : -3\n"
       "Unable to convert bitmap definition b to bitmap.\n"},
      {"<bitmap><name>a</name><stateCount>many</stateCount></bitmap>",
       "Bitmap state count is invalid. : a : many\nUnable to convert bitmap definition  to "
       "bitmap.\n"},
      {"<bitmap><name>a</name><direction>2</direction></bitmap>",
       "Bitmap direction must be 0 (vertical) or 1 (horizontal). : a : 2\n"
       "Unable to convert bitmap definition  to bitmap.\n"},
      {"<bitmap><name>a</name><mask>-1</mask></bitmap>",
       "Bitmap mask must be 0 (do not use) or 1 (use). : a : -1\n"
       "Unable to convert bitmap definition  to bitmap.\n"},
      {"<bitmap><name>a</name><mask>yes</mask></bitmap>",
       "Bitmap maskColor is invalid. : a : yes\nUnable to convert bitmap definition  to bitmap.\n"},
      {"<bitmap><name>a</name><yOffsetNumberTableRef>t</yOffsetNumberTableRef></bitmap>",
       "Unable to find number table. : a : t\nUnable to convert bitmap definition  to bitmap.\n"},
      {"<textWriter><name>w</name><alignH>middle</alignH></textWriter>",
       "Text writer alignH is invalid. : w : middle\n"
       "Unable to convert element definitions  to text writer.\n"},
      {"<textWriter><name>w</name><textAlignmentVertical>centre</textAlignmentVertical></"
       "textWriter>",
       "Text writer alignV is invalid. : w : centre\n"
       "Unable to convert element definitions  to text writer.\n"},
      {"<textWriter><name>w</name><verticalFont>yes</verticalFont></textWriter>",
       "Text writer verticalFont is invalid. : w : yes\n"
       "Unable to convert element definitions  to text writer.\n"},
      {"<textWriter><name>w</name><verticalFont></verticalFont></textWriter>",
       "Text writer verticalFont is invalid. : w : \n"
       "Unable to convert element definitions  to text writer.\n"},
      {"<textWriter><name>w</name><fontHeight>big</fontHeight></textWriter>",
       "Text writer fontHeight is invalid. : w : big\n"
       "Unable to convert element definitions  to text writer.\n"},
      {"<textWriter><name>w</name><fontColor>1,2</fontColor></textWriter>",
       "Text writer fontColor is invalid. : w : 1,2\n"
       "Unable to convert element definitions  to text writer.\n"},
      {"<textWriter><name>w</name><truncate>x</truncate></textWriter>",
       "Text writer truncate is invalid. : w : x\n"
       "Unable to convert element definitions  to text writer.\n"},
      {"<textWriter><name>w</name><bitmapRef>none</bitmapRef></textWriter>",
       "Unable to find bitmap. : w : none\nUnable to convert element definitions  to text "
       "writer.\n"},
      {"<bitmap><name>gone</name></bitmap><textWriter><name>w</name><bitmapRef>gone</bitmapRef></"
       "textWriter>",
       "Unable to create bitmap. : w\nUnable to convert element definitions  to text writer.\n"},
      {"<textWriter><name>w</name><size>1</size></textWriter>",
       "Text Writer w unknown tags. : size, \n"},
      {"<textWriter><name>w</name></textWriter><textWriter><name>w</name></textWriter>",
       "Text writer w is duplicated.\n"},
      {"<stringTable><name>s</name><table>a</table></stringTable>"
       "<stringTable><name>s</name><table>b</table></stringTable>",
       "String table s is duplicated.\n"},
      {"<stringTable><name>s</name><table>a</table><x>1</x></stringTable>",
       "String Table s unknown tags. : x, \n"},
      {"<numberTable><name>n</name><table>1</table></numberTable>"
       "<numberTable><name>n</name><table>2</table></numberTable>",
       "Integer table n is duplicated.\n"},
      {"<numberTable><name>n</name><table>1</table><y>1</y><z>2</z></numberTable>",
       "Integer Table n unknown tags. : y, z, \n"},
  };
  // The "gone" bitmap has no file. Its definition builds, but the writer that opens it fails with
  // "Unable to create bitmap".
  m_platform.m_missing.insert("/scripts/gone.bmp");
  for (const Case& c : cases) {
    // Every kind before the failure is built first, and goes with the failure.
    const std::string elements =
        "<numberTable><name>first</name><table>1</table></numberTable>"
        "<bitmap><name>ok</name></bitmap>" +
        c.elements;
    EXPECT_FALSE(Resources(elements)) << c.elements;
    // Unknown tags are listed each followed by ", ". Conversion failures add a line naming the
    // definition's type, so "<type>b</type>" gives "bitmap definition b".
    EXPECT_EQ(TakeMonitor(), std::string(c.lines) + "Unable to create resource manager.\n")
        << c.elements;
    EXPECT_EQ(ResourceCount(), 0u) << c.elements;
    EXPECT_EQ(DefinitionCount(), 0u) << c.elements;
  }
}

TEST_F(ResourceTest, AnEmptyFaceIsReportedButBuilds) {
  // A face of only spaces is reported but does not stop the build.
  EXPECT_TRUE(Resources("<textWriter><name>w</name><fontFaceName>  </fontFaceName></textWriter>"));
  EXPECT_EQ(TakeMonitor(), "Text writer fontFaceName is invalid. : w :   \n");
  // Font creation now fails, so even a plain writer fails the build.
  m_platform.m_fontsWork = false;
  EXPECT_FALSE(Resources("<textWriter><name>v</name></textWriter>"));
  EXPECT_EQ(TakeMonitor(),
            "Unable to create font. : v\nUnable to convert element definitions  to text writer.\n"
            "Unable to create resource manager.\n");
}

TEST_F(ResourceTest, AScriptWithoutResourcesBuildsEmptySets) {
  EXPECT_TRUE(Resources(""));
  EXPECT_EQ(ResourceCount(), 0u);
  // The later "name" names the resource.
  EXPECT_TRUE(Resources("<bitmap><name>a</name><name>b</name></bitmap>"));
  EXPECT_NE(m_resources.bitmaps.Find("b"), nullptr);
  EXPECT_EQ(m_resources.bitmaps.Find("a"), nullptr);
}

TEST_F(ResourceTest, BitmapFilesOpenCountAndStateGeometry) {
  ASSERT_TRUE(
      Resources("<numberTable><name>xs</name><table>3,20,5,24</table></numberTable>"
                "<bitmap><name>knob</name><stateCount>2</stateCount>"
                "<xOffsetNumberTableRef>xs</xOffsetNumberTableRef></bitmap>"
                "<bitmap><name>knob.png</name></bitmap>"
                "<bitmap><name>old.set/knob</name></bitmap>"));
  // A name without a dot is placed under /scripts/ with ".bmp" added. A name with a dot anywhere,
  // even in a directory part, is used as is.
  EXPECT_EQ(m_resources.bitmaps.Find("knob")->GetFilePath(), "/scripts/knob.bmp");
  EXPECT_EQ(m_resources.bitmaps.Find("knob.png")->GetFilePath(), "/scripts/knob.png");
  EXPECT_EQ(m_resources.bitmaps.Find("old.set/knob")->GetFilePath(), "/scripts/old.set/knob");

  CQelBitmap& knob = *m_resources.bitmaps.Find("knob");
  // Opening twice and closing once keeps the picture; a close at 0 does nothing.
  EXPECT_TRUE(knob.Open());
  EXPECT_TRUE(knob.Open());
  EXPECT_EQ(m_platform.m_loads.size(), 1u);
  knob.Close();
  EXPECT_EQ(m_platform.m_releases, 0);
  knob.Close();
  // A Close at count 0 releases nothing more.
  knob.Close();
  EXPECT_EQ(m_platform.m_releases, 1);
  EXPECT_EQ(knob.GetOpenCount(), 0);
  // A failed load leaves the bitmap closed, and the next Open tries again.
  m_platform.m_missing.insert("/scripts/knob.bmp");
  // A failed load leaves the count at 0.
  EXPECT_FALSE(knob.Open());
  EXPECT_EQ(knob.GetOpenCount(), 0);
  m_platform.m_missing.clear();
  EXPECT_TRUE(knob.Open());

  CRecordingDraw draw;
  knob.DrawState(draw, GT::CPoint(100, 100), 0);
  knob.DrawState(draw, GT::CPoint(100, 100), 1);
  // The table "xs" holds an x offset and width for each state: state 0 has 3 and 20, state 1 has 5
  // and 24. So state 0 is drawn at 100 - 3 = 97 and state 1 at 100 - 5 = 95.
  EXPECT_EQ(draw.m_log, (std::vector<std::string>{"state 0 at 97,100", "state 1 at 95,100"}));
  EXPECT_EQ(knob.GetStateSize(0), GT::CSize(20, 10));
  EXPECT_EQ(knob.GetStateSize(1), GT::CSize(24, 10));
  // A state outside the table takes the whole fake picture, 8 x 10; the height is 10 in every
  // case.
  EXPECT_EQ(knob.GetStateSize(-1), GT::CSize(8, 10));
}

TEST_F(ResourceTest, DrawingByCornersShowsEachCornerOfTheState) {
  ASSERT_TRUE(Resources(
      "<bitmap><name>bar</name><stateCount>3</stateCount><direction>1</direction></bitmap>"));
  m_platform.m_stateSize = GT::CSize(40, 30);
  CRecordingDraw draw;
  // Each of the three horizontal states is 40 x 30, so state 1 starts at x 40. A 60 x 30 target is
  // filled by four 30 x 15 corners. The right corners come from x 40 + 40 - 30 = 50, and the
  // bottom corners from y 30 - 15 = 15.
  m_resources.bitmaps.Find("bar")->DrawStateCorners(draw, GT::CPoint(5, 6), GT::CSize(60, 30), 1);
  const std::vector<std::string> expected = {
      "copy 30x15 from 40,0 to 5,6", "copy 30x15 from 50,0 to 35,6",
      "copy 30x15 from 40,15 to 5,21", "copy 30x15 from 50,15 to 35,21"};
  EXPECT_EQ(draw.m_log, expected);
}

TEST_F(ResourceTest, BitmapFontsDrawOneStatePerCharacter) {
  struct Case {
    unsigned char c;
    int32_t states;
    int32_t state;
  };
  const Case cases[] = {{'A', 95, 33}, {'~', 95, 94}, {127, 95, 94}, {'\t', 95, 0},
                        {200, 95, 0},  {')', 10, 9},  {'(', 10, 8}};
  for (const Case& c : cases)
    EXPECT_EQ(CQelTextWriter::GetCharacterState(c.c, c.states), c.state) << int(c.c);

  ASSERT_TRUE(Resources(
      "<bitmap><name>font</name><stateCount>95</stateCount></bitmap>"
      "<textWriter><name>cut</name><bitmapRef>font</bitmapRef></textWriter>"
      "<textWriter><name>all</name><bitmapRef>font</bitmapRef><truncate>0</truncate></textWriter>"
      "<textWriter><name>ttf</name></textWriter>"));
  CRecordingDraw draw;
  // 8-pixel characters in a box 30 wide: the fourth crosses the edge and is the last.
  m_resources.textWriters.Find("cut")->DrawText(draw, GT::CRect(10, 20, 40, 30), "ABCDEF");
  EXPECT_EQ(draw.m_log, (std::vector<std::string>{"state 33 at 10,20", "state 34 at 18,20",
                                                  "state 35 at 26,20", "state 36 at 34,20"}));
  draw.m_log.clear();
  // With truncate 0, both characters are drawn, though the box is only 10 wide.
  m_resources.textWriters.Find("all")->DrawText(draw, GT::CRect(10, 20, 20, 30), "AB");
  EXPECT_EQ(draw.m_log.size(), 2u);
  draw.m_log.clear();
  // A writer without a bitmap draws through the platform's text call.
  m_resources.textWriters.Find("ttf")->DrawText(draw, GT::CRect(1, 2, 3, 4), "hi");
  EXPECT_EQ(draw.m_log, (std::vector<std::string>{"text hi in 1,2,3,4"}));
}

TEST_F(ResourceTest, BitmapsAndTextWritersBuildOnTheWindowLibrary) {
  QelSetViewPlatform(&QelGetWindowLibraryPlatform());
  ASSERT_TRUE(
      Resources("<bitmap><name>knob</name><stateCount>4</stateCount></bitmap>"
                "<textWriter><name>w</name><fontHeight>12</fontHeight></textWriter>"))
      << TakeMonitor();
  CQelBitmap& knob = *m_resources.bitmaps.Find("knob");
  // On the real platform, Open succeeds only when the file can be read.
  EXPECT_EQ(knob.Open(), std::ifstream(knob.GetFilePath()).good());
  CRecordingDraw draw;
  m_resources.textWriters.Find("w")->DrawText(draw, GT::CRect(0, 0, 10, 10), "x");
  QelGetViewPlatform().HideTipBar();
}

}  // namespace
