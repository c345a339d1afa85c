/*
 * Free helpers for half-away rounding and clamping, plus CColor's channel arithmetic and parsing.
 * Each colour operation computes all four channels, alpha included, in int and keeps only the low
 * 8 bits of each result.
 */
#include "toolkit/value_types.h"

#include <cmath>
#include <utility>

#include "toolkit/number_core.h"

namespace GT {

double RoundToNearest(double value) {
  // 2.5 gives floor(3.0) = 3; -2.5 gives ceil(-3.0) = -3.
  return value < 0.0 ? std::ceil(value - 0.5) : std::floor(value + 0.5);
}

int Clamp(int value, int a, int b) {
  // Reversed bounds are swapped: Clamp(5, 10, 0) becomes ClampOrdered(5, 0, 10) = 5.
  if (b < a) return ClampOrdered(value, b, a);
  return ClampOrdered(value, a, b);
}

// With low above high the low test wins: ClampOrdered(5, 10, 0) returns 10.
int ClampOrdered(int value, int low, int high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

int8_t Clamp(int8_t value, int8_t a, int8_t b) {
  return static_cast<int8_t>(
      Clamp(static_cast<int>(value), static_cast<int>(a), static_cast<int>(b)));
}

int8_t ClampOrdered(int8_t value, int8_t low, int8_t high) {
  return static_cast<int8_t>(
      ClampOrdered(static_cast<int>(value), static_cast<int>(low), static_cast<int>(high)));
}

namespace {
// Truncates without saturating: 300 becomes 44.
uint8_t Low8(int v) { return static_cast<uint8_t>(v); }
}  // namespace

CColor CColor::Lighten(int percent) const {
  // Moves each channel toward 255 by percent of the gap: c = 100 at 50 gives 100 + 155 * 50 / 100
  // = 177.
  auto ch = [percent](int c) { return c + (255 - c) * percent / 100; };
  CColor out;
  out.r = Low8(ch(r));
  out.g = Low8(ch(g));
  out.b = Low8(ch(b));
  out.a = Low8(ch(a));
  return out;
}

CColor CColor::Scale(int percent) const {
  // Results above 255 are capped: c = 200 at 150 gives 300, then 255.
  auto ch = [percent](int c) { return Min(c * percent / 100, 255); };
  CColor out;
  out.r = Low8(ch(r));
  out.g = Low8(ch(g));
  out.b = Low8(ch(b));
  out.a = Low8(ch(a));
  return out;
}

CColor CColor::Mix(const CColor& other, int percent) const {
  // Percent 0 keeps this colour and 100 gives other; integer division truncates toward zero.
  auto ch = [percent](int c1, int c2) { return c1 + percent * (c2 - c1) / 100; };
  CColor out;
  out.r = Low8(ch(r, other.r));
  out.g = Low8(ch(g, other.g));
  out.b = Low8(ch(b, other.b));
  out.a = Low8(ch(a, other.a));
  return out;
}

bool CColor::Parse(const char* text, CColor& color) {
  if (!text) return false;
  int32_t v[4] = {0, 0, 0, 255};
  int32_t* outs[] = {&v[0], &v[1], &v[2], &v[3]};
  // Fewer than three numbers fails before color is written; each value is then narrowed by the
  // constructor, so 256 becomes 0.
  const int n = detail::ScanIntegers(text, "%i,%i,%i,%i", outs, 4);
  if (n < 3) return false;
  color = CColor(v[0], v[1], v[2], n == 4 ? v[3] : 255);
  return true;
}

void CRect::Normalize() {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
}

void CRect::Offset(const CPoint& delta) {
  left += delta.x;
  right += delta.x;
  top += delta.y;
  bottom += delta.y;
}

}  // namespace GT
