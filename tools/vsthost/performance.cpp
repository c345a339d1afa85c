/*
 * Turns MIDI input into messages at host sample frames, together with a tempo map for the
 * plug-in's transport. TempoMap keeps points in time order, each holding its start in seconds, the
 * quarter notes reached by then and its tempo; a later time is read from the point in force before
 * it. PerformanceFromSmf converts file ticks to seconds, either at the fixed rate of a time-code
 * file or through tempo segments, and feeds the same tempo changes into the map. ParseNoteList
 * builds note-on and note-off pairs from text lines. BlockEnd then lets a renderer take the sorted
 * events one block at a time.
 */
#include "tools/vsthost/performance.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace VstHost {

void TempoMap::Add(double seconds, double bpm) {
  // Each constructor seeds a first point at 0 seconds and nothing removes points, so back() always
  // has an element.
  TempoPoint& last = m_points.back();
  // A change at the same moment as the last one replaces it.
  if (seconds <= last.seconds) {
    // A time earlier than the last point also lands here and only changes that point's tempo, so
    // point times keep increasing.
    last.bpm = bpm;
    return;
  }
  // The new point's quarter-note count is the last one's plus the time since it at the old tempo:
  // last point {0 s, 0, 120}; Add(2, 90) stores {2 s, 4, 90}.
  const double ppq = last.ppq + (seconds - last.seconds) * last.bpm / 60.0;
  m_points.push_back({seconds, ppq, bpm});
}

const TempoPoint& TempoMap::PointAt(double seconds) const {
  // upper_bound finds the first point strictly after `seconds`, so the point before it is the one
  // in force; with points at 0 and 2 s, a time of exactly 2 picks the second.
  auto it = std::upper_bound(m_points.begin(), m_points.end(), seconds,
                             [](double s, const TempoPoint& p) { return s < p.seconds; });
  // Times before the first point, such as negative ones, fall back to the first point.
  return it == m_points.begin() ? m_points.front() : *(it - 1);
}

double TempoMap::TempoAt(double seconds) const { return PointAt(seconds).bpm; }

double TempoMap::PpqAt(double seconds) const {
  const TempoPoint& p = PointAt(seconds);
  // With points {0 s, 0, 120} and {2 s, 4, 90}, a time of 3 s gives 4 + 1 * 90 / 60 = 5.5 quarter
  // notes.
  return p.ppq + (seconds - p.seconds) * p.bpm / 60.0;
}

namespace {

int64_t FrameOf(double seconds, double rate) {
  // Rounds to the nearest frame, with halves rounding up: 2.5 frames becomes floor(3.0) = 3.
  return static_cast<int64_t>(std::floor(seconds * rate + 0.5));
}

}  // namespace

Performance PerformanceFromSmf(const SmfFile& file, double rate, double defaultBpm) {
  Performance out;
  out.tempo = TempoMap(defaultBpm);
  out.events.reserve(file.events.size());
  // A ticksPerQuarter of 0 marks a time-code file, whose ticks map to seconds at a fixed rate; its
  // tempo events are ignored and the transport stays at defaultBpm. Example: 25 fps with 40 ticks
  // per frame is 1/1000 s per tick, so tick 500 is 0.5 s, frame 24000 at 48000 Hz.
  if (file.ticksPerQuarter == 0) {
    const double secondsPerTick = 1.0 / (file.framesPerSecond * file.ticksPerFrame);
    for (const SmfEvent& e : file.events) {
      HostEvent h{FrameOf(static_cast<double>(e.tick) * secondsPerTick, rate),
                  {e.bytes[0], e.bytes[1], e.bytes[2]},
                  e.size};
      out.events.push_back(h);
    }
    return out;
  }
  // Seconds at each tempo change, walked once alongside the events.
  struct Segment {
    uint64_t tick;
    double seconds;
    double secondsPerTick;
  };
  const double tpq = file.ticksPerQuarter;
  // The first segment runs at defaultBpm from tick 0. Each tempo event opens a segment whose start
  // in seconds is derived from the previous one, which needs the tempos in tick order, as ReadSmf
  // leaves them.
  std::vector<Segment> segments{{0, 0.0, 60.0 / defaultBpm / tpq}};
  for (const SmfTempo& t : file.tempos) {
    const Segment& last = segments.back();
    const double seconds =
        last.seconds + static_cast<double>(t.tick - last.tick) * last.secondsPerTick;
    // 500000 microseconds a quarter at 480 ticks a quarter gives 0.5 / 480 s per tick, and 60e6 /
    // 500000 = 120 bpm for the map.
    const double spt = t.microsPerQuarter / 1e6 / tpq;
    // Several tempo events on one tick, or one at tick 0, change the current segment's rate
    // instead of adding a segment of zero length; TempoMap::Add treats the equal time the same
    // way.
    if (t.tick == last.tick) {
      segments.back().secondsPerTick = spt;
    } else {
      segments.push_back({t.tick, seconds, spt});
    }
    // The map gets the same changes in seconds, so the transport the plug-in sees agrees with the
    // event timing.
    out.tempo.Add(seconds, 60e6 / t.microsPerQuarter);
  }
  // Events come in tick order, so the segment index only moves forward and the walk stays linear
  // in events plus tempos.
  size_t s = 0;
  for (const SmfEvent& e : file.events) {
    while (s + 1 < segments.size() && segments[s + 1].tick <= e.tick) ++s;
    const Segment& seg = segments[s];
    // With 480 ticks a quarter at 120 bpm up to tick 960 (1 s) and 60 bpm after it, an event at
    // tick 1200 lands at 1 + 240 / 480 = 1.5 s.
    const double seconds =
        seg.seconds + static_cast<double>(e.tick - seg.tick) * seg.secondsPerTick;
    out.events.push_back({FrameOf(seconds, rate), {e.bytes[0], e.bytes[1], e.bytes[2]}, e.size});
  }
  return out;
}

