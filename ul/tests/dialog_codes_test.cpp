/*
 * Checks the dialogs' portable helpers against tables of inputs and expected outputs. The tables
 * cover message box style, answer and default icon codes, the five-number window placement text,
 * and the progress bar's scaled range and position with their rounding. They also cover the about
 * box's caption and version lines, the timed popup's size, and the path a formatted message takes
 * through ATextDialog. Each row streams its input into the failure message, so a failing row names
 * itself.
 */
#include "ul/dialog_codes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ul/text_dialog.h"

namespace {

TEST(MessageBoxCodes, StylesAnswersAndDefaultIcons) {
  struct StyleCase {
    int32_t buttons, icon;
    uint32_t style;
  };
  // Button or icon values outside the table, such as 7 with 9 or -1 with -1, fall back to the
  // style 0x30.
  const StyleCase styles[] = {{0, 0, 0x40}, {1, 3, 0x11}, {2, 1, 0x24},
                              {3, 2, 0x33}, {7, 9, 0x30}, {-1, -1, 0x30}};
  for (const StyleCase& c : styles)
    EXPECT_EQ(UL::MessageBoxStyle(c.buttons, c.icon), c.style) << c.buttons;

  struct AnswerCase {
    int32_t result, answer;
  };
  // The Windows results IDOK, IDCANCEL, IDYES and IDNO (1, 2, 6, 7) map to answers 0 to 3. Any
  // other result, 0 included, counts as 1, the same as Cancel.
  const AnswerCase answers[] = {{1, 0}, {2, 1}, {6, 2}, {7, 3}, {0, 1}, {3, 1}, {4, 1}, {5, 1}};
  for (const AnswerCase& c : answers)
    EXPECT_EQ(UL::MessageBoxAnswer(c.result), c.answer) << c.result;

  struct IconCase {
    uint32_t style, withIcon;
  };
  // Styles 0 and 1 gain 0x30 and styles 3 and 4 gain 0x20. Styles 2 and 5, and styles already
  // carrying 0x40 or 0x10, come back unchanged.
  const IconCase icons[] = {{0, 0x30},    {1, 0x31}, {3, 0x23}, {4, 0x24},
                            {0x41, 0x41}, {2, 2},    {5, 5},    {0x10, 0x10}};
  for (const IconCase& c : icons)
    EXPECT_EQ(UL::AddDefaultMessageIcon(c.style), c.withIcon) << c.style;
}

TEST(PlacementText, OnlyFiveNumbersCount) {
  struct Case {
    const char* text;
    bool ok;
    GT::CRect rect;
    int32_t minimized;
  };
  // Spaces and a sign before a number are accepted, and text after the fifth number is ignored. A
  // space before a comma, a missing fifth number or a trailing comma makes the parse fail.
  const Case cases[] = {
      {"100,80,740,560,0", true, {100, 80, 740, 560}, 0},
      {"100,80,740,560,1", true, {100, 80, 740, 560}, 1},
      {" -10, +20,30,40,2 and more", true, {-10, 20, 30, 40}, 2},
      {"100,80,740,560", false, {}, 0},
      {"100,80,740,560,", false, {}, 0},
      {"100 ,80,740,560,0", false, {}, 0},
      {"", false, {}, 0},
      {"a,b,c,d,e", false, {}, 0},
  };
  for (const Case& c : cases) {
    UL::WindowPlacementText placement;
    // The rect is set to something else first, so a successful parse must overwrite it.
    placement.rect = GT::CRect(1, 2, 3, 4);
    EXPECT_EQ(UL::ParsePlacement(c.text, placement), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(placement.rect, c.rect) << c.text;
      EXPECT_EQ(placement.minimized, c.minimized) << c.text;
    }
  }
  UL::WindowPlacementText placement;
  placement.rect = GT::CRect(-4, 5, 600, 700);
  placement.minimized = 1;
  EXPECT_EQ(UL::FormatPlacement(placement), "-4,5,600,700,1");
}

TEST(ProgressArithmetic, RangeAndPositionOfTheBar) {
  struct Case {
    int32_t range, position;
    int32_t shownRange, shownPosition;
  };
  // Ranges above 1000 are scaled to 1000, and the position is scaled with them and rounded. For a
  // range of 5000, position 2500 gives 500 and 2501 gives 500.2, so 500. For a range of 2000,
  // position 3 gives 1.5, so 2. A range of 300 is shown as it is.
  const Case cases[] = {
      {100, 50, 100, 50}, {5000, 2500, 1000, 500},  {5000, 2501, 1000, 500}, {2000, 1, 1000, 1},
      {2000, 3, 1000, 2}, {1000, 1000, 1000, 1000}, {100, -1, 100, -1},      {300, 1, 300, 1},
      {0, 5, 0, 0},       {-10, 5, 0, 0},  // no range: nothing divided, nothing shown
  };
  for (const Case& c : cases) {
    const int32_t shown = UL::ProgressBarRange(c.range);
    EXPECT_EQ(shown, c.shownRange) << c.range;
    EXPECT_EQ(UL::ProgressBarPosition(shown, c.position, c.range), c.shownPosition)
        << c.range << " " << c.position;
  }
  // Halves round away from zero, values beyond int range clamp to plus or minus 2147483647, and
  // NaN gives the negative bound.
  EXPECT_EQ(UL::RoundToInt(0.5), 1);
  EXPECT_EQ(UL::RoundToInt(-0.5), -1);
  EXPECT_EQ(UL::RoundToInt(-3e9), -2147483647);
  EXPECT_EQ(UL::RoundToInt(3e9), 2147483647);
  EXPECT_EQ(UL::RoundToInt(std::nan("")), -2147483647);
}

TEST(AboutLines, CaptionAndVersionWithTheSuffix) {
  EXPECT_EQ(UL::AboutCaption("VELTRA-6"), "About VELTRA-6");
  EXPECT_EQ(UL::AboutCaption(""), "About ");
  // Only with the flag set does the line gain the bracketed second version, its parts written as
  // digits. A missing part counts as 0, so 7.1 becomes 7100.
  EXPECT_EQ(UL::AboutVersionLine("1.0.9.0", "1.2.3.4", false), "Version 1.0.9.0");
  EXPECT_EQ(UL::AboutVersionLine("1.0.9.0", "1.2.3.4", true), "Version 1.0.9.0 (1234 64 bit)");
  EXPECT_EQ(UL::AboutVersionLine("", "7.1", true), "Version  (7100 64 bit)");
  EXPECT_EQ(UL::AboutVersionLine("", "", false), "Version ");
}

TEST(TimedPopup, SizeAroundTheText) {
  EXPECT_EQ(UL::TimedPopupSize(GT::CSize(120, 13), GT::CRect(20, 20, 20, 20), 3, 19),
            GT::CSize(161, 75));
  // A negative text width and all-zero extras still give a positive size of 5 by 6.
  EXPECT_EQ(UL::TimedPopupSize(GT::CSize(-5, 0), GT::CRect(1, 2, 3, 4), 0, 0), GT::CSize(5, 6));
}

class RecordingDialog : public UL::ATextDialog {
 public:
  int32_t ShowMessage(int32_t buttons, int32_t icon, const std::string& text) override {
    shown = text;
    return buttons + icon;
  }
  std::string shown;
};

TEST(TextDialog, FormattedMessageGoesThroughShowMessage) {
  RecordingDialog dialog;
  // ShowMessageF formats printf-style, hands the text to ShowMessage and returns its result, here
  // 2 plus 1. The base class's own ShowMessage answers 0.
  EXPECT_EQ(dialog.ShowMessageF(2, 1, "%s has %d errors.", "Bank", 3), 3);
  EXPECT_EQ(dialog.shown, "Bank has 3 errors.");
  UL::ATextDialog plain;
  EXPECT_EQ(plain.ShowMessage(3, 3, "x"), 0);
}

}  // namespace
