/*
 * Covers the plain value helpers: rounding half away from zero, clamping with bounds in either
 * order, colour parsing and channel arithmetic, rectangles that normalise only on request,
 * component-wise points, and half-open ranges. It also checks CEventSource. Listeners are called
 * in the order they were added, a duplicate add is ignored, and a listener removed during
 * RaiseEvent is not called later in that raise.
 */
#include "toolkit/value_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "toolkit/event_source.h"

namespace {

using GT::CColor;
using GT::CPoint;
using GT::CRect;

TEST(RoundToNearest, HalfAwayFromZero) {
  struct Case {
    double in, out;
  };
  const Case cases[] = {
      {0.5, 1},  {-0.5, -1},  {2.5, 3}, {-2.5, -3},     {2.4999, 2},
      {1.49, 1}, {-1.51, -2}, {0.0, 0}, {1e300, 1e300}, {0.49999999999999994, 1.0}};
  for (const auto& c : cases) EXPECT_EQ(GT::RoundToNearest(c.in), c.out) << c.in;
  // Rounding -0.0 must give positive zero, as signbit shows.
  EXPECT_FALSE(std::signbit(GT::RoundToNearest(-0.0)));
}

TEST(Clamp, EitherBoundOrder) {
  struct Case {
    int v, a, b, clamp, ordered;
  };
  // Clamp works with bounds in either order. ClampOrdered tests the first bound first: a value
  // below it becomes that bound, otherwise a value above the second bound becomes the second. With
  // bounds 10 and 0, 15 gives 0, while -5 and 5 both give 10.
  const Case cases[] = {
      {15, 10, 0, 10, 0}, {-5, 10, 0, 0, 10}, {5, 10, 0, 5, 10},  // ordered: reversed bounds
      {5, 0, 10, 5, 5},   {-1, 0, 10, 0, 0},  {11, 0, 10, 10, 10},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GT::Clamp(c.v, c.a, c.b), c.clamp) << c.v << " " << c.a << " " << c.b;
    EXPECT_EQ(GT::ClampOrdered(c.v, c.a, c.b), c.ordered) << c.v << " " << c.a << " " << c.b;
  }
  EXPECT_EQ(GT::Clamp(int8_t{-100}, int8_t{10}, int8_t{-20}), -20);
  EXPECT_EQ(GT::ClampOrdered(int8_t{100}, int8_t{-5}, int8_t{50}), 50);
  EXPECT_EQ(GT::Min(3, -4), -4);
  EXPECT_EQ(GT::Max(3, -4), 3);
}

TEST(CColor, ParsesThreeOrFourNumbers) {
  struct Case {
    const char* text;
    bool ok;
    CColor out;
  };
  const CColor before(9, 9, 9, 9);
  // Each number keeps its low 8 bits, so 256 gives 0, -1 gives 255 and 300 gives 44. The 0x and
  // leading-zero prefixes read as hex and octal, giving 16 and 8. A failed parse leaves the colour
  // unchanged, and text after the third or fourth number is ignored.
  const Case cases[] = {
      {"255,128,0", true, CColor(255, 128, 0, 255)},
      {"1,2,3,4", true, CColor(1, 2, 3, 4)},
      {"0x10,010,16", true, CColor(16, 8, 16, 255)},
      {"256,-1,300", true, CColor(0, 255, 44, 255)},
      {" 1, 2 ,3", false, before},  // the format's ',' must follow the number directly
      {"1,2,3;4", true, CColor(1, 2, 3, 255)},
      {"1,2", false, before},
      {"", false, before},
      {nullptr, false, before},
  };
  for (const auto& c : cases) {
    CColor color = before;
    EXPECT_EQ(CColor::Parse(c.text, color), c.ok) << (c.text ? c.text : "null");
    EXPECT_EQ(color, c.out) << (c.text ? c.text : "null");
  }
}

