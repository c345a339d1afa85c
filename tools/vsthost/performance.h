#pragma once
// What the host plays: MIDI messages at host sample frames, and the tempo map that the
// plug-in sees through the host's transport.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/vsthost/smf_reader.h"

namespace VstHost {

struct HostEvent {
  int64_t frame = 0;
  uint8_t bytes[3] = {0, 0, 0};
  uint8_t size = 3;
};

struct TempoPoint {
  double seconds = 0.0;
  double ppq = 0.0;  // quarter notes from the start
  double bpm = 120.0;
};

class TempoMap {
 public:
  TempoMap() : TempoMap(120.0) {}
  explicit TempoMap(double bpm) : m_points{{0.0, 0.0, bpm}} {}
  // Points after the first, at increasing times.
  void Add(double seconds, double bpm);
  double TempoAt(double seconds) const;
  double PpqAt(double seconds) const;
  const std::vector<TempoPoint>& Points() const { return m_points; }

 private:
  const TempoPoint& PointAt(double seconds) const;
  std::vector<TempoPoint> m_points;
};

struct Performance {
  std::vector<HostEvent> events;  // ordered by frame
  TempoMap tempo;
  int64_t EndFrame() const { return events.empty() ? 0 : events.back().frame + 1; }
};

// The file's messages at `rate` frames a second. A file without tempo events plays at
// `defaultBpm`, as does the transport of a time-code file.
Performance PerformanceFromSmf(const SmfFile& file, double rate, double defaultBpm);

// A note list: one note a line, "<start frame> <key> <velocity> <length in frames>
// [<channel 1-16>]"; '#' starts a comment. Played at `bpm` for the transport.
bool ParseNoteList(std::string_view text, double bpm, Performance& out, std::string& error);

// The events of the block [blockStart, blockStart + frames) begin at `first` (the end of the
// previous block's range) and end at the returned index.
size_t BlockEnd(const std::vector<HostEvent>& events, size_t first, int64_t blockStart,
                int32_t frames);

}  // namespace VstHost
