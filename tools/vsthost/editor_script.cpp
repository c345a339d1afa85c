/*
 * Parses editor scripts into EditorAction lists, reads the input-mode word, counts pixels of one
 * colour and writes images as BMP files. ParseEditorScript looks up each line's first word in
 * kCommands, which says how many integers follow and whether a file name does. ReadInteger checks
 * each number against kLimit. WriteBmp turns an Image's top-down 0x00RRGGBB pixels into bottom-up
 * 24-bit rows padded to four bytes.
 */
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/vsthost/editor_host.h"

namespace VstHost {
namespace {

struct Command {
  const char* name;
  EditorAction::Kind kind;
  int numbers;  // integers after the name
  bool path;  // a file name follows
};

// clang-format off
constexpr Command kCommands[] = {
    {"click",      EditorAction::kClick,      2, false},
    {"press",      EditorAction::kPress,      2, false},
    {"move",       EditorAction::kMove,       2, false},
    {"release",    EditorAction::kRelease,    2, false},
    {"wheel",      EditorAction::kWheel,      3, false},
    {"idle",       EditorAction::kIdle,       1, false},
    {"wait",       EditorAction::kWait,       1, false},
    {"close",      EditorAction::kClose,      0, false},
    {"open",       EditorAction::kOpen,       0, false},
    {"screenshot", EditorAction::kScreenshot, 0, true},
};
// clang-format on

// Window points and counts stay far inside what the system's messages carry.
constexpr long kLimit = 30000;

// Reads one whitespace-separated word. It refuses a word that is not wholly a decimal integer,
// such as "12px", and any value outside plus or minus 30000.
bool ReadInteger(std::istringstream& in, int32_t& out) {
  std::string word;
  if (!(in >> word)) return false;
  char* end = nullptr;
  const long value = std::strtol(word.c_str(), &end, 10);
  if (end == word.c_str() || *end != '\0' || value < -kLimit || value > kLimit) return false;
  out = static_cast<int32_t>(value);
  return true;
}

}  // namespace

// The output is cleared first, so after an error it holds the steps of the lines before the
// failing one. Error messages count lines from 1.
bool ParseEditorScript(const std::string& text, std::vector<EditorAction>& out,
                       std::string& error) {
  out.clear();
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // Cuts everything from the first '#'. When there is none, find gives npos and the whole line
    // stays.
    line = line.substr(0, line.find('#'));
    std::istringstream in(line);
    std::string name;
    // Blank and comment-only lines give no step.
    if (!(in >> name)) continue;
    const auto* command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                       [&](const Command& c) { return name == c.name; });
    const std::string where = "line " + std::to_string(number) + ": ";
    if (command == std::end(kCommands)) return error = where + "unknown step " + name, false;
    EditorAction action;
    action.kind = command->kind;
    int32_t values[3] = {};
    for (int i = 0; i < command->numbers; ++i)
      if (!ReadInteger(in, values[i])) return error = where + "bad numbers for " + name, false;
    // Pointer steps carry x and y, and wheel also takes its third number as the notch count, which
    // may be negative.
    if (command->numbers >= 2) action.x = values[0], action.y = values[1];
    if (command->numbers == 3) action.amount = values[2];
    // Idle and wait keep their one number in amount, and a negative count or time is refused, e.g.
    // "wait -5".
    if (command->kind == EditorAction::kIdle || command->kind == EditorAction::kWait) {
      action.amount = values[0];
      if (action.amount < 0) return error = where + "bad numbers for " + name, false;
    }
    // The file name is a single word without spaces.
    if (command->path && !(in >> action.path)) return error = where + name + " needs a file", false;
    std::string rest;
    // Any word left over fails the line, e.g. "click 1 2 3" reports "unexpected 3".
    if (in >> rest) return error = where + "unexpected " + rest, false;
    out.push_back(action);
  }
  return true;
}

bool ParseInputMode(const std::string& word, InputMode& out) {
  if (word == "messages") return out = InputMode::kMessages, true;
  if (word == "system") return out = InputMode::kSystem, true;
  return false;
}

int64_t Image::Count(uint32_t color) const {
  return std::count(pixels.begin(), pixels.end(), color);
}

bool WriteBmp(const std::string& path, const Image& image, std::string& error) {
  // Refuses an empty image or one whose pixel count does not match width times height.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height)
    return error = "no image to write", false;
  // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes, rounded up to 16.
  const uint32_t rowBytes = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
  const uint32_t dataBytes = rowBytes * static_cast<uint32_t>(image.height);
  // 54 bytes are the 14-byte file header plus the 40-byte info header, and the rest starts zeroed,
  // which also fills the padding.
  std::vector<uint8_t> file(54 + dataBytes, 0);
  auto put16 = [&](size_t at, uint32_t v) {
    file[at] = static_cast<uint8_t>(v);
    file[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<uint32_t>(file.size()));
  put32(10, 54);  // pixel data offset
  put32(14, 40);  // info header size
  put32(18, static_cast<uint32_t>(image.width));
  put32(22, static_cast<uint32_t>(image.height));  // positive: bottom row first
  put16(26, 1);  // planes
  put16(28, 24);  // bits per pixel
  put32(34, dataBytes);
  put32(38, 2835);  // 72 dots per inch
  put32(42, 2835);
  for (int32_t y = 0; y < image.height; ++y) {
    // Image row y goes to file row height-1-y, so the top row is written last.
    uint8_t* row = &file[54 + static_cast<size_t>(image.height - 1 - y) * rowBytes];
    for (int32_t x = 0; x < image.width; ++x) {
      // The low byte is blue, then green, then red, which is the order BMP stores.
      const uint32_t p = image.At(x, y);
      row[x * 3] = static_cast<uint8_t>(p);  // blue
      row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(p >> 16);
    }
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  // Checked after close, so a failure to open, write or flush shows here.
  if (!out) return error = "cannot write " + path, false;
  return true;
}

}  // namespace VstHost
