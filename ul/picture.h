#pragma once
// Pictures: one bitmap image held in memory, read from an image file and copied into a paint
// context, and state pictures, which cut one picture into a strip of equal states.
//
// A picture whose file has an alpha channel is held with its colours premultiplied by alpha
// and drawn with a per-pixel alpha blend; any other picture is copied and covers its whole
// rectangle. No colour is transparent: transparency comes from the file's alpha or from the
// mask half of a state picture.
//
// Threads: the user-interface thread.
#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/value_types.h"
#include "ul/draw_info.h"

// The window system's headers name a function DrawState; this header's member keeps its name.
#ifdef DrawState
#undef DrawState
#endif

namespace UL {

// File types of SaveFile.
enum : int32_t {
  kPictureFileBmp = 4,
  kPictureFileJpeg = 5,
  kPictureFilePng = 6,
  kPictureFileGif = 7,
};

class APicture {
 public:
  virtual ~APicture() = default;
  // (0, 0) when empty.
  virtual GT::CSize GetSize() const = 0;
  // An unscaled copy (or alpha blend, for a picture with alpha) of `size` pixels from the
  // source offset to the destination point. A size of exactly (0, 0) stands for the whole
  // picture; any other size with a width or height of 0 or less draws nothing.
  virtual void Draw(ADrawInfo& info, const GT::CPoint& dest, const GT::CSize& size,
                    const GT::CPoint& sourceOffset) = 0;
  // As Draw, blended with a constant alpha (0-255) on top of the picture's own.
  virtual void DrawAlpha(ADrawInfo& info, const GT::CPoint& dest, int32_t constantAlpha,
                         const GT::CSize& size, const GT::CPoint& sourceOffset) = 0;
  // A nearest-neighbour scaled copy; a source size of (0, 0) stands for the whole picture.
  virtual void DrawStretched(ADrawInfo& info, const GT::CPoint& dest, const GT::CSize& destSize,
                             const GT::CPoint& sourceOffset, const GT::CSize& sourceSize) = 0;
  // The mask (black where the image shows, white where the background shows) is and-ed onto
  // the destination, then the image (black where the background shows) or-ed onto it. True
  // when both blits succeeded.
  virtual bool DrawMasked(ADrawInfo& info, const GT::CPoint& dest, const GT::CSize& size,
                          const GT::CPoint& imageOffset, const GT::CPoint& maskOffset) = 0;
  // An independent copy of the other picture's bitmap; an empty other empties this one.
  virtual bool CopyFrom(const APicture& other) = 0;
  // Scales the image to the target size (fitted to the current aspect with keepAspect).
  virtual bool Resize(const GT::CSize& target, bool keepAspect) = 0;
  // Any image format the platform decodes; the path is in the ANSI code page. On failure the
  // picture keeps what it held.
  virtual bool LoadFile(const std::string& path) = 0;
  // kPictureFile...; false for any other type, and nothing is written then.
  virtual bool SaveFile(const std::string& path, int32_t fileType) = 0;
  // Nonzero when a bitmap was freed, 0 when the picture was already empty.
  virtual int32_t Release() = 0;
};

// A new empty picture; the caller owns it. In the build without a window system the picture
// never loads anything.
APicture* CreatePicture();

// A strip of `stateCount` equal states, side by side (horizontal) or stacked. With `mask`
// the second half of the picture (the bottom half of a horizontal strip, the right half of a
// vertical one) holds each state's mask.
class CStatePicture {
 public:
  CStatePicture(int32_t stateCount, bool horizontal, bool mask);
  // Over a given picture (tests draw through a recording one).
  CStatePicture(std::unique_ptr<APicture> picture, int32_t stateCount, bool horizontal, bool mask);
  virtual ~CStatePicture();
  CStatePicture(const CStatePicture&) = delete;
  CStatePicture& operator=(const CStatePicture&) = delete;

  APicture& GetPicture() { return *m_picture; }
  const APicture& GetPicture() const { return *m_picture; }
  GT::CSize GetPictureSize() const { return m_picture->GetSize(); }
  // Integer divisions: pixels left over at the strip's end are never drawn.
  GT::CSize GetStateSize() const;
  // The index is not checked: callers pass 0 to stateCount - 1.
  void DrawState(ADrawInfo& info, const GT::CPoint& dest, int32_t index);

  int32_t stateCount;  // greater than 0
  bool horizontal;
  bool mask;

 private:
  std::unique_ptr<APicture> m_picture;
};

// The largest size inside `target` with the aspect of `size` (the target when they are equal).
GT::CSize FitSizeToAspect(const GT::CSize& size, const GT::CSize& target);

// Nearest-neighbour copy of 32-bit pixels between two bottom-up buffers (rows in memory from
// the image's bottom row up); row lengths in pixels. Does nothing without buffers, for a
// destination wider than kMaxResampleWidth, or when a scale is not positive. Destination
// pixels whose source lies outside the image are left as they were.
constexpr int32_t kMaxResampleWidth = 1200;
void ResamplePixels(const uint32_t* source, const GT::CSize& sourceSize, int32_t sourceRowLength,
                    uint32_t* dest, const GT::CSize& destSize, int32_t destRowLength);

}  // namespace UL
