/*
 * Loads a picture file from the script folder and cuts it into equal states, each drawn with an
 * optional offset and extent taken from two number tables. The picture object exists from
 * construction, so ReadAttributes can tell it the state count, direction and mask before anything
 * is loaded. Open and Close keep a count of users: the file loads at the first Open and is
 * released when the count falls back to 0. Drawing needs an open picture; DrawStateCorners can
 * draw a state at another size by keeping its four corners.
 */
#include "qel/view/bitmap.h"

#include <limits>

#include "qel/model/environment.h"
#include "qel/view/attribute_schema.h"
#include "qel/view/resource_lookup.h"
#include "toolkit/text_format.h"

CQelBitmap::CQelBitmap() : m_picture(QelGetViewPlatform().MakePicture()) {}

bool CQelBitmap::ReadOffsets(const std::string& name, const CQelIntegerTable*& offsets) {
  // The lookup result is stored even when it fails, so a missing table leaves the member null and
  // no offsets apply.
  offsets = QelFindNumberTableResource(name);
  if (offsets) return true;
  ReportError("Unable to find number table.", name);
  return false;
}

bool CQelBitmap::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelResource::ReadAttributes(pairs)) return false;
  using A = QelAttribute<CQelBitmap>;
  // Captureless lambdas become plain function pointers, so the static attribute rows can reach the
  // private ReadOffsets; they are built once and shared by every bitmap.
  static bool (*const readXOffsets)(CQelBitmap&, const std::string&) = [](CQelBitmap& self,
                                                                          const std::string& text) {
    return self.ReadOffsets(text, self.m_xOffsets);
  };
  static bool (*const readYOffsets)(CQelBitmap&, const std::string&) = [](CQelBitmap& self,
                                                                          const std::string& text) {
    return self.ReadOffsets(text, self.m_yOffsets);
  };
  static const A kRows[] = {
      A::Int<&CQelBitmap::m_stateCount>("stateCount", "Bitmap state count is invalid.", 1,
                                        std::numeric_limits<int32_t>::max(),
                                        "Bitmap state count must be greater than 0."),
      A::Switch<&CQelBitmap::m_horizontal>(
          "direction", "Bitmap direction is invalid.",
          "Bitmap direction must be 0 (vertical) or 1 (horizontal)."),
      A::Switch<&CQelBitmap::m_mask>("mask", "Bitmap maskColor is invalid.",
                                     "Bitmap mask must be 0 (do not use) or 1 (use)."),
      A::Custom("xOffsetNumberTableRef", readXOffsets),
      A::Custom("yOffsetNumberTableRef", readYOffsets),
  };
  if (!QelReadAttributes(*this, kRows, pairs)) return false;
  // Runs only after every row has read, so the picture is cut with the final count, direction and
  // mask.
  m_picture->SetStates(m_stateCount, m_horizontal, m_mask);
  return true;
}

std::string CQelBitmap::GetFilePath() const {
  std::string file = m_name;
  // Any dot anywhere in the name counts: "knob" becomes "knob.bmp" and "knob.png" stays as it is.
  if (file.find('.') == std::string::npos) file += ".bmp";
  return CQelEnvironment::GetInstance().scriptFolder + "/" + file;
}

bool CQelBitmap::Open() {
  // Later Opens only add to the count; the first one loads the file and checks its size.
  if (m_openCount == 0) {
    if (!m_picture->LoadFile(GetFilePath())) return false;
    // A state's size becomes the size of controls and a step of their geometry: it keeps to the
    // script's coordinate range, whatever the file's header claims.
    const GT::CSize size = m_picture->GetStateSize();
    if (!QelIsCoordinate(size.cx) || !QelIsCoordinate(size.cy)) {
      // Releasing before failing leaves the count at 0, so the next Open tries the load again.
      m_picture->Release();
      ReportError("Bitmap size is out of range.", GT::FormatString("%d,%d", size.cx, size.cy));
      return false;
    }
  }
  ++m_openCount;
  return true;
}

void CQelBitmap::Close() {
  // Extra Closes at a count of 0 do nothing, so the count never goes negative.
  if (m_openCount <= 0) return;
  if (--m_openCount == 0) m_picture->Release();
}

void CQelBitmap::DrawState(UL::ADrawInfo& draw, const GT::CPoint& point, int32_t state) {
  GT::CPoint at = point;
  // Entry 2n holds state n's offset, which is subtracted: with an x entry of 4 for state 3, the
  // state is drawn 4 pixels left of the point.
  if (m_xOffsets) at.x -= m_xOffsets->GetAt(2 * state);
  if (m_yOffsets) at.y -= m_yOffsets->GetAt(2 * state);
  m_picture->DrawState(draw, at, state);
}

GT::CSize CQelBitmap::GetStateSize(int32_t state) const {
  GT::CSize size = m_picture->GetStateSize();
  if (state < 0) return size;
  // Entry 2n + 1 replaces the plain extent along that axis; an axis with no table keeps the
  // picture's state size.
  if (m_xOffsets) size.cx = m_xOffsets->GetAt(2 * state + 1);
  if (m_yOffsets) size.cy = m_yOffsets->GetAt(2 * state + 1);
  return size;
}

void CQelBitmap::DrawStateCorners(UL::ADrawInfo& draw, const GT::CPoint& point,
                                  const GT::CSize& size, int32_t state) {
  const GT::CSize plain = m_picture->GetStateSize();
  // States lie side by side along the strip: the third state (state 2) of a horizontal strip with
  // 20-pixel states starts at x 40.
  const GT::CPoint origin =
      m_horizontal ? GT::CPoint(state * plain.cx, 0) : GT::CPoint(0, state * plain.cy);
  // The left and top pieces take the smaller half of an odd extent. For a width of 15, hw is 7 and
  // rw is 8: columns 0 to 6 of the state go left and its last 8 columns go right.
  const int32_t hw = size.cx / 2;
  const int32_t hh = size.cy / 2;
  const int32_t rw = size.cx - hw;  // right piece width
  const int32_t bh = size.cy - hh;  // bottom piece height
  m_picture->Draw(draw, point, GT::CSize(hw, hh), origin);
  m_picture->Draw(draw, point + GT::CPoint(hw, 0), GT::CSize(rw, hh),
                  origin + GT::CPoint(plain.cx - rw, 0));
  m_picture->Draw(draw, point + GT::CPoint(0, hh), GT::CSize(hw, bh),
                  origin + GT::CPoint(0, plain.cy - bh));
  m_picture->Draw(draw, point + GT::CPoint(hw, hh), GT::CSize(rw, bh),
                  origin + GT::CPoint(plain.cx - rw, plain.cy - bh));
}
