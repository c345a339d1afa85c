#include "qel/view/text_writer.h"

#include <algorithm>
#include <cctype>

#include "qel/view/bitmap.h"
#include "qel/view/resource_lookup.h"
#include "toolkit/string_ops.h"
#include "toolkit/text_format.h"

namespace {

std::string Lower(const std::string& text) {
  std::string out = GT::Trim(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The position of the trimmed, case-folded word among three, or -1.
int32_t FindWord(const std::string& text, const char* const (&words)[3]) {
  const std::string word = Lower(text);
  for (int32_t i = 0; i < 3; ++i)
    if (word == words[i]) return i;
  return -1;
}

}  // namespace

bool CQelTextWriter::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelResource::ReadAttributes(pairs)) return false;
  auto fail = [this](const char* message, const std::string& text) {
    ReportError(message, text);
    return false;
  };
  static const char* const kHorizontal[3] = {"left", "center", "right"};
  static const char* const kVertical[3] = {"top", "center", "bottom"};
  static const char* const kBoolean[3] = {"false", "true", ""};
  for (auto it = pairs.begin(); it != pairs.end();) {
    const std::string& tag = it->first;
    const std::string& text = it->second;
    if (tag == "fontFaceName") {
      m_settings.face = GT::Trim(text);
      // An empty face is reported but does not stop the build: the platform's default is used.
      if (m_settings.face.empty()) ReportError("Text writer fontFaceName is invalid.", text);
    } else if (tag == "fontHeight") {
      if (!GT::ScanLong(text, m_settings.height))
        return fail("Text writer fontHeight is invalid.", text);
    } else if (tag == "fontColor") {
      if (!GT::CColor::Parse(text, m_settings.color))
        return fail("Text writer fontColor is invalid.", text);
    } else if (tag == "backColor" || tag == "backgroundColor") {
      if (!GT::CColor::Parse(text, m_settings.backColor))
        return fail("Text writer backColor is invalid.", text);
    } else if (tag == "verticalFont") {
      const int32_t word = FindWord(text, kBoolean);
      if (word != 0 && word != 1) return fail("Text writer verticalFont is invalid.", text);
      m_settings.vertical = word == 1;
    } else if (tag == "alignH" || tag == "textAlignmentHorizontal" || tag == "textAlignment") {
      const int32_t word = FindWord(text, kHorizontal);
      if (word < 0) return fail("Text writer alignH is invalid.", text);
      m_settings.alignH = word;
    } else if (tag == "alignV" || tag == "textAlignmentVertical") {
      const int32_t word = FindWord(text, kVertical);
      if (word < 0) return fail("Text writer alignV is invalid.", text);
      m_settings.alignV = word;
    } else if (tag == "truncate") {
      int32_t number = 0;
      if (!GT::ScanLong(text, number)) return fail("Text writer truncate is invalid.", text);
      m_settings.truncate = number != 0;
    } else if (tag == "bitmapRef") {
      m_bitmapFont = QelFindBitmapResource(text);
      if (!m_bitmapFont) return fail("Unable to find bitmap.", text);
    } else {
      ++it;
      continue;
    }
    it = pairs.erase(it);
  }
  if (m_bitmapFont && !m_bitmapFont->Open()) {
    m_bitmapFont = nullptr;
    ReportError("Unable to create bitmap.");
    return false;
  }
  m_writer = QelGetViewPlatform().MakeFontWriter();
  if (!m_writer->Create(m_settings)) {
    ReportError("Unable to create font.");
    return false;
  }
  return true;
}

int32_t CQelTextWriter::GetCharacterState(unsigned char c, int32_t stateCount) {
  int32_t code = c;
  if (code == 127)
    code = 126;
  else if (code < 32 || code > 127)
    code = 32;
  return std::min(code - 32, stateCount - 1);
}

void CQelTextWriter::DrawText(UL::ADrawInfo& draw, const GT::CRect& rect, const std::string& text) {
  if (m_bitmapFont) {
    DrawBitmapText(draw, rect, text);
  } else if (m_writer) {
    m_writer->DrawText(draw, rect, text);
  }
}

void CQelTextWriter::DrawBitmapText(UL::ADrawInfo& draw, const GT::CRect& rect,
                                    const std::string& text) {
  GT::CPoint pen(rect.left, rect.top);
  const int32_t count = m_bitmapFont->GetStateCount();
  for (const char c : text) {
    const int32_t state = GetCharacterState(static_cast<unsigned char>(c), count);
    m_bitmapFont->DrawState(draw, pen, state);
    pen.x += m_bitmapFont->GetStateSize(state).cx;
    if (m_settings.truncate && pen.x >= rect.right) break;
  }
}
