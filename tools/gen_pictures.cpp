// Writes the editor's pictures into the folder given on the command line: panel backgrounds,
// the knob's and the switches' state strips, the fader, the buttons, the LED, the meter and the
// keyboard's keys. Every picture is painted from code onto an RGBA canvas (shapes with edges
// smoothed by 4 x 4 supersampling), so the files are build output and never edited by hand. A
// ".bmp" picture is written as a 24-bit BMP, a ".png" one as an 8-bit RGBA PNG (stored,
// uncompressed) that keeps the transparency; pictures drawn over a panel's own colour are PNG.
//
// All sizes are view pixels: the panels are laid out at twice their size on screen at 100 %.
//
// usage: gen_pictures OUTPUT_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgb {
  uint8_t r, g, b;
};

// clang-format off
// The palette; the editor's tests look for some of these colours on screen.
constexpr Rgb kFrame       {0x80, 0x90, 0xA0};
constexpr Rgb kBody        {0x22, 0x27, 0x2E};
constexpr Rgb kTitleBand   {0x3A, 0x46, 0x56};
constexpr Rgb kTitleLine   {0xE8, 0x96, 0x2A};
constexpr Rgb kKnobRim     {0x9A, 0xA4, 0xB0};
constexpr Rgb kKnobFace    {0x50, 0x58, 0x62};
constexpr Rgb kKnobPointer {0xF0, 0xC0, 0x40};
constexpr Rgb kKnobTick    {0x70, 0x7C, 0x8A};
constexpr Rgb kLedOff      {0x4A, 0x30, 0x22};
constexpr Rgb kLedOn       {0xFF, 0xA8, 0x30};
constexpr Rgb kCap         {0x5A, 0x64, 0x70};
constexpr Rgb kCapPressed  {0x46, 0x4E, 0x58};
constexpr Rgb kCapEdge     {0x1A, 0x1E, 0x24};
constexpr Rgb kCapDisabled {0x38, 0x3C, 0x42};
constexpr Rgb kTrack       {0x12, 0x15, 0x19};
constexpr Rgb kFaderCap    {0xC8, 0xCE, 0xD6};
constexpr Rgb kFaderLine   {0xE8, 0x96, 0x2A};
constexpr Rgb kWhiteKey    {0xF2, 0xF2, 0xEE};
constexpr Rgb kLitKey      {0xF0, 0xA0, 0x30};
constexpr Rgb kKeyEdge     {0x40, 0x40, 0x40};
constexpr Rgb kBlackKey    {0x26, 0x26, 0x28};
constexpr Rgb kBlackLit    {0xC0, 0x70, 0x10};
constexpr Rgb kMeterOff    {0x2C, 0x34, 0x2C};
constexpr Rgb kMeterGreen  {0x50, 0xD0, 0x60};
constexpr Rgb kMeterYellow {0xE8, 0xD0, 0x40};
constexpr Rgb kMeterRed    {0xF0, 0x50, 0x40};
// clang-format on

class Canvas {
 public:
  Canvas(int width, int height, uint8_t alpha)
      : m_width(width), m_height(height), m_rgba(static_cast<size_t>(width) * height * 4, 0) {
    for (size_t i = 3; i < m_rgba.size(); i += 4) m_rgba[i] = alpha;
  }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  const std::vector<uint8_t>& Rgba() const { return m_rgba; }

