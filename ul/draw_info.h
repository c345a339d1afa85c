#pragma once
// The paint context handed to every drawing operation. Panels only ask it which rectangles
// need drawing and narrow its clip; the platform's CDrawInfo (draw_info_win.h) adds the device
// context and the GDI+ Graphics for the shape drawer and the text writer. Tests of drawing
// logic use their own recording subclass.
#include "toolkit/value_types.h"

namespace UL {

class ADrawInfo {
 public:
  virtual ~ADrawInfo() = default;
  virtual bool IsVisible(const GT::CRect& rect) = 0;
  // Narrows the clip to its intersection with the rectangle; false when that fails.
  virtual bool SetClip(const GT::CRect& rect) = 0;
  virtual bool IsValid() { return true; }
  virtual bool ResetClip() = 0;
};

}  // namespace UL
