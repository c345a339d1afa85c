/*
 * Checks that each UI service accessor returns one object for the whole process. It also checks
 * that installing the monitor output routes the framework's lines to the monitor sink, and that
 * removing it restores another output.
 */
#include <gtest/gtest.h>

#include "app/ui_services.h"
#include "qel/model/monitor_out.h"

namespace {

TEST(UiServices, EachAccessorAnswersOneObject) {
  EXPECT_EQ(&CTextDialogA::GetInstance(), &CTextDialogA::GetInstance());
  EXPECT_EQ(&GetMonitorSink(), &GetMonitorSink());
  EXPECT_EQ(&GetProgressBar(), &GetProgressBar());
  EXPECT_EQ(&GetTimerTextOut(), &GetTimerTextOut());
  // The monitor sink and the timed text are separate objects.
  EXPECT_NE(static_cast<GT::ITextOut*>(&GetMonitorSink()),
            static_cast<GT::ITextOut*>(&GetTimerTextOut()));
}

TEST(UiServices, FrameworkLinesGoToTheMonitorSinkWithoutAWindow) {
  InstallMonitorTextOut(true);
  EXPECT_EQ(&GetMonitorTextOut(), static_cast<GT::ITextOut*>(&GetMonitorSink()));
  // A view error before any window exists is accepted and changes nothing the user sees.
  GetMonitorTextOut().Printf("%s : %s\n", "Unable to associate view.", "main.x");
  InstallMonitorTextOut(false);
  EXPECT_NE(&GetMonitorTextOut(), static_cast<GT::ITextOut*>(&GetMonitorSink()));
}

}  // namespace
