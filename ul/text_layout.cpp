/*
 * Layout helpers for the text writer that touch no device context. MakeFontRecord turns a face and
 * size into font fields. GetDrawTextFormat and PlaceVerticalText turn alignment codes into format
 * flags or a rotated-text anchor. ShortenText cuts a text to fit, using measuring and lead-byte
 * callbacks supplied by the caller.
 */
#include "ul/text_layout.h"

#include <vector>

namespace UL {

CFontRecord MakeFontRecord(const std::string& faceName, int32_t size, bool vertical) {
  CFontRecord font;
  font.height = -size;
  font.escapement = font.orientation = vertical ? 900 : 0;
  // Size 10 gives 1*100+400 = 500; size 12 gives 700, clamped to 600; size 8 gives 300, clamped to
  // 400.
  font.weight = GT::ClampOrdered((size - 9) * 100 + 400, 400, 600);
  font.faceName = faceName == "DEFAULT" ? "DEFAULT_GUI_FONT" : faceName;
  if (font.faceName.size() > kMaxFaceNameLength) font.faceName.resize(kMaxFaceNameLength);
  return font;
}

uint32_t GetDrawTextFormat(int32_t horizontalAlignment, int32_t verticalAlignment) {
  uint32_t format = kTextSingleLine | kTextNoPrefix;
  if (horizontalAlignment == 1) format |= kTextCenter;
  if (horizontalAlignment == 2) format |= kTextRight;
  if (verticalAlignment == 1) format |= kTextVCenter;
  if (verticalAlignment == 2) format |= kTextBottom;
  return format;
}

CTextAnchor PlaceVerticalText(const GT::CRect& rect, int32_t horizontalAlignment,
                              int32_t verticalAlignment, int32_t lineHeight) {
  CTextAnchor anchor;
  anchor.x = rect.left;
  if (horizontalAlignment == 1) {
    // Centres the rotated line's height across the width: left 0, right 100 and lineHeight 20 give
    // x = 40.
    anchor.x = (rect.left + rect.right - lineHeight) / 2;
  } else if (horizontalAlignment == 2) {
    // The line's bottom (its right side once rotated) on the right edge.
    anchor.x = rect.right;
    anchor.align |= kAnchorBottom;
  }
  if (verticalAlignment == 0) {
    // Rotated text runs upwards, so right alignment puts the text's end on the top edge.
    anchor.align |= kAnchorRight;
    anchor.y = rect.top;
  } else if (verticalAlignment == 1) {
    anchor.align |= kAnchorCenter;
    anchor.y = (rect.top + rect.bottom) / 2;
  } else {
    anchor.y = rect.bottom;
  }
  return anchor;
}

CTextAnchor AnchorShortenedVerticalText(const CTextAnchor& anchor, const GT::CRect& rect) {
  CTextAnchor shortened = anchor;
  // kAnchorCenter includes the kAnchorRight bit, so clearing it drops both and the text starts at
  // the bottom edge; kAnchorBottom stays set.
  shortened.align &= ~kAnchorCenter;
  shortened.y = rect.bottom;
  return shortened;
}

std::string ShortenText(const std::string& text, int32_t available, int32_t ellipsisWidth,
                        const TextMeasurer& measure, const LeadBytePredicate& isLeadByte) {
  // Ends of whole characters: a lead byte takes the next byte with it.
  std::vector<size_t> ends;
  for (size_t i = 0; i < text.size();) {
    // A lead byte in the last position counts as a character alone. For "aXYb" with X a lead byte,
    // ends is {1, 3, 4}.
    i += (isLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size()) ? 2 : 1;
    ends.push_back(i);
  }
  if (ends.empty()) return "...";
  size_t chosen = ends.front();
  for (size_t k = ends.size(); k-- > 0;) {
    const std::string_view head(text.data(), ends[k]);
    // Scans from the longest head down, and the first head that fits wins. With 8 per character,
    // ellipsis 10 and available 50, five characters give 50, which is not less, so four characters
    // (42) are kept.
    if (measure(head) + ellipsisWidth < available) {
      chosen = ends[k];
      break;
    }
  }
  return text.substr(0, chosen) + "...";
}

}  // namespace UL
