#pragma once
// Small value types passed around by the window, panel and application code:
// colours, integer geometry, ranges, clamping.
#include <cstdint>
#include <string>

// Windows and GDI+ records, converted only by the Windows build.
struct tagPOINT;
struct tagSIZE;
struct tagRECT;
namespace Gdiplus {
class Point;
class Rect;
}  // namespace Gdiplus

namespace GT {

// Rounds half away from zero: x < 0 gives ceil(x - 0.5), otherwise floor(x + 0.5).
double RoundToNearest(double value);

int Clamp(int value, int a, int b);  // bounds in either order
int ClampOrdered(int value, int low, int high);  // bounds taken as given
int8_t Clamp(int8_t value, int8_t a, int8_t b);
int8_t ClampOrdered(int8_t value, int8_t low, int8_t high);
inline int Min(int a, int b) { return a < b ? a : b; }
inline int Max(int a, int b) { return a > b ? a : b; }

// Four 8-bit channels; alpha 255 is opaque.
class CColor {
 public:
  CColor() = default;
  CColor(int red, int green, int blue, int alpha = 255)
      : r(static_cast<uint8_t>(red)),
        g(static_cast<uint8_t>(green)),
        b(static_cast<uint8_t>(blue)),
        a(static_cast<uint8_t>(alpha)) {}

  bool operator==(const CColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const CColor& o) const { return !(*this == o); }

  CColor Lighten(int percent) const;
  CColor Scale(int percent) const;
  CColor Mix(const CColor& other, int percent) const;

  // "r,g,b[,a]" with C integer syntax; needs three numbers, alpha defaults to 255.
  // The colour is left as it was on failure.
  static bool Parse(const char* text, CColor& color);
  static bool Parse(const std::string& text, CColor& color) { return Parse(text.c_str(), color); }

  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;
};

class CPoint {
 public:
  CPoint() = default;
  CPoint(int32_t px, int32_t py) : x(px), y(py) {}

  CPoint operator+(const CPoint& o) const { return CPoint(x + o.x, y + o.y); }
  CPoint operator-(const CPoint& o) const { return CPoint(x - o.x, y - o.y); }
  CPoint& operator+=(const CPoint& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }

  // Member-by-member copies to and from the platform records (Windows build).
  static CPoint FromPOINT(const tagPOINT& p);
  void ToPOINT(tagPOINT& p) const;
  Gdiplus::Point ToGdiplusPoint() const;
  bool operator!=(const CPoint& o) const { return !(*this == o); }

  int32_t x = 0;
  int32_t y = 0;
};

class CSize {
 public:
  CSize() = default;
  CSize(int32_t w, int32_t h) : cx(w), cy(h) {}
  bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }

  static CSize FromSIZE(const tagSIZE& s);
  void ToSIZE(tagSIZE& s) const;
  bool operator!=(const CSize& o) const { return !(*this == o); }

  int32_t cx = 0;
  int32_t cy = 0;
};

// Width and height are right - left and bottom - top, as with the Windows
// rectangle; only the constructors' normalise flag and Normalize() order the edges.
class CRect {
 public:
  CRect() = default;
  CRect(int32_t l, int32_t t, int32_t r, int32_t b, bool normalize = false)
      : left(l), top(t), right(r), bottom(b) {
    if (normalize) Normalize();
  }
  CRect(const CPoint& topLeft, const CPoint& bottomRight, bool normalize = false)
      : CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y, normalize) {}

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  void Normalize();
  void Offset(const CPoint& delta);

  // Copies never normalise: a reversed rectangle stays reversed.
  static CRect FromRECT(const tagRECT& r);
  void ToRECT(tagRECT& r) const;
  static CRect FromGdiplusRect(const Gdiplus::Rect& r);
  Gdiplus::Rect ToGdiplusRect() const;

  bool operator==(const CRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const CRect& o) const { return !(*this == o); }

  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// A half-open interval whose ends may come in either order.
template <class T>
class CRange {
 public:
  CRange() = default;
  CRange(T f, T e) : first(f), end(e) {}
  virtual ~CRange() = default;

  bool Contains(T x) const {
    const T lo = first < end ? first : end;
    const T hi = first < end ? end : first;
    return lo <= x && x < hi;
  }

  T first{};
  T end{};
};

}  // namespace GT
