// The drawing services on the window library: state pictures, its text writer, its shape drawer
// and its tip bar. In the build without a window system the library's stand-ins draw nothing.
#include <memory>

#include "qel/view/view_platform.h"
#include "ul/graph_drawer.h"
#include "ul/picture.h"
#include "ul/text_writer.h"
#include "ul/tip_bar.h"

namespace {

class CUlPicture : public IQelPicture {
 public:
  // The state picture takes over the picture the library makes here; count, direction and mask
  // keep these starting values until SetStates overwrites them.
  CUlPicture() : m_states(std::unique_ptr<UL::APicture>(UL::CreatePicture()), 1, false, false) {}

  void SetStates(int32_t count, bool horizontal, bool mask) override {
    m_states.stateCount = count;
    m_states.horizontal = horizontal;
    m_states.mask = mask;
  }
  bool LoadFile(const std::string& path) override { return m_states.GetPicture().LoadFile(path); }
  void Release() override { m_states.GetPicture().Release(); }
  GT::CSize GetStateSize() const override { return m_states.GetStateSize(); }
  void DrawState(UL::ADrawInfo& draw, const GT::CPoint& point, int32_t state) override {
    m_states.DrawState(draw, point, state);
  }
  void Draw(UL::ADrawInfo& draw, const GT::CPoint& destination, const GT::CSize& size,
            const GT::CPoint& source) override {
    // A piece without area draws nothing (the picture reads a size of 0 by 0 as "all").
    if (size.cx <= 0 || size.cy <= 0) return;
    m_states.GetPicture().Draw(draw, destination, size, source);
  }

 private:
  UL::CStatePicture m_states;
};

class CUlFontWriter : public IQelFontWriter {
 public:
  // The library may give no writer: m_writer is then null, Create answers false and DrawText draws
  // nothing.
  CUlFontWriter() : m_writer(UL::CreateTextWriter()) {}

  bool Create(const QelFontSettings& s) override {
    return m_writer && m_writer->Create(s.face, s.height, s.color, s.backColor, s.vertical,
                                        s.alignH, s.alignV, s.truncate);
  }
  void DrawText(UL::ADrawInfo& draw, const GT::CRect& rect, const std::string& text) override {
    if (m_writer) m_writer->DrawText(draw, rect, text);
  }

 private:
  std::unique_ptr<UL::ATextWriter> m_writer;
};

class CUlPlatform : public IQelViewPlatform {
 public:
  // Each call makes a fresh picture or writer owned by the caller; none is shared.
  std::unique_ptr<IQelPicture> MakePicture() override { return std::make_unique<CUlPicture>(); }
  std::unique_ptr<IQelFontWriter> MakeFontWriter() override {
    return std::make_unique<CUlFontWriter>();
  }
  void FillRectangle(UL::ADrawInfo& draw, const GT::CRect& rect, const GT::CColor& c) override {
    UL::IGraphDrawer::GetInstance().FillRectangle(draw, rect, c);
  }
  // Hiding only clears visibility; ShowTipBar calls Open again before making the tip visible.
  void HideTipBar() override { UL::ITipBar::GetInstance().SetVisible(false); }
  void SetTipBarPosition(const GT::CPoint& screenPoint) override {
    UL::ITipBar& tip = UL::ITipBar::GetInstance();
    // An anchor at the tip's top centre with no offset makes the screen point the middle of its
    // top edge, as the interface promises.
    tip.SetAnchor(GT::CPoint(0, 0), UL::kTipTopCentre);
    tip.SetPosition(screenPoint);
  }
  void SetTipBarLook(const QelFontSettings& font, int32_t minimumWidth) override {
    UL::CTipLook look;
    // Only face, height, colours and least width reach the tip's look; the settings' vertical,
    // alignment and truncation are not passed.
    look.face = font.face;
    look.height = font.height;
    look.text = font.color;
    look.back = font.backColor;
    look.minimumWidth = minimumWidth;
    UL::ITipBar::GetInstance().SetLook(look);
  }
  void SetTipBarText(const std::string& text) override { UL::ITipBar::GetInstance().SetText(text); }
  void ShowTipBar() override {
    UL::ITipBar& tip = UL::ITipBar::GetInstance();
    // Open comes before visibility on every show, also when the tip is already open.
    tip.Open();
    tip.SetVisible(true);
  }
};

}  // namespace

// One function-local instance for the process; this only makes it, and installing it goes through
// QelSetViewPlatform.
IQelViewPlatform& QelGetWindowLibraryPlatform() {
  static CUlPlatform platform;
  return platform;
}
