#pragma once
// The paint context of a GDI paint: the device context it borrows, the GDI+ Graphics it makes
// on it, and optionally the list of rectangles that need painting.
#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "ul/draw_info.h"

namespace UL {

class CDrawInfo : public ADrawInfo {
 public:
  // Without a device context there is no Graphics; without an update list the device
  // context's own clip decides what is visible.
  explicit CDrawInfo(HDC dc, const std::vector<RECT>* updateRects = nullptr,
                     void* userData = nullptr);
  ~CDrawInfo() override;
  CDrawInfo(const CDrawInfo&) = delete;
  CDrawInfo& operator=(const CDrawInfo&) = delete;

  bool IsVisible(const GT::CRect& rect) override;
  bool SetClip(const GT::CRect& rect) override;
  bool ResetClip() override;
  void SetDC(HDC dc);

  HDC GetDC() const { return m_dc; }
  // nullptr without a device context.
  Gdiplus::Graphics* GetGraphics() const { return m_graphics.get(); }
  void* GetUserData() const { return m_userData; }

 private:
  HDC m_dc;
  std::unique_ptr<Gdiplus::Graphics> m_graphics;
  const std::vector<RECT>* m_updateRects;
  void* m_userData;
};

}  // namespace UL
