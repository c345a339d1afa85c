// A panel with a bitmap background and a text drawn with a script text writer, painted through
// the window library into a memory bitmap and read back.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gui_harness.h"
#include "image_files.h"
#include "qel/view/text_writer.h"
#include "ul/draw_info_win.h"
#include "ul/gdiplus_win.h"
#include "view_fixture.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBackground = 0x3060C0;  // the bitmap's colour

// Draws its text with the text writer its "textWriterRef" names.
class CCaptionControl : public CQelControl {
 public:
  // A function-local static, so the factory table can store a pointer to this function and the
  // name is created on first use.
  static const std::string& Kind() {
    static const std::string kind = "caption";
    return kind;
  }
  const std::string& GetKindName() const override { return Kind(); }
  // The base attributes are read first. A definition whose textWriterRef is missing or names no
  // loaded text writer returns false and is refused, so a created control always has a writer.
  bool ReadAttributes(QelTagTextList& pairs) override {
    if (!CQelControl::ReadAttributes(pairs)) return false;
    std::string name;
    QelTakeLast(pairs, "text", m_text);
    if (QelTakeLast(pairs, "textWriterRef", name))
      m_writer = CQelResourceManager::GetInstance().textWriters.Find(name);
    return m_writer != nullptr;
  }
  void Draw(UL::ADrawInfo& draw) override {
    // Draws only while open, into the control's own rectangle, leaving the writer to fill its
    // background colour there.
    if (m_open) m_writer->DrawText(draw, m_rect, m_text);
  }

 private:
  CQelTextWriter* m_writer = nullptr;
  std::string m_text;
};

class CCaptionFactory : public CQelControlFactory {
 public:
  std::unique_ptr<CQelControl> CreateControl(const std::string& kind) override {
    // A one-entry table that maps the kind "caption" to its constructor, so the script's caption
    // control can be created.
    static const Kind kTable[] = {
        {&CCaptionControl::Kind, [] { return std::unique_ptr<CQelControl>(new CCaptionControl); }}};
    return CreateFromTable(kTable, 1, kind);
  }
};

class PanelDrawTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // Drawing goes through the window library, so the panel paints real GDI pixels.
    QelSetViewPlatform(&QelGetWindowLibraryPlatform());
    CQelControlFactory::SetInstance(&m_captions);
    const std::string folder = std::string(VELTRA_TEST_TMP_DIR) + "/view_draw";
    // Its result is not checked; the bitmap write that follows is asserted.
    CreateDirectoryA(folder.c_str(), nullptr);
    CQelEnvironment::GetInstance().scriptFolder = folder;
    const ULTest::CRgba colour{(kBackground >> 16) & 0xFF, (kBackground >> 8) & 0xFF,
                               kBackground & 0xFF, 255};
    // The bitmap is 80 x 40, the panel's size, in a single colour, so every panel pixel outside
    // the control should read kBackground.
    ASSERT_TRUE(ULTest::WriteBmp24(folder + "/back.bmp", 80, 40,
                                   std::vector<ULTest::CRgba>(80 * 40, colour)));
  }
  UL::CGdiplusScope m_gdiplus;
  CCaptionFactory m_captions;
};

TEST_F(PanelDrawTest, BitmapBackgroundAndTextWriterReachTheBitmap) {
  ASSERT_TRUE(Load(R"(<script>
    <structType><type>s</type><name>vs</name>
      <value><type>int1x7</type><name>x</name></value></structType>
    <structType><type>m</type><name>vm</name><address>00</address>
      <struct><type>s</type></struct></structType>
    <struct><type>m</type></struct>
    <bitmap><name>back</name></bitmap>
    <textWriter><name>label</name><fontFaceName>Arial</fontFaceName><fontHeight>16</fontHeight>
      <fontColor>0,0,0</fontColor><backColor>255,255,255</backColor><alignH>left</alignH></textWriter>
    <panelType><type>t</type><name>main</name><size>80,40</size><bitmapRef>back</bitmapRef>
      <control><type>caption</type><name>c</name><position>40,10</position><size>36,20</size>
        <textWriterRef>label</textWriterRef><text>WW</text></control>
    </panelType>
    <panel><type>t</type></panel></script>)"))
      << TakeMonitor();
  CQelSystemObject* o = Open();
  ASSERT_NE(o, nullptr) << TakeMonitor();
  CQelRootPanel* main = Views(o).FindRootPanel("main");
  // Root panels start closed, and a closed panel draws nothing.
  main->RequestOpen();

  // The surface is larger than the 80 x 40 panel, so pixels beside the panel keep the white fill.
  ULTest::CDibSurface surface(100, 60, kWhite);
  {
    // The scope ends the draw info before the pixels are read. Both the GDI+ flush and GdiFlush
    // are needed so that all drawing has reached the memory bitmap.
    UL::CDrawInfo info(surface.GetDC());
    main->Draw(info);
    if (info.GetGraphics()) info.GetGraphics()->Flush(Gdiplus::FlushIntentionSync);
  }
  GdiFlush();
  // The bitmap covers the panel and nothing beside it.
  EXPECT_EQ(surface.At(0, 0), kBackground);
  EXPECT_EQ(surface.At(79, 39), kBackground);
  EXPECT_EQ(surface.At(39, 20), kBackground);
  EXPECT_EQ(surface.At(85, 20), kWhite);
  EXPECT_EQ(surface.At(20, 50), kWhite);
  // The control's box: white background, black text inside it, the bitmap around it.
  int ink = 0, paper = 0;
  // The loop covers the control's box, 40..76 by 10..30, from its position 40,10 and size 36,20.
  // It counts white background pixels and dark text pixels, those with every channel below 0x60.
  for (int y = 10; y < 30; ++y) {
    for (int x = 40; x < 76; ++x) {
      const uint32_t c = surface.At(x, y);
      if (c == kWhite)
        ++paper;
      else if ((c & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c >> 16) < 0x60)
        ++ink;
    }
  }
  EXPECT_GT(ink, 20);
  EXPECT_GT(paper, 200);
  // Columns 38 and 77 lie just outside the box, so they must still show the bitmap.
  EXPECT_EQ(surface.At(38, 20), kBackground);
  EXPECT_EQ(surface.At(77, 20), kBackground);
}

}  // namespace
