/*
 * Parses a Standard MIDI File of format 0 or 1 into a single list of channel messages in tick
 * order, plus a list of tempo changes. ReadSmf checks the header, takes either ticks per quarter
 * or a time-code rate from the division, and walks the chunks, handing each MTrk chunk to
 * ReadTrack. ReadTrack decodes delta times and running status through the bounds-checked
 * TrackReader, skips system-exclusive and meta events except tempo and end of track, and tags each
 * message with its track and arrival order. ReadSmf then merges all tracks by tick, track and
 * arrival order, and ReadSmfFile reads a whole file into memory and passes it on.
 */
#include "tools/vsthost/smf_reader.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace VstHost {
namespace {

// Deltas are at most 28 bits, so an overflowing tick needs billions of events; the cap
// keeps the arithmetic far from it anyway.
constexpr uint64_t kMaxTick = uint64_t{1} << 48;

uint32_t Read32(const uint8_t* p) {
  // Chunk lengths are big-endian: bytes 00 00 00 06 read as 6.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// A cursor over one track chunk; each read fails instead of going past m_size.
class TrackReader {
 public:
  TrackReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  bool AtEnd() const { return m_pos >= m_size; }

  bool Byte(uint8_t& out) {
    if (m_pos >= m_size) return false;
    out = m_data[m_pos++];
    return true;
  }

  // Variable-length quantity of at most four bytes.
  bool Vlq(uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!Byte(b)) return false;
      // Seven bits per byte, with the high bit meaning that more follow: 0x81 0x00 reads as 128. A
      // fifth byte is refused, so values fit in 28 bits.
      out = (out << 7) | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    return false;
  }

  bool Skip(uint32_t count) {
    // Written as a subtraction so that m_pos + count cannot overflow; m_pos never exceeds m_size.
    if (count > m_size - m_pos) return false;
    m_pos += count;
    return true;
  }

  const uint8_t* Here() const { return m_data + m_pos; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

// The track and the running order let the merge sort put simultaneous events in a fixed,
// repeatable order.
struct TrackEvent {
  SmfEvent event;
  int track;
  size_t order;
};

bool ReadTrack(const uint8_t* data, size_t size, int track, std::vector<TrackEvent>& events,
               std::vector<SmfTempo>& tempos, std::string& error) {
  TrackReader r(data, size);
  uint64_t tick = 0;
  // Running status: a data byte where a status is expected reuses the last channel status; meta
  // and system-exclusive events clear it.
  uint8_t running = 0;
  const std::string where = "track " + std::to_string(track) + ": ";
  while (!r.AtEnd()) {
    uint32_t delta;
    if (!r.Vlq(delta)) return error = where + "bad or truncated delta time", false;
    tick += delta;
    // Checked after each delta, so the total stays within the cap.
    if (tick > kMaxTick) return error = where + "time runs past the end", false;
    uint8_t status;
    if (!r.Byte(status)) return error = where + "truncated event", false;
    if (status == 0xFF) {
      running = 0;
      uint8_t type;
      uint32_t length;
      if (!r.Byte(type) || !r.Vlq(length)) return error = where + "truncated meta event", false;
      const uint8_t* body = r.Here();
      if (!r.Skip(length)) return error = where + "truncated meta event", false;
      // End of track finishes the track, and any bytes after it are ignored.
      if (type == 0x2F) return true;  // end of track
      if (type == 0x51) {
        if (length != 3) return error = where + "tempo event of wrong length", false;
        // A 24-bit big-endian count of microseconds per quarter: 0x07 0xA1 0x20 is 500000, which
        // is 120 bpm.
        const uint32_t micros = (uint32_t{body[0]} << 16) | (uint32_t{body[1]} << 8) | body[2];
        if (micros == 0) return error = where + "tempo of zero", false;
        tempos.push_back({tick, micros});
      }
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      running = 0;
      uint32_t length;
      if (!r.Vlq(length) || !r.Skip(length))
        return error = where + "truncated system-exclusive event", false;
      continue;
    }
    // 0xFF, 0xF0 and 0xF7 are handled above, so any other system status byte ends the read with an
    // error.
    if (status >= 0xF0) return error = where + "unexpected system message", false;
    uint8_t first;
    // A status byte starts a new running status and is followed by the first data byte; otherwise
    // the byte just read is that first data byte.
    if (status & 0x80) {
      running = status;
      if (!r.Byte(first)) return error = where + "truncated message", false;
    } else {
      if (!running) return error = where + "data byte without a status", false;
      first = status;
      status = running;
    }
    SmfEvent e;
    e.tick = tick;
    e.bytes[0] = status;
    e.bytes[1] = first;
    const uint8_t kind = status & 0xF0;
    // Program change and channel pressure carry one data byte, and every other channel message
    // carries two.
    e.size = (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
    if (e.size == 3 && !r.Byte(e.bytes[2])) return error = where + "truncated message", false;
    if ((e.bytes[1] & 0x80) || (e.bytes[2] & 0x80))
      return error = where + "status byte inside a message", false;
    // The order is the count before the push, so it is unique and rises across all tracks.
    events.push_back({e, track, events.size()});
  }
  // A track without its end marker is common enough in the wild to accept.
  return true;
}

}  // namespace

bool ReadSmf(const uint8_t* data, size_t size, SmfFile& out, std::string& error) {
  out = SmfFile{};
  // 14 bytes cover the chunk id, the length and the six header bytes read below.
  if (size < 14 || std::string(reinterpret_cast<const char*>(data), 4) != "MThd")
    return error = "not a standard MIDI file", false;
  const uint32_t headerLength = Read32(data + 4);
  // size is at least 14 here, so size - 8 cannot wrap; header bytes past the first six are
  // skipped.
  if (headerLength < 6 || headerLength > size - 8) return error = "bad header length", false;
  const int format = (data[8] << 8) | data[9];
  const int declaredTracks = (data[10] << 8) | data[11];
  const int division = (data[12] << 8) | data[13];
  if (format > 1) return error = "format " + std::to_string(format) + " is not played", false;
  if (division == 0) return error = "division of zero", false;
  out.format = format;
  // A set high bit marks time code: the high byte holds minus the frame rate (0xE7 is -25, for 25
  // fps) and the low byte the ticks per frame; 29 stands for 30000/1001 frames a second.
  if (division & 0x8000) {
    const int fps = -static_cast<int8_t>(division >> 8);
    out.ticksPerFrame = division & 0xFF;
    if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || out.ticksPerFrame == 0)
      return error = "bad time-code division", false;
    out.framesPerSecond = fps == 29 ? 30000.0 / 1001.0 : fps;
  } else {
    out.ticksPerQuarter = division;
  }

  std::vector<TrackEvent> events;
  size_t pos = 8 + size_t{headerLength};
  int track = 0;
  // The walk stops after the declared tracks or when fewer than 8 bytes remain; chunks that are
  // not MTrk are skipped and not counted.
  while (track < declaredTracks && size - pos >= 8) {
    const uint32_t length = Read32(data + pos + 4);
    const bool isTrack = std::string(reinterpret_cast<const char*>(data + pos), 4) == "MTrk";
    pos += 8;
    // A chunk longer than the bytes left fails the whole file rather than being cut short.
    if (length > size - pos) return error = "truncated chunk", false;
    if (isTrack) {
      if (!ReadTrack(data + pos, length, track, events, out.tempos, error)) return false;
      ++track;
    }
    pos += length;
  }
  if (track < declaredTracks) return error = "fewer tracks than the header declares", false;
  if (format == 0 && track != 1) return error = "format 0 with more than one track", false;
  out.trackCount = track;

  // Being stable, the sort keeps tempos on the same tick in track order, so the later track's
  // tempo wins in PerformanceFromSmf.
  std::stable_sort(out.tempos.begin(), out.tempos.end(),
                   [](const SmfTempo& a, const SmfTempo& b) { return a.tick < b.tick; });
  // std::sort is not stable, but tick, track and order together are unique, so the result is still
  // the same on every run.
  std::sort(events.begin(), events.end(), [](const TrackEvent& a, const TrackEvent& b) {
    if (a.event.tick != b.event.tick) return a.event.tick < b.event.tick;
    if (a.track != b.track) return a.track < b.track;
    return a.order < b.order;
  });
  out.events.reserve(events.size());
  for (const TrackEvent& e : events) out.events.push_back(e.event);
  return true;
}

bool ReadSmfFile(const std::string& path, SmfFile& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return error = "cannot open " + path, false;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  // bad() separates a failed read from the normal end of the file that stops the iterators.
  if (in.bad()) return error = "cannot read " + path, false;
  return ReadSmf(bytes.data(), bytes.size(), out, error);
}

}  // namespace VstHost
