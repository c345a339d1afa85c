/*
 * Cuts one picture into a strip of equal states and draws a chosen state. It also fits a size to
 * an aspect ratio and copies 32-bit pixels between bottom-up buffers by nearest neighbour.
 * CStatePicture owns its APicture and works out the state size from the picture's current size on
 * every call, so a picture loaded after construction is cut afresh. DrawState turns the index into
 * offsets within the strip; with a mask it passes both offsets to DrawMasked.
 */
#include "ul/picture.h"

#include <algorithm>
#include <utility>

namespace UL {

CStatePicture::CStatePicture(int32_t count, bool isHorizontal, bool hasMask)
    : CStatePicture(std::unique_ptr<APicture>(CreatePicture()), count, isHorizontal, hasMask) {}

CStatePicture::CStatePicture(std::unique_ptr<APicture> picture, int32_t count, bool isHorizontal,
                             bool hasMask)
    : stateCount(count), horizontal(isHorizontal), mask(hasMask), m_picture(std::move(picture)) {}

CStatePicture::~CStatePicture() = default;

GT::CSize CStatePicture::GetStateSize() const {
  GT::CSize size = m_picture->GetSize();
  // A stateCount of 0 or less divides as 1, so the division never divides by zero. Example: a
  // horizontal masked strip of 96x32 with 3 states gives states of 32x16.
  const int32_t count = stateCount > 0 ? stateCount : 1;
  if (horizontal) {
    size.cx /= count;
    if (mask) size.cy /= 2;
  } else {
    size.cy /= count;
    if (mask) size.cx /= 2;
  }
  return size;
}

void CStatePicture::DrawState(ADrawInfo& info, const GT::CPoint& dest, int32_t index) {
  const GT::CSize size = GetStateSize();
  const GT::CPoint image =
      horizontal ? GT::CPoint(index * size.cx, 0) : GT::CPoint(0, index * size.cy);
  if (!mask) {
    m_picture->Draw(info, dest, size, image);
    return;
  }
  // Example for that strip at index 2: the image comes from (64, 0) and its mask from (64, 16), in
  // the bottom half.
  const GT::CPoint maskOffset =
      horizontal ? GT::CPoint(index * size.cx, size.cy) : GT::CPoint(size.cx, index * size.cy);
  m_picture->DrawMasked(info, dest, size, image, maskOffset);
}

GT::CSize FitSizeToAspect(const GT::CSize& size, const GT::CSize& target) {
  if (size == target) return target;
  const double cx = static_cast<double>(target.cx) / size.cx;
  const double cy = static_cast<double>(target.cy) / size.cy;
  // Example: size 200x100 into target 100x100 gives scales 0.5 and 1.0, so the width binds and the
  // answer is 100x50.
  if (cx > cy) return GT::CSize(static_cast<int32_t>(size.cx * cy), target.cy);
  return GT::CSize(target.cx, static_cast<int32_t>(size.cy * cx));
}

void ResamplePixels(const uint32_t* source, const GT::CSize& sourceSize, int32_t sourceRowLength,
                    uint32_t* dest, const GT::CSize& destSize, int32_t destRowLength) {
  // The width check keeps the fixed columns table within its bound.
  if (!source || !dest || destSize.cx > kMaxResampleWidth) return;
  const double sx = static_cast<double>(sourceSize.cx) / destSize.cx;
  const double sy = static_cast<double>(sourceSize.cy) / destSize.cy;
  if (!(sx > 0.0) || !(sy > 0.0)) return;
  // Centred sampling; both origins come out as 0 up to rounding.
  const double x0 = sourceSize.cx * 0.5 - (destSize.cx * 0.5) * sx;
  const double y0 = sourceSize.cy * 0.5 - (destSize.cy * 0.5) * sy;
  // Column offsets are worked out once and shared by every row. With source width 4 and
  // destination width 2, sx is 2, and the columns are 0 and 2.
  int32_t columns[kMaxResampleWidth];
  double t = x0 * sx;
  for (int32_t i = 0; i < destSize.cx; ++i) {
    columns[i] = static_cast<int32_t>(t);
    t += sx;
  }
  const int32_t rowCorrection = static_cast<int32_t>(y0 * sy);
  double y = y0;
  for (int32_t j = 0; j < destSize.cy; ++j, y += sy) {
    const int32_t xr = static_cast<int32_t>(x0);
    const int32_t yr = static_cast<int32_t>(y);
    int32_t first = 0;
    if (x0 < 0.0 || y < 0.0) first = std::max(static_cast<int32_t>(-x0 / sx) + 1, 0);
    const int32_t sourceRow = yr + rowCorrection;
    if (sourceRow < 0 || sourceRow >= sourceSize.cy) continue;
    // Both buffers are bottom-up, so image row r lies at memory row height - 1 - r.
    const uint32_t* from =
        source + static_cast<ptrdiff_t>(sourceSize.cy - 1 - sourceRow) * sourceRowLength;
    uint32_t* to = dest + static_cast<ptrdiff_t>(destSize.cy - 1 - j) * destRowLength;
    for (int32_t i = first; i < destSize.cx; ++i) {
      const int32_t sourceColumn = xr + columns[i];
      if (sourceColumn >= 0 && sourceColumn < sourceSize.cx) to[i] = from[sourceColumn];
    }
  }
}

}  // namespace UL
