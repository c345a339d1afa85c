/*
 * Implements the platform picture over a GDI bitmap. LoadFile decodes a file through GDI+ into a
 * bottom-up DIB section built by MakeDib and premultiplies its pixels when the file has alpha.
 * Take then records the bitmap, a pointer to its top row and a negative row pitch. The draw
 * methods select the bitmap into a temporary memory device context and copy, blend or stretch from
 * it. StretchCopy scales through two 32-bit scratch sections and ResamplePixels. Each picture
 * counts as a GDI+ user from construction to destruction.
 */
#include "ul/picture_win.h"

#include <gdiplus.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "toolkit/code_convert.h"
#include "ul/draw_info_win.h"
#include "ul/gdiplus_win.h"

namespace UL {
namespace {

HDC DeviceContextOf(ADrawInfo& info) {
  // A draw info that is not the platform CDrawInfo answers null, and every draw method then does
  // nothing.
  auto* platform = dynamic_cast<CDrawInfo*>(&info);
  return platform ? platform->GetDC() : nullptr;
}

// A memory device context with a bitmap selected for the length of one operation.
class CSelectedBitmap {
 public:
  // When CreateCompatibleDC fails, nothing is selected, Get answers null and the destructor does
  // nothing. Selecting the old object back before DeleteDC frees the bitmap from the context, so
  // it can later be deleted.
  CSelectedBitmap(HDC compatible, HBITMAP bitmap) : m_dc(CreateCompatibleDC(compatible)) {
    if (m_dc) m_old = SelectObject(m_dc, bitmap);
  }
  ~CSelectedBitmap() {
    if (!m_dc) return;
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
  }
  CSelectedBitmap(const CSelectedBitmap&) = delete;
  CSelectedBitmap& operator=(const CSelectedBitmap&) = delete;
  HDC Get() const { return m_dc; }

 private:
  HDC m_dc;
  HGDIOBJ m_old = nullptr;
};

int32_t RowBytes(int32_t width, int32_t bitsPerPixel) {
  // DIB rows are padded to 32 bits. Example: width 5 at 24 bits is 120 bits, which rounds up to 4
  // words, or 16 bytes per row (15 used).
  return ((width * bitsPerPixel + 31) / 32) * 4;
}

// A bottom-up DIB section; for 16 bits, 565 masks when asked (555 otherwise).
HBITMAP MakeDib(int32_t width, int32_t height, int32_t bitsPerPixel, bool rgb565,
                const std::vector<RGBQUAD>& palette, uint8_t** bits) {
  // The header is followed by room for 256 colours, so a full 8-bit palette or the three
  // BI_BITFIELDS masks lie right after it, where BITMAPINFO expects them.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
  } info = {};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bitsPerPixel);
  info.header.biCompression = BI_RGB;
  if (rgb565) {
    info.header.biCompression = BI_BITFIELDS;
    // The red, green and blue masks of the 5-6-5 layout.
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(info.colors, masks, sizeof(masks));
  } else if (!palette.empty()) {
    info.header.biClrUsed = static_cast<DWORD>(palette.size());
    std::memcpy(info.colors, palette.data(), palette.size() * sizeof(RGBQUAD));
  }
  void* memory = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                    &memory, nullptr, 0);
  *bits = static_cast<uint8_t*>(memory);
  return bitmap;
}

bool IsGdiFormatWithoutAlpha(Gdiplus::PixelFormat format) {
  // These formats have a DIB layout of their own and are loaded as they are; any other format
  // without alpha is converted to 32bppRGB.
  switch (format) {
    case PixelFormat1bppIndexed:
    case PixelFormat4bppIndexed:
    case PixelFormat8bppIndexed:
    case PixelFormat16bppRGB555:
    case PixelFormat16bppRGB565:
    case PixelFormat24bppRGB:
    case PixelFormat32bppRGB: return true;
    default: return false;
  }
}