  // Lays `colour` over the pixel with `coverage` (0 to 1) of `alpha`.
  void Blend(int x, int y, Rgb colour, double coverage, uint8_t alpha = 255) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || coverage <= 0.0) return;
    uint8_t* p = &m_rgba[(static_cast<size_t>(y) * m_width + x) * 4];
    const double a = std::min(coverage, 1.0) * alpha / 255.0;
    const double below = p[3] / 255.0;
    const double out = a + below * (1.0 - a);
    if (out <= 0.0) return;
    const uint8_t in[3] = {colour.r, colour.g, colour.b};
    for (int c = 0; c < 3; ++c)
      p[c] = static_cast<uint8_t>(std::lround((in[c] * a + p[c] * below * (1.0 - a)) / out));
    p[3] = static_cast<uint8_t>(std::lround(out * 255.0));
  }
  // Sets the pixels outright, alpha included (0 makes a hole).
  void Set(int left, int top, int right, int bottom, Rgb colour, uint8_t alpha = 255) {
    for (int y = std::max(top, 0); y < std::min(bottom, m_height); ++y)
      for (int x = std::max(left, 0); x < std::min(right, m_width); ++x) {
        uint8_t* p = &m_rgba[(static_cast<size_t>(y) * m_width + x) * 4];
        p[0] = colour.r;
        p[1] = colour.g;
        p[2] = colour.b;
        p[3] = alpha;
      }
  }
  // Every pixel of the box, covered by the share of its 16 sample points inside the shape.
  void Shape(int left, int top, int right, int bottom, Rgb colour,
             const std::function<bool(double, double)>& inside, uint8_t alpha = 255) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx)
            if (inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0)) ++hits;
        Blend(x, y, colour, hits / 16.0, alpha);
      }
  }
  void Disc(double cx, double cy, double radius, Rgb colour) {
    Shape(static_cast<int>(cx - radius - 1), static_cast<int>(cy - radius - 1),
          static_cast<int>(cx + radius + 2), static_cast<int>(cy + radius + 2), colour,
          [=](double x, double y) { return Square(x - cx) + Square(y - cy) <= radius * radius; });
  }
  void RoundRect(double left, double top, double right, double bottom, double radius, Rgb colour,
                 uint8_t alpha = 255) {
    Shape(
        static_cast<int>(left), static_cast<int>(top), static_cast<int>(std::ceil(right)),
        static_cast<int>(std::ceil(bottom)), colour,
        [=](double x, double y) {
          if (x < left || x > right || y < top || y > bottom) return false;
          const double dx = std::max({left + radius - x, 0.0, x - (right - radius)});
          const double dy = std::max({top + radius - y, 0.0, y - (bottom - radius)});
          return dx * dx + dy * dy <= radius * radius;
        },
        alpha);
  }
  // A stroke of `width` between two points with round ends.
  void Line(double x0, double y0, double x1, double y1, double width, Rgb colour) {
    const double half = width / 2.0;
    Shape(static_cast<int>(std::min(x0, x1) - half - 1),
          static_cast<int>(std::min(y0, y1) - half - 1),
          static_cast<int>(std::max(x0, x1) + half + 2),
          static_cast<int>(std::max(y0, y1) + half + 2), colour, [=](double x, double y) {
            const double dx = x1 - x0, dy = y1 - y0;
            const double length2 = dx * dx + dy * dy;
            double t = length2 > 0.0 ? ((x - x0) * dx + (y - y0) * dy) / length2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            return Square(x - (x0 + t * dx)) + Square(y - (y0 + t * dy)) <= half * half;
          });
  }

 private:
  static double Square(double v) { return v * v; }

  int m_width, m_height;
  std::vector<uint8_t> m_rgba;
};

struct Picture {
  std::string file;
  int width, height;
  uint8_t alpha;  // of the canvas before painting: 0 for pictures over a panel's colour
  std::function<void(Canvas&)> paint;
};

const double kPi = std::acos(-1.0);

// The main panel's backgrounds, one for each layout's size: a frame, the body and a title band
// with a thin accent line under it. The sections are panels of their own colour on top.
constexpr int kTitleBandHeight = 96;

void PaintBackground(Canvas& c) {
  c.Set(0, 0, c.Width(), c.Height(), kFrame);
  c.Set(4, 4, c.Width() - 4, c.Height() - 4, kBody);
  c.Set(4, 4, c.Width() - 4, kTitleBandHeight, kTitleBand);
  c.Set(4, kTitleBandHeight, c.Width() - 4, kTitleBandHeight + 3, kTitleLine);
}

// The knob: kKnobStates positions of a disc, one below the other, its pointer turning clockwise
// from 7:30 to 4:30 (the knob control's default angle range of 30 to 330 degrees), with the
// scale's two end ticks. Drawn on a transparent canvas so that it sits on any section colour.
constexpr int kKnobSize = 64;
constexpr int kKnobStates = 31;

