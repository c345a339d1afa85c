#pragma once
// The text writer's decisions, apart from the calls that draw: the font record it asks for,
// the format and anchor of its text, and the shortening of a text that does not fit.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "toolkit/value_types.h"

namespace UL {

// The fields of the font record that the writer sets; every other field is 0.
struct CFontRecord {
  int32_t height = 0;  // minus the size: a character height
  int32_t escapement = 0;  // tenths of a degree; 900 for vertical text
  int32_t orientation = 0;
  int32_t weight = 400;
  uint8_t charSet = 1;  // default character set
  uint8_t outPrecision = 7;  // TrueType fonts only
  uint8_t clipPrecision = 16;  // rotated text clips with the font's own angle
  std::string faceName;  // at most kMaxFaceNameLength characters
};
constexpr size_t kMaxFaceNameLength = 31;

// Weight 400 up to size 9, 500 at size 10, 600 from size 11. The face "DEFAULT" (exactly)
// becomes "DEFAULT_GUI_FONT"; a longer face than the record holds is cut.
CFontRecord MakeFontRecord(const std::string& faceName, int32_t size, bool vertical);

// Flags of the one-line text format.
enum : uint32_t {
  kTextCenter = 0x1,
  kTextRight = 0x2,
  kTextVCenter = 0x4,
  kTextBottom = 0x8,
  kTextSingleLine = 0x20,
  kTextNoPrefix = 0x800,
  kTextHorizontalMask = kTextCenter | kTextRight,
};
uint32_t GetDrawTextFormat(int32_t horizontalAlignment, int32_t verticalAlignment);

// Anchor of vertical text: the reference point and its alignment flags.
enum : uint32_t {
  kAnchorRight = 0x2,
  kAnchorCenter = 0x6,
  kAnchorBottom = 0x8,
};
struct CTextAnchor {
  uint32_t align = 0;
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const CTextAnchor& o) const { return align == o.align && x == o.x && y == o.y; }
};
// `lineHeight` is the font's character height (it centres the rotated line across the width).
CTextAnchor PlaceVerticalText(const GT::CRect& rect, int32_t horizontalAlignment,
                              int32_t verticalAlignment, int32_t lineHeight);
// A shortened vertical text starts at the bottom edge.
CTextAnchor AnchorShortenedVerticalText(const CTextAnchor& anchor, const GT::CRect& rect);

// Measures the extent of the text along its line.
using TextMeasurer = std::function<int32_t(std::string_view)>;
// Whether a byte starts a two-byte character of the code page.
using LeadBytePredicate = std::function<bool(uint8_t)>;

// The longest head of the text, cut between characters, whose extent plus the ellipsis width
// is less than `available`, followed by "..."; the first character when none fits.
std::string ShortenText(const std::string& text, int32_t available, int32_t ellipsisWidth,
                        const TextMeasurer& measure, const LeadBytePredicate& isLeadByte);

}  // namespace UL