// GDI+'s encoder for an image format; false when none is installed.
bool FindEncoder(const GUID& format, CLSID& encoder) {
  UINT count = 0;
  UINT bytes = 0;
  // Two calls: the first gives the count and the byte size, which covers the codec array and the
  // strings it points into; the second fills the buffer.
  if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
  std::vector<uint8_t> buffer(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (codecs[i].FormatID == format) {
      encoder = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

}  // namespace

// Pairs with RemoveUser in the destructor, which runs after Release has freed the bitmap.
CPicture::CPicture() { CGdiplusRecord::GetInstance().AddUser(); }

CPicture::~CPicture() {
  Release();
  CGdiplusRecord::GetInstance().RemoveUser();
}

void CPicture::Take(HBITMAP bitmap, uint8_t* bits, int32_t width, int32_t height,
                    int32_t bitsPerPixel, bool hasAlpha) {
  // Release first, so any bitmap held before is freed.
  Release();
  m_bitmap = bitmap;
  m_width = width;
  m_height = height;
  m_bitsPerPixel = bitsPerPixel;
  m_hasAlpha = hasAlpha;
  // With pixel memory, the top image row is the last row in memory, and the pitch steps back.
  // Example: height 10 with 16-byte rows puts m_pixels at bits + 144, and GetRow(9) at bits.
  // Without pixel memory, m_pixels and m_rowPitch stay null and 0 as Release left them.
  if (bits) {
    const int32_t rowBytes = RowBytes(width, bitsPerPixel);
    m_rowPitch = -rowBytes;
    m_pixels = bits + static_cast<ptrdiff_t>(height - 1) * rowBytes;
  }
}

int32_t CPicture::Release() {
  if (!m_bitmap) return 0;
  DeleteObject(m_bitmap);
  m_bitmap = nullptr;
  m_pixels = nullptr;
  m_width = m_height = m_rowPitch = m_bitsPerPixel = 0;
  m_hasAlpha = false;
  // Every field is reset, so GetSize answers (0, 0) afterwards.
  return 1;
}

void CPicture::Draw(ADrawInfo& info, const GT::CPoint& dest, const GT::CSize& size,
                    const GT::CPoint& sourceOffset) {
  HDC dc = DeviceContextOf(info);
  if (!dc) return;
  const GT::CSize s = size == GT::CSize(0, 0) ? GetSize() : size;
  // An empty picture turns the (0, 0) default into (0, 0) again and draws nothing.
  if (s.cx <= 0 || s.cy <= 0) return;
  CSelectedBitmap source(dc, m_bitmap);
  // Pixels with alpha are already premultiplied, so AC_SRC_ALPHA with a constant of 255 blends
  // them directly. Otherwise StretchBlt with equal source and destination sizes is a plain copy.
  if (m_hasAlpha) {
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, dest.x, dest.y, s.cx, s.cy, source.Get(), sourceOffset.x, sourceOffset.y, s.cx,
               s.cy, blend);
  } else {
    StretchBlt(dc, dest.x, dest.y, s.cx, s.cy, source.Get(), sourceOffset.x, sourceOffset.y, s.cx,
               s.cy, SRCCOPY);
  }
}

void CPicture::DrawAlpha(ADrawInfo& info, const GT::CPoint& dest, int32_t constantAlpha,
                         const GT::CSize& size, const GT::CPoint& sourceOffset) {
  HDC dc = DeviceContextOf(info);
  if (!dc) return;
  const GT::CSize s = size == GT::CSize(0, 0) ? GetSize() : size;
  if (s.cx <= 0 || s.cy <= 0) return;
  CSelectedBitmap source(dc, m_bitmap);
  // Without the picture's own alpha, only the constant alpha blends. The cast keeps only the low
  // byte of constantAlpha.
  const BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(constantAlpha),
                               static_cast<BYTE>(m_hasAlpha ? AC_SRC_ALPHA : 0)};
  AlphaBlend(dc, dest.x, dest.y, s.cx, s.cy, source.Get(), sourceOffset.x, sourceOffset.y, s.cx,
             s.cy, blend);
}

