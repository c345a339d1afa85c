#pragma once
// A named text style of the script: font face, height, colours, orientation, alignment and
// truncation handed to the platform's font writer, or a bitmap font whose states are the
// printable characters from the space on.
//
// Threads: the user-interface thread only.
#include <memory>
#include <string>

#include "qel/model/number_table.h"
#include "qel/view/view_platform.h"

class CQelBitmap;

class CQelTextWriter : public CQelResource {
 public:
  // Reads the style after the name, opens the bitmap font and makes the font writer.
  bool ReadAttributes(QelTagTextList& pairs) override;

  void DrawText(UL::ADrawInfo& draw, const GT::CRect& rect, const std::string& text);
  const GT::CColor& GetColor() const { return m_settings.color; }
  const QelFontSettings& GetSettings() const { return m_settings; }
  CQelBitmap* GetBitmapFont() const { return m_bitmapFont; }

  // The bitmap font state of one byte: 32 to 126 stand for themselves, 127 for "~", every other
  // byte for the space; capped at the last state.
  static int32_t GetCharacterState(unsigned char c, int32_t stateCount);

 private:
  void DrawBitmapText(UL::ADrawInfo& draw, const GT::CRect& rect, const std::string& text);

  QelFontSettings m_settings;
  std::unique_ptr<IQelFontWriter> m_writer;
  CQelBitmap* m_bitmapFont = nullptr;  // the resource manager's
};
