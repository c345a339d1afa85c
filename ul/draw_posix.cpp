// Without a window system the drawing services keep their state and draw nothing, so that
// portable code above them links and runs in the native build.
#include <cstdint>
#include <fstream>
#include <new>

#include "ul/graph_drawer.h"
#include "ul/picture.h"
#include "ul/popup_edit.h"
#include "ul/text_writer.h"
#include "ul/text_layout.h"

namespace UL {
namespace {

// Every shape call returns at once. GetInstance hands out a single function-local instance,
// constructed on the first call.
class CNullGraphDrawer : public IGraphDrawer {
 public:
  void DrawRectangle(ADrawInfo&, const GT::CRect&, int32_t, const GT::CColor&) override {}
  void FillRectangle(ADrawInfo&, const GT::CRect&, const GT::CColor&) override {}
  void DrawLines(ADrawInfo&, const std::vector<GT::CPoint>&, int32_t, const GT::CColor&) override {}
  void DrawBeziers(ADrawInfo&, const std::vector<GT::CPoint>&, int32_t,
                   const GT::CColor&) override {}
  void DrawPolygon(ADrawInfo&, const std::vector<GT::CPoint>&, int32_t,
                   const GT::CColor&) override {}
  void FillPolygon(ADrawInfo&, const std::vector<GT::CPoint>&, const GT::CColor&) override {}
};

// Holds only the size that a BMP or PNG file's header gives, so that portable code that lays
// itself out by its pictures runs the same way natively.
class CEmptyPicture : public APicture {
 public:
  GT::CSize GetSize() const override { return m_size; }
  void Draw(ADrawInfo&, const GT::CPoint&, const GT::CSize&, const GT::CPoint&) override {}
  void DrawAlpha(ADrawInfo&, const GT::CPoint&, int32_t, const GT::CSize&,
                 const GT::CPoint&) override {}
  void DrawStretched(ADrawInfo&, const GT::CPoint&, const GT::CSize&, const GT::CPoint&,
                     const GT::CSize&) override {}
  bool DrawMasked(ADrawInfo&, const GT::CPoint&, const GT::CSize&, const GT::CPoint&,
                  const GT::CPoint&) override {
    return false;
  }
  // Only the size is taken over, since there are no pixels to copy.
  bool CopyFrom(const APicture& other) override {
    m_size = other.GetSize();
    return true;
  }
  // Without pixels, only a resize to the empty size is reported as done.
  bool Resize(const GT::CSize& target, bool) override { return target == GT::CSize(); }
  bool LoadFile(const std::string& path) override {
    std::ifstream file(path, std::ios::binary);
    unsigned char head[26] = {};
    // A file shorter than the 26 bytes both headers need fails here.
    if (!file.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    // These lambdas read four header bytes as a 32-bit integer, in little-endian and big-endian
    // order respectively.
    const auto little = [&](int at) {
      return static_cast<int32_t>(head[at] | head[at + 1] << 8 | head[at + 2] << 16 |
                                  static_cast<uint32_t>(head[at + 3]) << 24);
    };
    const auto big = [&](int at) {
      return static_cast<int32_t>(static_cast<uint32_t>(head[at]) << 24 | head[at + 1] << 16 |
                                  head[at + 2] << 8 | head[at + 3]);
    };
    GT::CSize size;
    // A bitmap's width and height are the little-endian fields at offsets 18 and 22. A PNG's are
    // the big-endian fields at 16 and 20, inside its header chunk.
    if (head[0] == 'B' && head[1] == 'M') {
      // A top-down bitmap gives its height negated; the most negative one has no magnitude
      // that fits.
      const int32_t height = little(22);
      if (height == INT32_MIN) return false;
      // A top-down bitmap whose height field is -100 comes out 100 high.
      size = GT::CSize(little(18), height < 0 ? -height : height);
    } else if (head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G') {
      size = GT::CSize(big(16), big(20));
    } else {
      return false;
    }
    // A zero or negative width or height is refused, and the size held before is kept.
    if (size.cx <= 0 || size.cy <= 0) return false;
    m_size = size;
    return true;
  }
  bool SaveFile(const std::string&, int32_t) override { return false; }
  // Returns 1 when a non-empty size was held and 0 otherwise, and always leaves the picture empty.
  int32_t Release() override {
    const bool held = m_size != GT::CSize();
    m_size = GT::CSize();
    return held ? 1 : 0;
  }

 private:
  GT::CSize m_size;
};

// Keeps the style that Create is given, so callers that read it back see the same values. DrawText
// draws nothing and returns true.
class CStyleTextWriter : public ATextWriter {
 public:
  bool Create(const std::string& faceName, int32_t size, const GT::CColor& textColor,
              const GT::CColor& backColor, bool vertical, int32_t horizontalAlignment,
              int32_t verticalAlignment, bool truncate) override {
    m_font = MakeFontRecord(faceName, size, vertical);
    // The text colour is always stored opaque, whatever alpha was passed; the back colour keeps
    // its own alpha.
    m_color = GT::CColor(textColor.r, textColor.g, textColor.b, 255);
    m_backColor = backColor;
    m_vertical = vertical;
    m_horizontalAlignment = horizontalAlignment;
    m_verticalAlignment = verticalAlignment;
    m_truncate = truncate;
    return true;
  }
  std::string GetFaceName() const override { return m_font.faceName; }
  // Returns the font record's height negated.
  int32_t GetHeight() const override { return -m_font.height; }
  GT::CColor GetColor() const override { return m_color; }
  GT::CColor GetBackColor() const override { return m_backColor; }
  bool GetVertical() const override { return m_vertical; }
  int32_t GetHorizontalAlignment() const override { return m_horizontalAlignment; }
  int32_t GetVerticalAlignment() const override { return m_verticalAlignment; }
  bool DrawText(ADrawInfo&, const GT::CRect&, const std::string&) override { return true; }

 private:
  CFontRecord m_font;
  GT::CColor m_color;
  // Before Create, the back colour is opaque black and the vertical alignment is 1.
  GT::CColor m_backColor{0, 0, 0, 255};
  bool m_vertical = false;
  int32_t m_horizontalAlignment = 0;
  int32_t m_verticalAlignment = 1;
};

class CNullPopupEdit : public IPopupEdit {
 public:
  // Every popup returns false and leaves the output text untouched.
  bool Popup(const GT::CRect&, const std::string&, std::string&, int32_t, int32_t,
             const ATextWriter*, bool, GT::WindowHandle, bool) override {
    return false;
  }
};

}  // namespace

IGraphDrawer& IGraphDrawer::GetInstance() {
  static CNullGraphDrawer drawer;
  return drawer;
}

// Uses nothrow new, so an allocation failure gives nullptr instead of an exception and callers
// must check the result.
APicture* CreatePicture() { return new (std::nothrow) CEmptyPicture(); }

ATextWriter* CreateTextWriter() { return new (std::nothrow) CStyleTextWriter(); }

IPopupEdit& IPopupEdit::GetInstance() {
  static CNullPopupEdit edit;
  return edit;
}

}  // namespace UL