void CPicture::DrawStretched(ADrawInfo& info, const GT::CPoint& dest, const GT::CSize& destSize,
                             const GT::CPoint& sourceOffset, const GT::CSize& sourceSize) {
  HDC dc = DeviceContextOf(info);
  if (!dc) return;
  // Sizes are not checked here, and StretchCopy's result is dropped.
  const GT::CSize s = sourceSize == GT::CSize(0, 0) ? GetSize() : sourceSize;
  CSelectedBitmap source(dc, m_bitmap);
  StretchCopy(source.Get(), sourceOffset, s, dc, dest, destSize);
}

bool CPicture::DrawMasked(ADrawInfo& info, const GT::CPoint& dest, const GT::CSize& size,
                          const GT::CPoint& imageOffset, const GT::CPoint& maskOffset) {
  HDC dc = DeviceContextOf(info);
  if (!dc || !m_bitmap) return false;
  CSelectedBitmap source(dc, m_bitmap);
  // The order matters: the mask's AND first clears the image area to black and keeps the
  // background, then the image's OR paints into that black area.
  if (!BitBlt(dc, dest.x, dest.y, size.cx, size.cy, source.Get(), maskOffset.x, maskOffset.y,
              SRCAND))
    return false;
  return BitBlt(dc, dest.x, dest.y, size.cx, size.cy, source.Get(), imageOffset.x, imageOffset.y,
                SRCPAINT) != FALSE;
}

bool CPicture::CopyFrom(const APicture& other) {
  // Releasing first means a failed copy leaves this picture empty. Another kind of picture, or an
  // empty one, also leaves it empty but answers true.
  Release();
  const auto* picture = dynamic_cast<const CPicture*>(&other);
  if (!picture || !picture->m_bitmap) return true;
  // A section again, so that the copy keeps its pixel memory and format.
  auto copy = static_cast<HBITMAP>(
      CopyImage(picture->m_bitmap, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR | LR_CREATEDIBSECTION));
  if (!copy) return false;
  DIBSECTION section = {};
  uint8_t* bits = nullptr;
  // GetObjectA fills a whole DIBSECTION only for a section. For any other bitmap, bits stays null,
  // and the copy has no pixel memory.
  if (GetObjectA(copy, sizeof(section), &section) == sizeof(section))
    bits = static_cast<uint8_t*>(section.dsBm.bmBits);
  Take(copy, bits, picture->m_width, picture->m_height, picture->m_bitsPerPixel,
       picture->m_hasAlpha);
  return true;
}

bool CPicture::Resize(const GT::CSize& target, bool keepAspect) {
  // Example: 200x100 with keepAspect into 100x100 becomes 100x50. A size equal to the current one
  // answers true without any change.
  const GT::CSize size = keepAspect ? FitSizeToAspect(GetSize(), target) : target;
  if (size == GetSize()) return true;
  if (!m_bitmap || size.cx <= 0 || size.cy <= 0) return false;
  HDC screen = GetWindowDC(nullptr);
  // A bitmap compatible with the screen takes the screen's depth, which becomes the bits per
  // pixel. It is not a section, so Take gets no pixel memory; GetRow then answers null and
  // SaveFile goes through FromHBITMAP.
  HBITMAP scaled = CreateCompatibleBitmap(screen, size.cx, size.cy);
  const int screenBits = GetDeviceCaps(screen, BITSPIXEL);
  bool copied = false;
  if (scaled) {
    CSelectedBitmap from(screen, m_bitmap);
    CSelectedBitmap to(screen, scaled);
    copied = StretchCopy(from.Get(), GT::CPoint(), GetSize(), to.Get(), GT::CPoint(), size);
  }
  // Both CSelectedBitmap objects have already left scope, so both bitmaps are deselected before
  // the screen context is released and before either bitmap is deleted or taken.
  ReleaseDC(nullptr, screen);
  // On failure the picture keeps its old bitmap.
  if (!copied) {
    if (scaled) DeleteObject(scaled);
    return false;
  }
  // Read before Take, whose Release clears m_hasAlpha.
  const bool alpha = m_hasAlpha;
  Take(scaled, nullptr, size.cx, size.cy, screenBits, alpha);
  return true;
}

