#include "toolkit/progress.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class RecordingProgress : public GT::IProgress {
 public:
  void Begin() override {
    ++begins;
    position = 0;
  }
  void End() override { ++ends; }
  void SetPosition(int p) override { position = p; }
  int GetPosition() override { return position; }
  int begins = 0, ends = 0, position = -1;
};

class WatchedBare : public GT::IProgress {
 public:
  void SetPosition(int p) override { set.push_back(p); }
  std::vector<int> set;
};

}  // namespace

TEST(Progress, DefaultsDoNothingButStep) {
  WatchedBare bare;
  bare.Step();
  EXPECT_EQ(bare.set, std::vector<int>{1});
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
    GT::CProgressScope scope(&progress);
    EXPECT_EQ(progress.begins, 1);
    throw std::runtime_error("cancelled");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(progress.begins, 1);
  EXPECT_EQ(progress.ends, 1);
}