void PaintKnob(Canvas& c) {
  const double centre = kKnobSize / 2.0;
  for (int state = 0; state < kKnobStates; ++state) {
    const double top = state * kKnobSize;
    const double cy = top + centre;
    for (const double degrees : {30.0, 330.0}) {
      const double a = degrees * kPi / 180.0;
      c.Line(centre - 27 * std::sin(a), cy + 27 * std::cos(a), centre - 31 * std::sin(a),
             cy + 31 * std::cos(a), 2.5, kKnobTick);
    }
    c.Disc(centre, cy, 25.0, kKnobRim);
    c.Disc(centre, cy, 21.0, kKnobFace);
    // The pointer, 0 degrees pointing down.
    const double a = (30.0 + 300.0 * state / (kKnobStates - 1)) * kPi / 180.0;
    c.Line(centre - 7 * std::sin(a), cy + 7 * std::cos(a), centre - 19 * std::sin(a),
           cy + 19 * std::cos(a), 5.0, kKnobPointer);
  }
}

// A latch switch: a key cap with an LED, in the latch button's four looks one below the other:
// off, off pressed, on, on pressed, then the disabled look.
constexpr int kSwitchWidth = 56, kSwitchHeight = 32;

void PaintSwitch(Canvas& c) {
  for (int state = 0; state < 5; ++state) {
    const double top = state * kSwitchHeight;
    const bool on = state == 2 || state == 3;
    const bool pressed = state == 1 || state == 3;
    const Rgb cap = state == 4 ? kCapDisabled : pressed ? kCapPressed : kCap;
    c.RoundRect(1, top + 1, kSwitchWidth - 1, top + kSwitchHeight - 1, 6, kCapEdge);
    c.RoundRect(3, top + 3, kSwitchWidth - 3, top + kSwitchHeight - 3, 5, cap);
    c.RoundRect(14, top + 12, kSwitchWidth - 14, top + 20, 3, on ? kLedOn : kLedOff);
  }
}

// A wide button for the panels' own commands (setup, library, close): the latch looks as for
// the switch, with a light bar along the bottom while on; its label is drawn by the control.
constexpr int kTabWidth = 168, kTabHeight = 44;

void PaintTab(Canvas& c) {
  for (int state = 0; state < 5; ++state) {
    const double top = state * kTabHeight;
    const bool on = state == 2 || state == 3;
    const bool pressed = state == 1 || state == 3;
    const Rgb cap = state == 4 ? kCapDisabled : pressed ? kCapPressed : kCap;
    c.RoundRect(1, top + 1, kTabWidth - 1, top + kTabHeight - 1, 8, kCapEdge);
    c.RoundRect(3, top + 3, kTabWidth - 3, top + kTabHeight - 3, 7, cap);
    if (on) c.RoundRect(16, top + kTabHeight - 10, kTabWidth - 16, top + kTabHeight - 6, 2, kLedOn);
  }
}

// A momentary button as wide as a setup row: normal, pressed and disabled.
constexpr int kRowButtonWidth = 720, kRowButtonHeight = 48;

void PaintRowButton(Canvas& c) {
  for (int state = 0; state < 3; ++state) {
    const double top = state * kRowButtonHeight;
    const Rgb cap = state == 2 ? kCapDisabled : state == 1 ? kCapPressed : kCap;
    c.RoundRect(1, top + 1, kRowButtonWidth - 1, top + kRowButtonHeight - 1, 8, kCapEdge);
    c.RoundRect(3, top + 3, kRowButtonWidth - 3, top + kRowButtonHeight - 3, 7, cap);
  }
}

// The button of a name field: a key cap with a down arrow, normal and pressed.
constexpr int kDropWidth = 36, kDropHeight = 44;

void PaintDrop(Canvas& c) {
  for (int state = 0; state < 2; ++state) {
    const double top = state * kDropHeight;
    c.RoundRect(1, top + 1, kDropWidth - 1, top + kDropHeight - 1, 6, kCapEdge);
    c.RoundRect(3, top + 3, kDropWidth - 3, top + kDropHeight - 3, 5, state ? kCapPressed : kCap);
    const double cx = kDropWidth / 2.0, cy = top + kDropHeight / 2.0 + 2;
    // A triangle pointing down, its tip at (cx, cy + 4).
    c.Shape(0, static_cast<int>(top), kDropWidth, static_cast<int>(top) + kDropHeight, kFaderCap,
            [=](double x, double y) { return y >= cy - 5 && std::fabs(x - cx) <= cy + 4 - y; });
  }
}