bool CPicture::LoadFile(const std::string& path) {
  if (!CGdiplusRecord::GetInstance().EnsureStarted()) return false;
  const std::wstring widePath = GT::CCharacterCodeConverter::GetInstance().AnsiToWide(path);
  // A path that converts to nothing is refused before GDI+ sees it.
  if (widePath.empty()) return false;
  std::unique_ptr<Gdiplus::Bitmap> image(Gdiplus::Bitmap::FromFile(widePath.c_str(), FALSE));
  if (!image || image->GetLastStatus() != Gdiplus::Ok) return false;
  const auto width = static_cast<int32_t>(image->GetWidth());
  const auto height = static_cast<int32_t>(image->GetHeight());
  if (width <= 0 || height <= 0) return false;

  const Gdiplus::PixelFormat source = image->GetPixelFormat();
  Gdiplus::PixelFormat target = PixelFormat32bppRGB;
  const bool alpha = Gdiplus::IsAlphaPixelFormat(source) != FALSE;
  // Alpha formats become 32bppARGB, GDI-ready formats stay, and any other format becomes 32bppRGB,
  // which GDI+ converts on LockBits.
  if (alpha)
    target = PixelFormat32bppARGB;
  else if (IsGdiFormatWithoutAlpha(source))
    target = source;
  const auto bitsPerPixel = static_cast<int32_t>(Gdiplus::GetPixelFormatSize(target));

  std::vector<RGBQUAD> palette;
  if (Gdiplus::IsIndexedPixelFormat(target)) {
    const INT bytes = image->GetPaletteSize();
    // A buffer smaller than the palette header cannot hold even the count.
    if (bytes < static_cast<INT>(sizeof(Gdiplus::ColorPalette))) return false;
    std::vector<uint8_t> buffer(static_cast<size_t>(bytes));
    auto* colors = reinterpret_cast<Gdiplus::ColorPalette*>(buffer.data());
    if (image->GetPalette(colors, bytes) != Gdiplus::Ok) return false;
    if (colors->Count < 1 || colors->Count > 256) return false;
    for (UINT i = 0; i < colors->Count; ++i) {
      const Gdiplus::ARGB argb = colors->Entries[i];
      // ARGB is packed with blue in the low byte, so the bytes map straight into RGBQUAD's blue,
      // green and red fields. Palette alpha is dropped.
      palette.push_back({static_cast<BYTE>(argb), static_cast<BYTE>(argb >> 8),
                         static_cast<BYTE>(argb >> 16), 0});
    }
  }

  uint8_t* bits = nullptr;
  HBITMAP bitmap =
      MakeDib(width, height, bitsPerPixel, target == PixelFormat16bppRGB565, palette, &bits);
  // Nothing has been taken yet, so every failure from here on leaves the picture as it was.
  if (!bitmap) return false;
  // GDI+ hands the rows top down in the target format, converting when it must.
  Gdiplus::Rect all(0, 0, width, height);
  Gdiplus::BitmapData data = {};
  if (image->LockBits(&all, Gdiplus::ImageLockModeRead, target, &data) != Gdiplus::Ok) {
    DeleteObject(bitmap);
    return false;
  }
  const int32_t rowBytes = RowBytes(width, bitsPerPixel);
  // Only the bytes a row uses are copied, not its padding. Example: width 5 at 4 bits is 20 bits,
  // so 3 bytes are copied into a 4-byte row.
  const size_t copyBytes = static_cast<size_t>((width * bitsPerPixel + 7) / 8);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* to = bits + static_cast<ptrdiff_t>(height - 1 - y) * rowBytes;
    const auto* from =
        static_cast<const uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
    std::memcpy(to, from, copyBytes);
  }
  image->UnlockBits(&data);
  // Pending GDI work must be flushed before the section's memory is touched directly. At 32 bits
  // rows have no padding, so width * height pixels lie contiguous for PremultiplyPixels.
  GdiFlush();
  if (alpha) PremultiplyPixels(bits, static_cast<size_t>(width) * height);
  Take(bitmap, bits, width, height, bitsPerPixel, alpha);
  return true;
}