bool ParseNoteList(std::string_view text, double bpm, Performance& out, std::string& error) {
  // The output is reset first; on an error it keeps the notes of earlier lines, and the message
  // names the failing line.
  out = Performance{};
  out.tempo = TempoMap(bpm);
  std::istringstream lines{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // The comment is cut before splitting, so blank and comment-only lines yield no fields and are
    // skipped below.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    std::vector<long long> values;
    std::string field;
    bool ok = true;
    while (fields >> field) {
      char* end = nullptr;
      errno = 0;
      // Base-10 only: errno flags values out of range, and a nonzero *end rejects text such as
      // "12a" or "1.5". Every field is still counted, and one bad field fails the whole line.
      const long long v = std::strtoll(field.c_str(), &end, 10);
      if (errno != 0 || *end != '\0') ok = false;
      values.push_back(v);
    }
    if (values.empty() && ok) continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (!ok || values.size() < 4 || values.size() > 5)
      return error = where + "expected <start> <key> <velocity> <length> [<channel>]", false;
    const long long start = values[0], key = values[1], velocity = values[2], length = values[3],
                    channel = values.size() == 5 ? values[4] : 1;
    // The 2^40 cap keeps start + length far inside int64_t for the note-off frame.
    if (start < 0 || length < 0 || start > (int64_t{1} << 40) || length > (int64_t{1} << 40))
      return error = where + "start and length must be frames from 0", false;
    if (key < 0 || key > 127 || velocity < 1 || velocity > 127 || channel < 1 || channel > 16)
      return error = where + "key 0-127, velocity 1-127 and channel 1-16", false;
    // Channels 1-16 become the low nibble 0-15 of the status byte: channel 10 and key 60 give 0x99
    // 60 <velocity>, then 0x89 60 64 at start + length, with 64 as the release velocity.
    const uint8_t ch = static_cast<uint8_t>(channel - 1);
    out.events.push_back({start,
                          {static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(key),
                           static_cast<uint8_t>(velocity)},
                          3});
    out.events.push_back(
        {start + length, {static_cast<uint8_t>(0x80 | ch), static_cast<uint8_t>(key), 64}, 3});
  }
  // Note-offs of a frame go first, so a note that ends where the next one starts is
  // released before it sounds again.
  std::stable_sort(out.events.begin(), out.events.end(),
                   [](const HostEvent& a, const HostEvent& b) {
                     if (a.frame != b.frame) return a.frame < b.frame;
                     return (a.bytes[0] & 0xF0) == 0x80 && (b.bytes[0] & 0xF0) != 0x80;
                   });
  return true;
}

size_t BlockEnd(const std::vector<HostEvent>& events, size_t first, int64_t blockStart,
                int32_t frames) {
  size_t i = first;
  while (i < events.size() && events[i].frame < blockStart + frames) ++i;
  return i;
}

}  // namespace VstHost
