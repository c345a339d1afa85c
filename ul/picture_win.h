#pragma once
// The platform's picture: a device-independent bitmap section (bottom-up) that GDI+ decodes
// image files into, drawn with the GDI blits. A file with an alpha channel gives a 32-bit
// picture whose colours are premultiplied once at load, so that every draw is one AlphaBlend.
#include <windows.h>

#include <cstdint>
#include <string>

#include "ul/picture.h"

namespace UL {

class CPicture : public APicture {
 public:
  CPicture();
  ~CPicture() override;
  CPicture(const CPicture&) = delete;
  CPicture& operator=(const CPicture&) = delete;

  GT::CSize GetSize() const override { return GT::CSize(m_width, m_height); }
  void Draw(ADrawInfo& info, const GT::CPoint& dest, const GT::CSize& size,
            const GT::CPoint& sourceOffset) override;
  void DrawAlpha(ADrawInfo& info, const GT::CPoint& dest, int32_t constantAlpha,
                 const GT::CSize& size, const GT::CPoint& sourceOffset) override;
  void DrawStretched(ADrawInfo& info, const GT::CPoint& dest, const GT::CSize& destSize,
                     const GT::CPoint& sourceOffset, const GT::CSize& sourceSize) override;
  bool DrawMasked(ADrawInfo& info, const GT::CPoint& dest, const GT::CSize& size,
                  const GT::CPoint& imageOffset, const GT::CPoint& maskOffset) override;
  bool CopyFrom(const APicture& other) override;
  bool Resize(const GT::CSize& target, bool keepAspect) override;
  bool LoadFile(const std::string& path) override;
  bool SaveFile(const std::string& path, int32_t fileType) override;
  int32_t Release() override;

  HBITMAP GetBitmap() const { return m_bitmap; }
  int32_t GetBitsPerPixel() const { return m_bitsPerPixel; }
  bool HasAlpha() const { return m_hasAlpha; }
  // Bytes from one image row to the one below it; negative, as the rows lie bottom-up.
  int32_t GetRowPitch() const { return m_rowPitch; }
  // The image row `y` (0 at the top); nullptr for a bitmap without pixel memory.
  const uint8_t* GetRow(int32_t y) const {
    return m_pixels ? m_pixels + static_cast<ptrdiff_t>(y) * m_rowPitch : nullptr;
  }

 private:
  // Takes a DIB section made by MakeDib (or any bitmap, without pixel memory).
  void Take(HBITMAP bitmap, uint8_t* bits, int32_t width, int32_t height, int32_t bitsPerPixel,
            bool hasAlpha);

  HBITMAP m_bitmap = nullptr;
  uint8_t* m_pixels = nullptr;  // the top image row
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_rowPitch = 0;
  int32_t m_bitsPerPixel = 0;
  bool m_hasAlpha = false;
};

// Scales a rectangle of one device context into another by nearest neighbour through two
// 32-bit bitmaps; true when the final blit succeeded.
bool StretchCopy(HDC source, const GT::CPoint& sourceOffset, const GT::CSize& sourceSize, HDC dest,
                 const GT::CPoint& destPoint, const GT::CSize& destSize);

}  // namespace UL
