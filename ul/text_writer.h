#pragma once
// A text style that draws one line of text into a rectangle: a font made from a face name and
// a size, a text colour, an optional translucent background, horizontal or vertical (rotated,
// running upwards) writing, two alignments and optional shortening with "...".
//
// Alignments: horizontal 0 left, 1 centre, 2 right (other values act as left); vertical 0 top,
// 1 centre, 2 bottom (other values act as centre for horizontal text and as bottom for
// vertical text).
//
// Threads: the user-interface thread.
#include <cstdint>
#include <string>

#include "toolkit/value_types.h"
#include "ul/draw_info.h"

// The window system's headers name a function DrawText; this header's member keeps its name.
#ifdef DrawText
#undef DrawText
#endif

namespace UL {

class ATextWriter {
 public:
  virtual ~ATextWriter() = default;
  // Makes the font and stores the style; false when the font could not be made (the rest of
  // the style is stored either way, and drawing then uses the context's current font). The
  // face "DEFAULT" stands for the system's default GUI font.
  virtual bool Create(const std::string& faceName, int32_t size, const GT::CColor& textColor,
                      const GT::CColor& backColor, bool vertical, int32_t horizontalAlignment,
                      int32_t verticalAlignment, bool truncate) = 0;
  virtual std::string GetFaceName() const = 0;
  // The size given to Create.
  virtual int32_t GetHeight() const = 0;
  // Always opaque: the text colour keeps no alpha.
  virtual GT::CColor GetColor() const = 0;
  // No background is drawn while its alpha is 0.
  virtual GT::CColor GetBackColor() const = 0;
  virtual bool GetVertical() const = 0;
  virtual int32_t GetHorizontalAlignment() const = 0;
  virtual int32_t GetVerticalAlignment() const = 0;
  // Draws the text clipped to the rectangle; with truncation on, a text longer than the
  // rectangle (its width, or its height for vertical text) is cut and ends in "...", drawn
  // from the left (or bottom) edge. False when the context could not be restored.
  virtual bool DrawText(ADrawInfo& info, const GT::CRect& rect, const std::string& text) = 0;

  bool GetTruncate() const { return m_truncate; }

 protected:
  bool m_truncate = true;
};

// A new writer with the default style (no font yet); the caller owns it. nullptr when memory
// runs out. In the build without a window system the writer keeps its style and draws nothing.
ATextWriter* CreateTextWriter();

}  // namespace UL
