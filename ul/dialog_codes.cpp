/*
 * Converts the text dialogs' button, icon and answer codes to message-box style bits and back. It
 * reads and writes the "left,top,right,bottom,minimised" placement text, scales work positions
 * onto a bar of at most 1000 steps, and builds the about box's lines and the timed popup's size.
 * Both parsers use ReadLong, which moves a text pointer forward one number at a time.
 */
#include "ul/dialog_codes.h"

#include <cmath>
#include <cstdint>

#include "toolkit/text_format.h"

namespace UL {
namespace {

// One "%ld"-style number: white space, an optional sign, at least one digit. Moves the text
// pointer past it; false when no digit is there. Values beyond 32 bits are cut to them.
bool ReadLong(const char*& p, int32_t& out) {
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  int64_t value = 0;
  while (*p >= '0' && *p <= '9') {
    // Once the value reaches 2^40, further digits are skipped without being added, so a long run
    // of digits cannot overflow int64_t. The clamp below then brings such a value to INT32_MAX or
    // INT32_MIN.
    if (value < (int64_t{1} << 40)) value = value * 10 + (*p - '0');
    ++p;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  out = static_cast<int32_t>(value);
  return true;
}

}  // namespace

// The button set and the icon are separate bit fields that are ORed together: Yes/No with the
// question icon gives 0x4 | 0x20 = 0x24.
uint32_t MessageBoxStyle(int32_t buttonType, int32_t iconKind) {
  uint32_t style = kMbOk;
  switch (buttonType) {
    case kButtonsOkCancel: style = kMbOkCancel; break;
    case kButtonsYesNo: style = kMbYesNo; break;
    case kButtonsYesNoCancel: style = kMbYesNoCancel; break;
    default: break;
  }
  switch (iconKind) {
    case kIconInformation: return style | kMbIconInformation;
    case kIconQuestion: return style | kMbIconQuestion;
    case kIconError: return style | kMbIconError;
    default: return style | kMbIconWarning;
  }
}

int32_t MessageBoxAnswer(int32_t result) {
  switch (result) {
    case kIdOk: return kAnswerOk;
    case kIdYes: return kAnswerYes;
    case kIdNo: return kAnswerNo;
    default: return kAnswerCancel;
  }
}

uint32_t AddDefaultMessageIcon(uint32_t style) {
  // An icon already chosen is kept. Otherwise OK/Cancel (0x1) becomes 0x31, and button sets
  // outside the four listed, such as 0x2, keep no icon.
  if (style & kMbIconMask) return style;
  switch (style & kMbButtonMask) {
    case kMbOk:
    case kMbOkCancel: return style | kMbIconWarning;
    case kMbYesNoCancel:
    case kMbYesNo: return style | kMbIconQuestion;
    default: return style;
  }
}

bool ParsePlacement(const std::string& text, WindowPlacementText& placement) {
  int32_t values[5];
  const char* p = text.c_str();
  for (int i = 0; i < 5; ++i) {
    // The comma must follow the previous number directly, because ReadLong skips white space only
    // before a number: "10,20,300,400,1" parses, but "10 ,20,300,400,1" fails. Text after the
    // fifth number is ignored.
    if (i > 0 && *p++ != ',') return false;
    if (!ReadLong(p, values[i])) return false;
  }
  placement.rect = GT::CRect(values[0], values[1], values[2], values[3]);
  placement.minimized = values[4];
  return true;
}

std::string FormatPlacement(const WindowPlacementText& placement) {
  return GT::FormatString("%ld,%ld,%ld,%ld,%d", placement.rect.left, placement.rect.top,
                          placement.rect.right, placement.rect.bottom, placement.minimized);
}

int32_t RoundToInt(double value) {
  const double rounded = GT::RoundToNearest(value);
  // The negated test also sends NaN to the lower limit.
  if (!(rounded > -2147483647.0)) return -2147483647;
  if (rounded > 2147483647.0) return 2147483647;
  return static_cast<int32_t>(rounded);
}

int32_t ProgressBarRange(int32_t range) { return range <= 0 ? 0 : GT::Min(1000, range); }

int32_t ProgressBarPosition(int32_t shownRange, int32_t position, int32_t range) {
  // A range of 0 or below would divide by zero or turn the bar backwards: show no progress.
  if (range <= 0 || shownRange <= 0) return 0;
  // The scaling is done in double so the product cannot overflow: a shown range of 1000 and
  // position 250 of 2000 give 125.
  return RoundToInt(static_cast<double>(shownRange) * position / range);
}

std::string AboutCaption(const std::string& description) { return "About " + description; }

std::string AboutVersionLine(const std::string& fileVersion, const std::string& productVersion,
                             bool withSuffix) {
  std::string line = "Version " + fileVersion;
  if (!withSuffix) return line;
  int32_t n[4] = {0, 0, 0, 0};
  const char* p = productVersion.c_str();
  for (int i = 0; i < 4; ++i) {
    // Parsing stops at the first missing dot or number and leaves the rest 0, so "2.5" gives "
    // (2500 64 bit)".
    if (i > 0 && *p++ != '.') break;
    if (!ReadLong(p, n[i])) break;
  }
  return line + GT::FormatString(" (%d%d%d%d %s)", n[0], n[1], n[2], n[3], "64 bit");
}

GT::CSize TimedPopupSize(const GT::CSize& textExtent, const GT::CRect& margins, int32_t frameHeight,
                         int32_t captionHeight) {
  // A negative text width counts as 0, so the window is at least one pixel plus the side margins
  // wide.
  const int32_t width = GT::Max(0, textExtent.cx) + 1 + margins.left + margins.right;
  const int32_t height = textExtent.cy + margins.top + margins.bottom + frameHeight + captionHeight;
  return GT::CSize(width, height);
}

}  // namespace UL
