/*
 * GDI text writer behind the ATextWriter interface. Create turns the style into an owned font from
 * MakeFontRecord and stores the colours; the getters read the font back and fall back on the
 * stored record. DrawText fills a translucent background through GDI+ when the back colour's alpha
 * is nonzero. It then selects the font in a saved context, clips to the rectangle and draws
 * horizontal text with DrawTextA or rotated text with TextOutA at an anchor. The ellipsis width is
 * measured once for each font.
 */
#include "ul/text_writer_win.h"

#include <cassert>
#include <cstring>
#include <new>

#include "ul/color_words.h"
#include "ul/draw_info_win.h"
#include "ul/gdiplus_win.h"

#ifdef DrawText
#undef DrawText
#endif

namespace UL {
namespace {

constexpr char kEllipsis[] = "...";

// Only the extent along the line (cx) is returned.
int32_t MeasureText(HDC dc, std::string_view text) {
  SIZE extent = {};
  GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &extent);
  return extent.cx;
}

}  // namespace

CTextWriter::~CTextWriter() {
  if (m_font) DeleteObject(m_font);
}

// Returns nullptr instead of throwing when allocation fails.
CTextWriter* CTextWriter::Create() { return new (std::nothrow) CTextWriter(); }

ATextWriter* CreateTextWriter() { return CTextWriter::Create(); }

bool CTextWriter::Create(const std::string& faceName, int32_t size, const GT::CColor& textColor,
                         const GT::CColor& backColor, bool vertical, int32_t horizontalAlignment,
                         int32_t verticalAlignment, bool truncate) {
  // Kept so the getters can answer from the record when no font was made.
  m_record = MakeFontRecord(faceName, size, vertical);
  LOGFONTA font = {};
  font.lfHeight = m_record.height;
  font.lfEscapement = m_record.escapement;
  font.lfOrientation = m_record.orientation;
  font.lfWeight = m_record.weight;
  font.lfCharSet = m_record.charSet;
  font.lfOutPrecision = m_record.outPrecision;
  font.lfClipPrecision = m_record.clipPrecision;
  // The face name is at most 31 characters, so it and its terminator fit the 32-character
  // lfFaceName.
  std::memcpy(font.lfFaceName, m_record.faceName.c_str(), m_record.faceName.size() + 1);
  // The writer owns its font and deletes the previous one before making another.
  if (m_font) DeleteObject(m_font);
  m_font = CreateFontIndirectA(&font);
  // -1 marks the ellipsis width as unmeasured for the new font.
  m_ellipsisWidth = -1;
  m_textColor = ColorToColorRef(textColor);
  // The text colour is stored as a COLORREF, which keeps no alpha. The back colour stays ARGB so
  // DrawText can test its alpha.
  m_backColor = ColorToArgb(backColor);
  m_vertical = vertical;
  m_horizontalAlignment = horizontalAlignment;
  m_verticalAlignment = verticalAlignment;
  m_truncate = truncate;
  return m_font != nullptr;
}

std::string CTextWriter::GetFaceName() const {
  LOGFONTA font = {};
  if (m_font && GetObjectA(m_font, sizeof(font), &font) == sizeof(font)) return font.lfFaceName;
  return m_record.faceName;
}

int32_t CTextWriter::GetHeight() const {
  LOGFONTA font = {};
  // Inverts the negative character height: size 12 gives lfHeight -12 and returns 12.
  if (m_font && GetObjectA(m_font, sizeof(font), &font) == sizeof(font)) return -font.lfHeight;
  return -m_record.height;
}

GT::CColor CTextWriter::GetColor() const { return ColorFromColorRef(m_textColor); }

GT::CColor CTextWriter::GetBackColor() const { return ColorFromArgb(m_backColor); }

COLORREF CTextWriter::GetBackColorRef() const {
  return ColorToColorRef(ColorFromArgb(m_backColor));
}

uint32_t CTextWriter::GetDrawTextFormat() const {
  return UL::GetDrawTextFormat(m_horizontalAlignment, m_verticalAlignment);
}

int32_t CTextWriter::GetEllipsisWidth(HDC dc) {
  // Without an own font, the width depends on whatever font the context holds, so it is measured
  // each time and not cached.
  if (!m_font) return MeasureText(dc, kEllipsis);
  if (m_ellipsisWidth < 0) m_ellipsisWidth = MeasureText(dc, kEllipsis);
  return m_ellipsisWidth;
}

bool CTextWriter::DrawText(ADrawInfo& info, const GT::CRect& rect, const std::string& text) {
  auto* platform = dynamic_cast<CDrawInfo*>(&info);
  // Any ADrawInfo that is not a CDrawInfo, or one without a context, returns false and draws
  // nothing.
  HDC dc = platform ? platform->GetDC() : nullptr;
  if (!dc) return false;
  // The top byte of the ARGB value is the alpha.
  if ((m_backColor >> 24) != 0) {
    // Without a Graphics object no background is drawn, but the text still is.
    if (Gdiplus::Graphics* g = platform->GetGraphics()) {
      assert(CGdiplusRecord::GetInstance().IsStarted());
      Gdiplus::SolidBrush brush{Gdiplus::Color(m_backColor)};
      g->FillRectangle(&brush, rect.ToGdiplusRect());
      // GDI draws the text next: what GDI+ has queued must reach the bitmap first.
      g->Flush(Gdiplus::FlushIntentionSync);
    }
  }

  // RestoreDC at the end also removes the clip rectangle added below.
  const int saved = SaveDC(dc);
  HGDIOBJ oldFont = m_font ? SelectObject(dc, m_font) : nullptr;
  const COLORREF oldColor = SetTextColor(dc, m_textColor);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  // Measured after the font is selected, so the width is in the writer's font.
  const int32_t ellipsisWidth = GetEllipsisWidth(dc);
  const TextMeasurer measure = [dc](std::string_view s) { return MeasureText(dc, s); };
  const LeadBytePredicate isLead = [](uint8_t b) { return IsDBCSLeadByte(b) != FALSE; };

  if (!m_vertical) {
    uint32_t format = GetDrawTextFormat();
    std::string shown = text;
    if (m_truncate && measure(text) > rect.Width()) {
      shown = ShortenText(text, rect.Width(), ellipsisWidth, measure, isLead);
      // Shortened text is drawn from the left edge, so only the horizontal alignment flags are
      // cleared; the vertical ones stay.
      format &= ~kTextHorizontalMask;
    }
    RECT r = {rect.left, rect.top, rect.right, rect.bottom};
    // A length of -1 makes DrawTextA read up to the terminator.
    DrawTextA(dc, shown.c_str(), -1, &r, format);
  } else {
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    CTextAnchor anchor =
        PlaceVerticalText(rect, m_horizontalAlignment, m_verticalAlignment, metrics.tmHeight);
    std::string shown = text;
    if (m_truncate && measure(text) > rect.Height()) {
      shown = ShortenText(text, rect.Height(), ellipsisWidth, measure, isLead);
      anchor = AnchorShortenedVerticalText(anchor, rect);
    }
    SetTextAlign(dc, anchor.align);
    TextOutA(dc, anchor.x, anchor.y, shown.c_str(), static_cast<int>(shown.size()));
  }

  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldColor);
  if (oldFont) SelectObject(dc, oldFont);
  // Values are restored in reverse order of setting; the result reports whether RestoreDC
  // succeeded.
  return RestoreDC(dc, saved) != FALSE;
}

}  // namespace UL
