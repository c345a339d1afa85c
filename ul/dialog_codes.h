#pragma once
// The small codes of the standard dialogs: message-box buttons, icons and answers, the
// monitor window's placement text, the progress bar's range and position, the about box's
// lines and the timed popup's size. Plain arithmetic, shared by the platform files.
#include <cstdint>
#include <string>

#include "toolkit/value_types.h"

namespace UL {

// Message-box style bits and results (the system's values).
enum : uint32_t {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbYesNoCancel = 0x3,
  kMbYesNo = 0x4,
  kMbIconError = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,
  kMbIconInformation = 0x40,
  kMbButtonMask = 0x0F,
  kMbIconMask = 0xF0,
};
enum : int32_t { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

// Button types, icon kinds and answers of ITextDialog::ShowMessage.
enum : int32_t { kButtonsOk = 0, kButtonsOkCancel = 1, kButtonsYesNo = 2, kButtonsYesNoCancel = 3 };
enum : int32_t { kIconInformation = 0, kIconQuestion = 1, kIconWarning = 2, kIconError = 3 };
enum : int32_t { kAnswerOk = 0, kAnswerCancel = 1, kAnswerYes = 2, kAnswerNo = 3 };

// Unknown button types give OK alone, unknown icon kinds the warning icon.
uint32_t MessageBoxStyle(int32_t buttonType, int32_t iconKind);
// A failed box (0) and every result but OK, Yes and No answer as Cancel.
int32_t MessageBoxAnswer(int32_t result);
// A style without icon gets the warning icon for OK and OK/Cancel and the question icon for
// Yes/No and Yes/No/Cancel; other button sets stay without.
uint32_t AddDefaultMessageIcon(uint32_t style);

// A window's restored rectangle and whether it was minimised, as the settings keep it:
// "left,top,right,bottom,minimised".
struct WindowPlacementText {
  GT::CRect rect;
  int32_t minimized = 0;
};
// True only when the text gives all five numbers.
bool ParsePlacement(const std::string& text, WindowPlacementText& placement);
std::string FormatPlacement(const WindowPlacementText& placement);

// Half away from zero, limited to [-2147483647, 2147483647].
int32_t RoundToInt(double value);

// The progress bar shows at most 1000 steps; a range of 0 or below shows as 0.
int32_t ProgressBarRange(int32_t range);
// The bar position of a work position; 0 when the work's range or the bar's is 0 or below.
int32_t ProgressBarPosition(int32_t shownRange, int32_t position, int32_t range);

// "About " and the description.
std::string AboutCaption(const std::string& description);
// "Version " and the file version; with the 64-bit suffix, " (abcd 64 bit)" from the four
// numbers of the product version (missing ones 0).
std::string AboutVersionLine(const std::string& fileVersion, const std::string& productVersion,
                             bool withSuffix);

// The timed popup's window size for a text of the given extent: the text (at least 0 wide,
// plus one pixel) with the margins around it, and the frame and caption height below.
GT::CSize TimedPopupSize(const GT::CSize& textExtent, const GT::CRect& margins, int32_t frameHeight,
                         int32_t captionHeight);

}  // namespace UL
