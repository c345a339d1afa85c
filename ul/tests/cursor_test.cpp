#include "ul/cursor.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace {

// A stack that records what it shows.
class RecordingCursor : public UL::ACursor {
 public:
  void ResetCursor() override {
    m_stack.clear();
    ApplyCursor(0);
  }
  void ApplyCursor(int32_t id) override { applied.push_back(id); }
  void SetNextToken(int32_t token) { m_nextToken = token; }
  std::vector<int32_t> applied;
};

class RecordingChanger : public UL::ICursorChanger {
 public:
  void OnCursorPoint(const GT::CPoint& p) override { points.push_back(p); }
  std::vector<GT::CPoint> points;
};

TEST(CursorStack, PushReleaseAndRefresh) {
  RecordingCursor set;
  RecordingChanger a, b;
  EXPECT_FALSE(set.HasCursor());
  EXPECT_EQ(set.GetTopToken(), -1);
  set.RefreshCursor(GT::CPoint(1, 1));  // empty: shows nothing, tells nobody
  EXPECT_TRUE(set.applied.empty());

  EXPECT_EQ(set.PushCursor(5, &a), 0);
  EXPECT_EQ(set.PushCursor(7, &b), 1);
  EXPECT_EQ(set.GetTopToken(), 1);
  EXPECT_EQ(set.applied, (std::vector<int32_t>{5, 7}));

  set.RefreshCursor(GT::CPoint(3, 4));  // the top's cursor again, and its changer hears the point
  EXPECT_EQ(set.applied.back(), 7);
  EXPECT_TRUE(a.points.empty());
  ASSERT_EQ(b.points.size(), 1u);
  EXPECT_EQ(b.points[0], GT::CPoint(3, 4));

  set.ReleaseCursor(0);  // below the top: removed, the top shown again
  EXPECT_EQ(set.applied.back(), 7);
  EXPECT_EQ(set.GetTopToken(), 1);
  set.ReleaseCursor(42);  // unknown: nothing removed, still re-applied
  EXPECT_EQ(set.applied.size(), 5u);
  EXPECT_EQ(set.GetTopToken(), 1);
  set.ReleaseCursor(1);  // last entry: the arrow
  EXPECT_EQ(set.applied.back(), 0);
  EXPECT_FALSE(set.HasCursor());
  set.ReleaseCursor(1);  // on an empty stack: the arrow again
  EXPECT_EQ(set.applied.size(), 7u);
  EXPECT_EQ(set.applied.back(), 0);
}

