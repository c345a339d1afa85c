#pragma once
// Reader of standard MIDI files, formats 0 and 1: channel messages with running status and
// the tempo map. System-exclusive and other meta events are skipped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VstHost {

struct SmfEvent {
  uint64_t tick = 0;
  uint8_t bytes[3] = {0, 0, 0};
  uint8_t size = 0;  // 2 or 3
};

struct SmfTempo {
  uint64_t tick = 0;
  uint32_t microsPerQuarter = 500000;
};

struct SmfFile {
  int format = 0;
  int trackCount = 0;
  // Ticks per quarter note; for a time-code division, 0 and the fields below apply.
  int ticksPerQuarter = 0;
  double framesPerSecond = 0.0;  // time-code division: 24, 25, 29.97 or 30
  int ticksPerFrame = 0;
  // Every channel message of every track, ordered by tick, then track, then file order.
  std::vector<SmfEvent> events;
  // Tempo changes by tick (file order among equal ticks); empty when the file sets none.
  std::vector<SmfTempo> tempos;
};

// Parses a whole file image. On failure returns false with a reason in `error`; `out` is
// then unspecified.
bool ReadSmf(const uint8_t* data, size_t size, SmfFile& out, std::string& error);
bool ReadSmfFile(const std::string& path, SmfFile& out, std::string& error);

}  // namespace VstHost
