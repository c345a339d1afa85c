/*
 * Tests the progress interface's default behaviour through two small subclasses, checks the shared
 * null progress object, and checks the scope guard that pairs Begin with End even when a throw
 * leaves the block.
 */
#include "toolkit/progress.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Records Begin and End calls and stores the position, so the inherited Step can be watched moving
// it.
class RecordingProgress : public GT::IProgress {
 public:
  void Begin() override {
    ++m_begins;
    m_position = 0;
  }
  void End() override { ++m_ends; }
  void SetPosition(int p) override { m_position = p; }
  int GetPosition() override { return m_position; }
  int m_begins = 0, m_ends = 0, m_position = -1;
};

// Overrides only SetPosition, so every other call falls through to the base defaults; m_set
// records what Step passed down.
class WatchedBare : public GT::IProgress {
 public:
  void SetPosition(int p) override { m_set.push_back(p); }
  std::vector<int> m_set;
};

}  // namespace

TEST(Progress, DefaultsDoNothingButStep) {
  WatchedBare bare;
  bare.Step();
  // No position was ever stored, so the default GetPosition gives 0 and the single Step stores 0 +
  // 1.
  EXPECT_EQ(bare.m_set, std::vector<int>{1});
  GT::IProgress& null = GT::GetNullProgress();
  null.Begin();
  null.SetRange(10);
  null.Step();
  null.SetTitle("t");
  null.ShowCancel(true);
  EXPECT_EQ(null.GetRange(), 0);
  EXPECT_EQ(null.GetPosition(), 0);
  EXPECT_EQ(null.GetTitle(), "");
  EXPECT_EQ(null.GetText(), "");
  EXPECT_FALSE(null.IsCancelShown());
  EXPECT_FALSE(null.IsCancelled());
  // Each call returns the same address, so all callers share one null object.
  EXPECT_EQ(&null, &GT::GetNullProgress());
}

TEST(Progress, StepCountsThroughPosition) {
  RecordingProgress progress;
  progress.Begin();
  for (int i = 0; i < 3; ++i) progress.Step();
  EXPECT_EQ(progress.GetPosition(), 3);
}

TEST(Progress, ScopeEndsOnceEvenOnException) {
  RecordingProgress progress;
  try {
    // The guard calls Begin on construction and End when the throw unwinds it.
    GT::CProgressScope scope(&progress);
    EXPECT_EQ(progress.m_begins, 1);
    throw std::runtime_error("cancelled");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(progress.m_begins, 1);
  EXPECT_EQ(progress.m_ends, 1);
}
