#include "qel/view/bitmap.h"

#include "qel/model/environment.h"
#include "qel/view/resource_lookup.h"
#include "toolkit/text_format.h"

CQelBitmap::CQelBitmap() : m_picture(QelGetViewPlatform().MakePicture()) {}

bool CQelBitmap::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelResource::ReadAttributes(pairs)) return false;
  auto fail = [this](const char* message, const std::string& text) {
    ReportError(message, text);
    return false;
  };
  for (auto it = pairs.begin(); it != pairs.end();) {
    const std::string& tag = it->first;
    const std::string& text = it->second;
    int32_t number = 0;
    if (tag == "stateCount") {
      if (!GT::ScanLong(text, number)) return fail("Bitmap state count is invalid.", text);
      if (number <= 0) return fail("Bitmap state count must be greater than 0.", text);
      m_stateCount = number;
    } else if (tag == "direction") {
      if (!GT::ScanLong(text, number)) return fail("Bitmap direction is invalid.", text);
      if (number != 0 && number != 1)
        return fail("Bitmap direction must be 0 (vertical) or 1 (horizontal).", text);
      m_horizontal = number == 1;
    } else if (tag == "mask") {
      if (!GT::ScanLong(text, number)) return fail("Bitmap maskColor is invalid.", text);
      if (number != 0 && number != 1)
        return fail("Bitmap mask must be 0 (do not use) or 1 (use).", text);
      m_mask = number == 1;
    } else if (tag == "xOffsetNumberTableRef" || tag == "yOffsetNumberTableRef") {
      const CQelIntegerTable* table = QelFindNumberTableResource(text);
      if (!table) return fail("Unable to find number table.", text);
      (tag[0] == 'x' ? m_xOffsets : m_yOffsets) = table;
    } else {
      ++it;
      continue;
    }
    it = pairs.erase(it);
  }
  m_picture->SetStates(m_stateCount, m_horizontal, m_mask);
  return true;
}

std::string CQelBitmap::GetFilePath() const {
  std::string file = m_name;
  if (file.find('.') == std::string::npos) file += ".bmp";
  return CQelEnvironment::GetInstance().scriptFolder + "/" + file;
}

bool CQelBitmap::Open() {
  if (m_openCount == 0 && !m_picture->LoadFile(GetFilePath())) return false;
  ++m_openCount;
  return true;
}

void CQelBitmap::Close() {
  if (m_openCount <= 0) return;
  if (--m_openCount == 0) m_picture->Release();
}

void CQelBitmap::DrawState(UL::ADrawInfo& draw, const GT::CPoint& point, int32_t state) {
  GT::CPoint at = point;
  if (m_xOffsets) at.x -= m_xOffsets->GetAt(2 * state);
  if (m_yOffsets) at.y -= m_yOffsets->GetAt(2 * state);
  m_picture->DrawState(draw, at, state);
}

GT::CSize CQelBitmap::GetStateSize(int32_t state) const {
  GT::CSize size = m_picture->GetStateSize();
  if (state < 0) return size;
  if (m_xOffsets) size.cx = m_xOffsets->GetAt(2 * state + 1);
  if (m_yOffsets) size.cy = m_yOffsets->GetAt(2 * state + 1);
  return size;
}

void CQelBitmap::DrawStateCorners(UL::ADrawInfo& draw, const GT::CPoint& point,
                                  const GT::CSize& size, int32_t state) {
  const GT::CSize plain = m_picture->GetStateSize();
  const GT::CPoint origin =
      m_horizontal ? GT::CPoint(state * plain.cx, 0) : GT::CPoint(0, state * plain.cy);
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
