#pragma once
// The platform's text writer: a GDI font, DrawTextA for horizontal text and TextOutA from an
// anchor for vertical text, the background filled through GDI+.
#include <windows.h>

#include <cstdint>
#include <string>

#include "ul/text_layout.h"
#include "ul/text_writer.h"

#ifdef DrawText
#undef DrawText
#endif

namespace UL {

class CTextWriter : public ATextWriter {
 public:
  CTextWriter() = default;
  ~CTextWriter() override;
  CTextWriter(const CTextWriter&) = delete;
  CTextWriter& operator=(const CTextWriter&) = delete;

  // A new writer with the default style on the heap; nullptr when memory runs out.
  static CTextWriter* Create();

  bool Create(const std::string& faceName, int32_t size, const GT::CColor& textColor,
              const GT::CColor& backColor, bool vertical, int32_t horizontalAlignment,
              int32_t verticalAlignment, bool truncate) override;
  std::string GetFaceName() const override;
  int32_t GetHeight() const override;
  GT::CColor GetColor() const override;
  GT::CColor GetBackColor() const override;
  bool GetVertical() const override { return m_vertical; }
  int32_t GetHorizontalAlignment() const override { return m_horizontalAlignment; }
  int32_t GetVerticalAlignment() const override { return m_verticalAlignment; }
  bool DrawText(ADrawInfo& info, const GT::CRect& rect, const std::string& text) override;

  // nullptr when the font could not be made.
  HFONT GetFont() const { return m_font; }
  COLORREF GetBackColorRef() const;
  uint32_t GetDrawTextFormat() const;

 private:
  // "..." measured in this writer's font, once per font; without a font, in the context's.
  int32_t GetEllipsisWidth(HDC dc);

  HFONT m_font = nullptr;
  CFontRecord m_record;
  COLORREF m_textColor = 0;
  uint32_t m_backColor = 0xFF000000;  // GDI+ word; no fill while its alpha is 0
  bool m_vertical = false;
  int32_t m_horizontalAlignment = 0;
  int32_t m_verticalAlignment = 1;
  int32_t m_ellipsisWidth = -1;
};

}  // namespace UL