TEST(CursorStack, TokensWrapToZero) {
  RecordingCursor set;
  set.SetNextToken(std::numeric_limits<int32_t>::max());
  EXPECT_EQ(set.PushCursor(1, nullptr), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(set.PushCursor(1, nullptr), 0);
  set.RefreshCursor(GT::CPoint());  // a null changer is not called
}

TEST(CursorSet, DefinitionsOfTheNineteenIds) {
  UL::CCursor set;
  struct Case {
    int32_t id;
    bool system;
    int resource;
  };
  const Case cases[] = {
      {0, true, 32512},   {1, true, 32514},   {2, true, 32513},   {3, true, 32515},
      {4, false, 26638},  {5, false, 26637},  {6, false, 26645},  {7, false, 26644},
      {8, false, 26646},  {9, false, 26642},  {10, false, 26643}, {11, false, 26634},
      {12, false, 26635}, {13, false, 26629}, {14, false, 26630}, {15, false, 26632},
      {16, false, 26641}, {17, false, 26640}, {18, false, 26639}};
  for (const Case& c : cases) {
    const UL::CCursor::Definition* d = set.FindDefinition(c.id);
    ASSERT_NE(d, nullptr) << c.id;
    EXPECT_EQ(d->system, c.system) << c.id;
    EXPECT_EQ(d->resourceId, c.resource) << c.id;
  }
  EXPECT_EQ(set.FindDefinition(19), nullptr);
  set.ApplyCursor(19);  // undefined: the cursor stays
  EXPECT_EQ(set.GetShownId(), -1);
  set.DefineCursor(19, 0x12345);  // only the low 16 bits
  EXPECT_EQ(set.FindDefinition(19)->resourceId, 0x2345);
  EXPECT_FALSE(set.FindDefinition(19)->system);
  set.PushCursor(3, nullptr);
  set.ResetCursor();
  EXPECT_FALSE(set.HasCursor());
  EXPECT_EQ(set.GetShownId(), 0);
}

// The changers work on the process-wide set; each test leaves it empty.
class CursorChangerTest : public ::testing::Test {
 protected:
  void SetUp() override { Set().ResetCursor(); }
  void TearDown() override { Set().ResetCursor(); }
  static UL::CCursor& Set() { return static_cast<UL::CCursor&>(UL::ICursor::GetInstance()); }
};

TEST_F(CursorChangerTest, WaitCursorsEndInEitherOrder) {
  {
    auto first = std::make_unique<UL::CWaitCursor>();
    auto second = std::make_unique<UL::CWaitCursor>();
    EXPECT_EQ(Set().GetShownId(), UL::kCursorWait);
    first.reset();  // the second's entry is on top: still waiting
    EXPECT_EQ(Set().GetShownId(), UL::kCursorWait);
    EXPECT_TRUE(Set().HasCursor());
    second.reset();
    EXPECT_EQ(Set().GetShownId(), UL::kCursorArrow);
    EXPECT_FALSE(Set().HasCursor());
  }
  {
    UL::CWaitCursor outer;
    { UL::CWaitCursor inner; }
    EXPECT_EQ(Set().GetShownId(), UL::kCursorWait);
  }
  EXPECT_EQ(Set().GetShownId(), UL::kCursorArrow);
}

TEST_F(CursorChangerTest, ChangeCursorPushesOnlyWhenNeeded) {
  UL::ACursorChanger changer;
  changer.ChangeCursor(2);
  const int32_t token = changer.GetToken();
  EXPECT_EQ(Set().GetTopToken(), token);
  changer.ChangeCursor(2);  // already on top with that id
  EXPECT_EQ(changer.GetToken(), token);
  changer.ChangeCursor(3);  // another id: released and pushed anew
  EXPECT_NE(changer.GetToken(), token);
  EXPECT_EQ(changer.GetCursorId(), 3);
  EXPECT_EQ(Set().GetShownId(), 3);

  UL::ACursorChanger other;
  other.ChangeCursor(2);
  changer.ChangeCursor(3);  // held below the top: moves back on top
  EXPECT_EQ(Set().GetTopToken(), changer.GetToken());
  EXPECT_EQ(Set().GetShownId(), 3);
  changer.RestoreCursor();
  EXPECT_EQ(changer.GetToken(), -1);
  EXPECT_EQ(Set().GetShownId(), 2);
  changer.RestoreCursor();  // holds nothing: nothing happens
  EXPECT_EQ(Set().GetShownId(), 2);
}

// A changer destroyed while it holds an entry must not stay on the stack, where a refresh
// would call it after its death.
class PointChanger : public UL::ACursorChanger {
 public:
  void OnCursorPoint(const GT::CPoint&) override { ++calls; }
  int calls = 0;
};

TEST_F(CursorChangerTest, DestroyedChangerLeavesTheStack) {
  auto changer = std::make_unique<PointChanger>();
  changer->ChangeCursor(3);
  Set().RefreshCursor(GT::CPoint(1, 2));
  EXPECT_EQ(changer->calls, 1);
  changer.reset();
  EXPECT_FALSE(Set().HasCursor());
  EXPECT_EQ(Set().GetShownId(), UL::kCursorArrow);
  Set().RefreshCursor(GT::CPoint(1, 2));  // would reach the dead changer
}

}  // namespace
