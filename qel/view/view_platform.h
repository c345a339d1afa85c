#pragma once
// The drawing services that bitmaps, text writers and panels reach through: a picture cut into
// states, a one-line font writer, a rectangle fill and the value tip. The views hold only these
// narrow interfaces, so their logic builds and is tested without windows; the platform's
// factory (the window library's pictures, text writer, shape drawer and tip bar) is installed
// once at start, and tests install recording fakes.
//
// Threads: the user-interface thread only; the installed factory is a plain pointer written
// before any resource is built.
#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/value_types.h"
#include "ul/draw_info.h"

// The window system's headers name functions DrawText and DrawState; the members here keep
// their names.
#ifdef DrawText
#undef DrawText
#endif
#ifdef DrawState
#undef DrawState
#endif

// A picture file cut into equal states along a strip.
class IQelPicture {
 public:
  virtual ~IQelPicture() = default;
  // Strip direction: false stacks the states top to bottom, true side by side. With the mask
  // flag the other half of the picture holds each state's mask.
  virtual void SetStates(int32_t count, bool horizontal, bool mask) = 0;
  virtual bool LoadFile(const std::string& path) = 0;
  virtual void Release() = 0;
  // The size of one state without per-state tables; (0, 0) while nothing is loaded.
  virtual GT::CSize GetStateSize() const = 0;
  // One state with its mask at the point.
  virtual void DrawState(UL::ADrawInfo& draw, const GT::CPoint& point, int32_t state) = 0;
  // A plain copy of a part of the picture, the same size on both sides.
  virtual void Draw(UL::ADrawInfo& draw, const GT::CPoint& destination, const GT::CSize& size,
                    const GT::CPoint& source) = 0;
};

struct QelFontSettings {
  std::string face;
  int32_t height = 10;
  GT::CColor color{0, 0, 0, 255};
  GT::CColor backColor{0, 0, 0, 0};
  bool vertical = false;
  int32_t alignH = 0;  // 0 left, 1 centre, 2 right
  int32_t alignV = 1;  // 0 top, 1 centre, 2 bottom
  bool truncate = true;
};

// One line of text in one font: fills the background, clips to the rectangle, aligns, and
// ends a text that is too wide in "..." when truncating.
class IQelFontWriter {
 public:
  virtual ~IQelFontWriter() = default;
  virtual bool Create(const QelFontSettings& settings) = 0;
  virtual void DrawText(UL::ADrawInfo& draw, const GT::CRect& rect, const std::string& text) = 0;
};

class IQelViewPlatform {
 public:
  virtual ~IQelViewPlatform() = default;
  virtual std::unique_ptr<IQelPicture> MakePicture() = 0;
  virtual std::unique_ptr<IQelFontWriter> MakeFontWriter() = 0;
  virtual void FillRectangle(UL::ADrawInfo& draw, const GT::CRect& rect,
                             const GT::CColor& color) = 0;
  // Hides the value tip shown while a control is operated.
  virtual void HideTipBar() = 0;
  // The value tip's place (the middle of its top edge) in screen coordinates, its text, and
  // showing it.
  virtual void SetTipBarPosition(const GT::CPoint& screenPoint) {}
  // Its font and colours and its least width, in screen pixels; without a face the system's
  // look.
  virtual void SetTipBarLook(const QelFontSettings& font, int32_t minimumWidth) {}
  virtual void SetTipBarText(const std::string& text) {}
  virtual void ShowTipBar() {}
};

// The installed platform; without one, a platform whose pictures never load, whose font
// writers draw nothing and that fills nothing.
IQelViewPlatform& QelGetViewPlatform();
// Null puts back the default. Not owned.
void QelSetViewPlatform(IQelViewPlatform* platform);
// The window library's pictures, text writer, shape drawer and tip bar; the application
// installs it at start.
IQelViewPlatform& QelGetWindowLibraryPlatform();