TEST(CColor, ChannelArithmetic) {
  // Lighten moves every channel, alpha included, toward 255 by the percentage and truncates:
  // 255*50/100 gives 127.
  EXPECT_EQ(CColor(0, 0, 0, 0).Lighten(50), CColor(127, 127, 127, 127));
  EXPECT_EQ(CColor(10, 20, 30, 40).Lighten(100), CColor(255, 255, 255, 255));
  // Scale multiplies by the percentage and saturates, so 200*150/100=300 becomes 255 and 100
  // becomes 150.
  EXPECT_EQ(CColor(200, 100, 0, 255).Scale(150), CColor(255, 150, 0, 255));
  EXPECT_EQ(CColor(0, 0, 0, 0).Mix(CColor(255, 255, 255, 255), 50), CColor(127, 127, 127, 127));
  EXPECT_EQ(CColor(200, 0, 50, 255).Mix(CColor(0, 200, 50, 0), 0), CColor(200, 0, 50, 255));
  EXPECT_EQ(CColor(200, 0, 50, 255).Mix(CColor(0, 200, 50, 0), 100), CColor(0, 200, 50, 0));
  EXPECT_EQ(CColor(300, -1, 0x1FF, 256), CColor(44, 255, 255, 0));  // low 8 bits kept
}

TEST(CRect, NormaliseOnlyWhenAsked) {
  // The trailing true orders the coordinates so left<=right and top<=bottom. Without it the
  // rectangle keeps the given order, and width and height can be negative.
  const CRect n(10, 20, 0, 5, true);
  EXPECT_EQ(n, CRect(0, 5, 10, 20));
  const CRect raw(10, 20, 0, 5);
  EXPECT_EQ(raw.left, 10);
  EXPECT_EQ(raw.Width(), -10);
  EXPECT_EQ(raw.Height(), -15);
  EXPECT_EQ(CRect(CPoint(5, 6), CPoint(1, 2), true), CRect(1, 2, 5, 6));
  CRect r(1, 2, 11, 22);
  r.Offset(CPoint(-1, 3));
  EXPECT_EQ(r, CRect(0, 5, 10, 25));
  EXPECT_EQ(r.Size(), GT::CSize(10, 20));
}

TEST(CPoint, ComponentWise) {
  CPoint p(1, 2);
  p += CPoint(10, 20);
  EXPECT_EQ(p, CPoint(11, 22));
  EXPECT_EQ(p - CPoint(1, 2), CPoint(10, 20));
  EXPECT_EQ(p + CPoint(-11, -22), CPoint(0, 0));
}

TEST(CRange, HalfOpenEitherOrder) {
  struct Case {
    int first, end, x;
    bool in;
  };
  const Case cases[] = {{0, 10, 0, true},   {0, 10, 9, true}, {0, 10, 10, false},
                        {0, 10, -1, false}, {10, 0, 0, true}, {10, 0, 10, false},
                        {5, 5, 5, false}};
  for (const auto& c : cases)
    EXPECT_EQ(GT::CRange<int>(c.first, c.end).Contains(c.x), c.in)
        << c.first << " " << c.end << " " << c.x;
}

struct Ping {
  int value = 0;
};

class Recorder : public GT::IEventListenerX<Ping> {
 public:
  Recorder(std::vector<int>* log, int id) : m_log(log), m_id(id) {}
  void OnEvent(Ping& e) override {
    m_log->push_back(m_id * 100 + e.value);
    // Removing a listener inside OnEvent changes the source's list while RaiseEvent is walking it.
    if (m_remove) m_source->RemoveListener(m_remove);
  }
  GT::CEventSource<Ping>* m_source = nullptr;
  GT::IEventListenerX<Ping>* m_remove = nullptr;

 private:
  std::vector<int>* m_log;
  int m_id;
};

TEST(CEventSource, CallsListenersInOrderAndSurvivesRemovalDuringRaise) {
  std::vector<int> log;
  GT::CEventSource<Ping> source;
  Recorder a(&log, 1), b(&log, 2), c(&log, 3);
  source.AddListener(&a);
  source.AddListener(&b);
  source.AddListener(&c);
  source.AddListener(&a);  // no second entry
  a.m_source = &source;
  a.m_remove = &b;  // a removes b before b's turn
  Ping ping{7};
  source.RaiseEvent(ping);
  // a (id 1) runs first and removes b, so only 107 and 307 are logged. The duplicate add of a gave
  // no second call.
  EXPECT_EQ(log, (std::vector<int>{107, 307}));
  log.clear();
  a.m_remove = nullptr;
  source.RemoveListener(&a);
  source.RaiseEvent(ping);
  EXPECT_EQ(log, (std::vector<int>{307}));
}

}  // namespace
