#include "plugin/parameter_display.h"

#include <cstring>

#include "toolkit/text_format.h"

std::string FormatParameterDisplay(const std::string& name, int32_t number) {
  // A full bend moves the pitch by one semitone more than the number: 0 is one semitone.
  if (name == "BEND RANGE") return GT::FormatString("%d semi", number + 1);
  // The high-resolution mirrors hold the level 0..1 as the bit pattern of a float.
  if (name == "LFO RATE H" || name == "VCF CUTOFF H") {
    float level = 0.0f;
    std::memcpy(&level, &number, sizeof level);
    return GT::FormatString("%.3f", static_cast<double>(level));
  }
  // Tenths of a hertz around A4 = 440 Hz.
  if (name == "MASTER TUNE") {
    const int32_t tenths = 4400 + number;
    const char* sign = tenths < 0 ? "-" : "";
    const int32_t magnitude = tenths < 0 ? -tenths : tenths;
    return GT::FormatString("%s%d.%d Hz", sign, magnitude / 10, magnitude % 10);
  }
  return GT::FormatString("%d", number);
}