// The fader's track (drawn behind the slider by a label) and its cap.
constexpr int kTrackWidth = 40, kTrackHeight = 168;
constexpr int kFaderWidth = 40, kFaderHeight = 22;

void PaintTrack(Canvas& c) {
  c.RoundRect(kTrackWidth / 2.0 - 4, 4, kTrackWidth / 2.0 + 4, kTrackHeight - 4, 4, kTrack);
  for (int i = 0; i <= 10; ++i) {
    const double y = kFaderHeight / 2.0 + (kTrackHeight - kFaderHeight) * i / 10.0;
    const double half = i % 5 == 0 ? 14 : 10;
    c.Line(kTrackWidth / 2.0 - half, y, kTrackWidth / 2.0 - 8, y, 1.5, kKnobTick);
    c.Line(kTrackWidth / 2.0 + 8, y, kTrackWidth / 2.0 + half, y, 1.5, kKnobTick);
  }
}

void PaintFader(Canvas& c) {
  c.RoundRect(0.5, 0.5, kFaderWidth - 0.5, kFaderHeight - 0.5, 4, kCapEdge);
  c.RoundRect(2, 2, kFaderWidth - 2, kFaderHeight - 2, 3, kFaderCap);
  c.Set(4, kFaderHeight / 2 - 1, kFaderWidth - 4, kFaderHeight / 2 + 1, kFaderLine);
}

// The LFO's indicator: an LED, dark and lit.
constexpr int kLedSize = 28;

void PaintLed(Canvas& c) {
  for (int state = 0; state < 2; ++state) {
    const double cy = state * kLedSize + kLedSize / 2.0;
    c.Disc(kLedSize / 2.0, cy, 12.0, kCapEdge);
    c.Disc(kLedSize / 2.0, cy, 9.5, state ? kLedOn : kLedOff);
  }
}

// An output meter: a row of segments, green to red, lit (the bar graph shows as much of it as
// the level asks) and unlit (drawn under the bar by a label).
constexpr int kMeterWidth = 160, kMeterHeight = 16, kMeterSegments = 16;

void PaintMeter(Canvas& c, bool lit) {
  const double pitch = static_cast<double>(kMeterWidth) / kMeterSegments;
  for (int s = 0; s < kMeterSegments; ++s) {
    const Rgb on = s >= 14 ? kMeterRed : s >= 11 ? kMeterYellow : kMeterGreen;
    c.RoundRect(s * pitch + 1, 2, (s + 1) * pitch - 2, kMeterHeight - 2, 2, lit ? on : kMeterOff);
  }
}

// The keyboard's keys side by side, read by source rectangles. A later key draws over the right
// half of the black key before it, so the white keys that follow a black key leave that corner
// transparent. White keys are kWhite x kKeyHeight, black ones kBlack x kBlackHeight:
//   (0)   white              (40)  white, lit
//   (80)  white after black  (120) white after black, lit
//   (160) black              (184) black, lit
constexpr int kWhite = 40, kKeyHeight = 180, kBlack = 24, kBlackHeight = 110;

void PaintKeys(Canvas& c) {
  c.Set(0, 0, 4 * kWhite, kKeyHeight, kKeyEdge);
  for (int i = 0; i < 4; ++i) {
    const int left = i * kWhite;
    c.Set(left, 0, left + kWhite - 2, kKeyHeight - 2, i % 2 ? kLitKey : kWhiteKey);
    if (i >= 2) c.Set(left, 0, left + kBlack / 2, kBlackHeight, {0, 0, 0}, 0);
  }
  const int black = 4 * kWhite;
  c.Set(black, 0, black + 2 * kBlack, kBlackHeight, {0x10, 0x10, 0x10});
  c.Set(black + 2, 0, black + kBlack - 2, kBlackHeight - 4, kBlackKey);
  c.Set(black + kBlack + 2, 0, black + 2 * kBlack - 2, kBlackHeight - 4, kBlackLit);
  c.Set(black, kBlackHeight, black + 2 * kBlack, kKeyHeight, {0, 0, 0}, 0);  // never shown
}

