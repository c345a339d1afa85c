/*
 * Reads a text writer resource's font settings and optional bitmap font from its attributes, then
 * opens the bitmap and creates a platform font writer; ReadAttributes must succeed before DrawText
 * is used. DrawText draws with the bitmap font when one is set, else with the platform writer, and
 * with neither it draws nothing.
 */
#include "qel/view/text_writer.h"

#include <algorithm>
#include <cctype>

#include "qel/view/attribute_schema.h"
#include "qel/view/bitmap.h"
#include "toolkit/string_ops.h"
#include "toolkit/text_format.h"

namespace {

std::string Lower(const std::string& text) {
  // Trims before folding, so " Center " matches "center".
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

// The position of one of three words into the setting; else the error line.
bool ReadWord(CQelTextWriter& writer, const std::string& text, const char* const (&words)[3],
              const char* invalid, int32_t& setting) {
  // An unknown word leaves the setting unchanged and fails the attribute.
  const int32_t word = FindWord(text, words);
  if (word < 0) {
    writer.ReportError(invalid, text);
    return false;
  }
  setting = word;
  return true;
}

}  // namespace

bool CQelTextWriter::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelResource::ReadAttributes(pairs)) return false;
  using A = QelAttribute<CQelTextWriter>;
  using Self = CQelTextWriter;
  using Settings = QelFontSettings;
  // Shared by three attribute names; the word's position, 0 to 2, is stored as the alignment.
  static bool (*const readAlignH)(Self&, const std::string&) = [](Self& self,
                                                                  const std::string& text) {
    static const char* const kHorizontal[3] = {"left", "center", "right"};
    return ReadWord(self, text, kHorizontal, "Text writer alignH is invalid.",
                    self.m_settings.alignH);
  };
  static bool (*const readAlignV)(Self&, const std::string&) = [](Self& self,
                                                                  const std::string& text) {
    static const char* const kVertical[3] = {"top", "center", "bottom"};
    return ReadWord(self, text, kVertical, "Text writer alignV is invalid.",
                    self.m_settings.alignV);
  };
  // Several names are aliases that write the same setting, so later rows can overwrite earlier
  // ones.
  static const A kRows[] = {
      A::Custom("fontFaceName",
                [](Self& self, const std::string& text) {
                  self.m_settings.face = GT::Trim(text);
                  // An empty face is reported but does not stop the build: the platform's
                  // default is used.
                  if (self.m_settings.face.empty())
                    self.ReportError("Text writer fontFaceName is invalid.", text);
                  return true;
                }),
      A::Int<&Self::m_settings, &Settings::height>("fontHeight",
                                                   "Text writer fontHeight is invalid."),
      A::Color<&Self::m_settings, &Settings::color>("fontColor",
                                                    "Text writer fontColor is invalid."),
      A::Color<&Self::m_settings, &Settings::backColor>("backColor",
                                                        "Text writer backColor is invalid."),
      A::Color<&Self::m_settings, &Settings::backColor>("backgroundColor",
                                                        "Text writer backColor is invalid."),
      A::Custom("verticalFont",
                [](Self& self, const std::string& text) {
                  // An empty or blank text matches the third word and is refused along with
                  // unknown words; only "true" and "false", in any case, are accepted.
                  static const char* const kBoolean[3] = {"false", "true", ""};
                  const int32_t word = FindWord(text, kBoolean);
                  if (word != 0 && word != 1) {
                    self.ReportError("Text writer verticalFont is invalid.", text);
                    return false;
                  }
                  self.m_settings.vertical = word == 1;
                  return true;
                }),
      A::Custom("alignH", readAlignH),
      A::Custom("textAlignmentHorizontal", readAlignH),
      A::Custom("textAlignment", readAlignH),
      A::Custom("alignV", readAlignV),
      A::Custom("textAlignmentVertical", readAlignV),
      A::Flag<&Self::m_settings, &Settings::truncate>("truncate",
                                                      "Text writer truncate is invalid."),
      A::Bitmap<&Self::m_bitmapFont>("bitmapRef"),
  };
  if (!QelReadAttributes(*this, kRows, pairs)) return false;
  // A bitmap that fails to open is dropped, so DrawText falls back to the platform writer.
  if (m_bitmapFont && !m_bitmapFont->Open()) {
    m_bitmapFont = nullptr;
    ReportError("Unable to create bitmap.");
    return false;
  }
  // The platform writer is created even with a bitmap font, and its failure fails the resource.
  m_writer = QelGetViewPlatform().MakeFontWriter();
  if (!m_writer->Create(m_settings)) {
    ReportError("Unable to create font.");
    return false;
  }
  return true;
}

int32_t CQelTextWriter::GetCharacterState(unsigned char c, int32_t stateCount) {
  int32_t code = c;
  // 127 draws as 126 and bytes outside 32 to 127 draw as 32, so each byte maps to a state from 0:
  // 'A' (65) gives 33, and 200 gives 0.
  if (code == 127)
    code = 126;
  else if (code < 32 || code > 127)
    code = 32;
  // Capped at the last state; with 50 states, code 100 gives 49.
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
  // The pen starts at the rectangle's top-left and moves right by each drawn state's width.
  GT::CPoint pen(rect.left, rect.top);
  const int32_t count = m_bitmapFont->GetStateCount();
  for (const char c : text) {
    const int32_t state = GetCharacterState(static_cast<unsigned char>(c), count);
    m_bitmapFont->DrawState(draw, pen, state);
    pen.x += m_bitmapFont->GetStateSize(state).cx;
    // With truncate, drawing stops once the pen reaches the right edge, so the last glyph may
    // cross it; without it, text runs past the rectangle.
    if (m_settings.truncate && pen.x >= rect.right) break;
  }
}