bool CPicture::SaveFile(const std::string& path, int32_t fileType) {
  const GUID* format = nullptr;
  switch (fileType) {
    case kPictureFileBmp: format = &Gdiplus::ImageFormatBMP; break;
    case kPictureFileJpeg: format = &Gdiplus::ImageFormatJPEG; break;
    case kPictureFilePng: format = &Gdiplus::ImageFormatPNG; break;
    case kPictureFileGif: format = &Gdiplus::ImageFormatGIF; break;
    // An unknown type is refused before anything is opened or written.
    default: return false;
  }
  if (!m_bitmap || !CGdiplusRecord::GetInstance().EnsureStarted()) return false;
  CLSID encoder;
  if (!FindEncoder(*format, encoder)) return false;
  const std::wstring widePath = GT::CCharacterCodeConverter::GetInstance().AnsiToWide(path);
  if (widePath.empty()) return false;
  std::unique_ptr<Gdiplus::Bitmap> image;
  if (m_hasAlpha && m_pixels) {
    // The pixels as held, premultiplied.
    image = std::make_unique<Gdiplus::Bitmap>(m_width, m_height, PixelFormat32bppARGB);
    Gdiplus::Rect all(0, 0, m_width, m_height);
    Gdiplus::BitmapData data = {};
    if (image->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) !=
        Gdiplus::Ok)
      return false;
    // Rows are written top-down from GetRow, which already accounts for the bottom-up memory.
    for (int32_t y = 0; y < m_height; ++y)
      std::memcpy(static_cast<uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
                  GetRow(y), static_cast<size_t>(m_width) * 4);
    image->UnlockBits(&data);
  } else {
    // Any other picture, including one without pixel memory, goes through its bitmap handle, with
    // no palette.
    image.reset(Gdiplus::Bitmap::FromHBITMAP(m_bitmap, nullptr));
  }
  return image && image->GetLastStatus() == Gdiplus::Ok &&
         image->Save(widePath.c_str(), &encoder, nullptr) == Gdiplus::Ok;
}

bool StretchCopy(HDC source, const GT::CPoint& sourceOffset, const GT::CSize& sourceSize, HDC dest,
                 const GT::CPoint& destPoint, const GT::CSize& destSize) {
  // A scratch 32-bit section selected into its own context. The destructor undoes Make in reverse,
  // so every early return below frees what was made. The mapping mode is copied from the
  // compatible context.
  struct CScratch {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* pixels = nullptr;
    bool Make(HDC compatible, const GT::CSize& size) {
      dc = CreateCompatibleDC(compatible);
      if (!dc) return false;
      SetMapMode(dc, GetMapMode(compatible));
      BITMAPINFO info = {};
      info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      info.bmiHeader.biWidth = size.cx;
      info.bmiHeader.biHeight = size.cy;
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      void* memory = nullptr;
      bitmap = CreateDIBSection(compatible, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
      if (!bitmap) return false;
      pixels = static_cast<uint32_t*>(memory);
      old = SelectObject(dc, bitmap);
      return true;
    }
    ~CScratch() {
      if (dc && old) SelectObject(dc, old);
      if (bitmap) DeleteObject(bitmap);
      if (dc) DeleteDC(dc);
    }
  };
  CScratch from;
  if (!from.Make(source, sourceSize) || !BitBlt(from.dc, 0, 0, sourceSize.cx, sourceSize.cy, source,
                                                sourceOffset.x, sourceOffset.y, SRCCOPY))
    return false;
  CScratch to;
  if (!to.Make(dest, destSize)) return false;
  // The BitBlt into the source scratch must be flushed before ResamplePixels reads its memory. Row
  // lengths equal the widths because 32-bit rows carry no padding.
  GdiFlush();
  ResamplePixels(from.pixels, sourceSize, sourceSize.cx, to.pixels, destSize, destSize.cx);
  return BitBlt(dest, destPoint.x, destPoint.y, destSize.cx, destSize.cy, to.dc, 0, 0, SRCCOPY) !=
         FALSE;
}

// With nothrow, an allocation failure answers null instead of throwing.
APicture* CreatePicture() { return new (std::nothrow) CPicture(); }

}  // namespace UL