// The two layouts' sizes; the script's main panel has the same.
constexpr int kLayoutWidth[2] = {1920, 1344};
constexpr int kLayoutHeight[2] = {1208, 1482};

std::vector<Picture> Pictures() {
  return {
      {"MainBack0.bmp", kLayoutWidth[0], kLayoutHeight[0], 255, PaintBackground},
      {"MainBack1.bmp", kLayoutWidth[1], kLayoutHeight[1], 255, PaintBackground},
      {"Knob.png", kKnobSize, kKnobSize * kKnobStates, 0, PaintKnob},
      {"Switch.png", kSwitchWidth, kSwitchHeight * 5, 0, PaintSwitch},
      {"Tab.png", kTabWidth, kTabHeight * 5, 0, PaintTab},
      {"RowButton.png", kRowButtonWidth, kRowButtonHeight * 3, 0, PaintRowButton},
      {"Drop.png", kDropWidth, kDropHeight * 2, 0, PaintDrop},
      {"Track.png", kTrackWidth, kTrackHeight, 0, PaintTrack},
      {"Fader.png", kFaderWidth, kFaderHeight, 0, PaintFader},
      {"Led.png", kLedSize, kLedSize * 2, 0, PaintLed},
      {"Meter.png", kMeterWidth, kMeterHeight, 0, [](Canvas& c) { PaintMeter(c, true); }},
      {"MeterOff.png", kMeterWidth, kMeterHeight, 0, [](Canvas& c) { PaintMeter(c, false); }},
      {"Keys.png", 4 * kWhite + 2 * kBlack, kKeyHeight, 255, PaintKeys},
  };
}

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  Put16(out, at, v & 0xFFFF);
  Put16(out, at + 2, v >> 16);
}

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBig32(out, Crc32(&out[start], out.size() - start));
}

// RGBA rows, top first, into a PNG file: a zlib stream of stored blocks, each row after its
// filter byte 0.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> raw;
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgba.begin() + y * rowBytes, rgba.begin() + (y + 1) * rowBytes);
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  for (size_t at = 0; at < raw.size() || at == 0;) {
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    const bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
    at += n;
    if (last) break;
  }
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(z, (b << 16) | a);
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig32(header, static_cast<uint32_t>(width));
  PutBig32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  PngChunk(file, "IHDR", header);
  PngChunk(file, "IDAT", z);
  PngChunk(file, "IEND", {});
  return file;
}

std::vector<uint8_t> EncodeBmp(int width, int height, const std::vector<uint8_t>& rgba) {
  const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t dataBytes = rowBytes * static_cast<uint32_t>(height);
  std::vector<uint8_t> file(54 + dataBytes, 0);
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<uint32_t>(file.size()));
  Put32(file, 10, 54);
  Put32(file, 14, 40);
  Put32(file, 18, static_cast<uint32_t>(width));
  Put32(file, 22, static_cast<uint32_t>(height));  // bottom row first
  Put16(file, 26, 1);
  Put16(file, 28, 24);
  Put32(file, 34, dataBytes);
  Put32(file, 38, 2835);
  Put32(file, 42, 2835);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* from = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      uint8_t* p = &file[54 + static_cast<size_t>(height - 1 - y) * rowBytes + x * 3];
      p[0] = from[2];
      p[1] = from[1];
      p[2] = from[0];
    }
  return file;
}

bool Write(const Picture& picture, const std::string& folder) {
  Canvas canvas(picture.width, picture.height, picture.alpha);
  picture.paint(canvas);
  const std::string& name = picture.file;
  const bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
  const std::vector<uint8_t> file = png ? EncodePng(picture.width, picture.height, canvas.Rgba())
                                        : EncodeBmp(picture.width, picture.height, canvas.Rgba());
  const std::string path = folder + "/" + name;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_pictures OUTPUT_FOLDER\n");
    return 2;
  }
  for (const Picture& picture : Pictures())
    if (!Write(picture, argv[1])) {
      std::fprintf(stderr, "gen_pictures: cannot write %s/%s\n", argv[1], picture.file.c_str());
      return 1;
    }
  return 0;
}
