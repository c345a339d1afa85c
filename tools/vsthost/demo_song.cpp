/*
 * Builds a complete standard MIDI file of a short chord-and-melody phrase in memory. Each note is
 * written as a beat position and a length. NoteEvents turns the notes into note-on and note-off
 * bytes at absolute ticks. TrackChunk sorts a track's events, turns their ticks into
 * variable-length deltas and wraps them in an MTrk chunk that ends with end-of-track.
 * BuildDemoSong puts a conductor track, a chord track and a melody track behind an MThd header.
 */
#include "tools/vsthost/demo_song.h"

#include <algorithm>
#include <string>

namespace VstHost {
namespace {

constexpr int kTicksPerQuarter = 480;

struct Note {
  int key;
  double startBeat;  // from the start of the phrase
  double beats;
  int velocity;
};

struct TimedBytes {
  int tick;
  std::vector<uint8_t> bytes;
};

// Writes the value as a MIDI variable-length quantity: 7 bits a byte, most significant group
// first, with 0x80 set on every byte but the last. For example, 480 = 3*128 + 96 gives groups 0x60
// and 0x03, written as 0x83 0x60. Five groups cover any 32-bit value.
void PutVlq(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t groups[5];
  int count = 0;
  do {
    groups[count++] = value & 0x7F;
    value >>= 7;
  } while (value);
  while (count > 1) out.push_back(groups[--count] | 0x80);
  out.push_back(groups[0]);
}

// Big-endian, as chunk lengths in the file are.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Takes the events by value, so sorting leaves the caller's vector alone. Every event needs at
// least one byte, because the comparator reads bytes[0].
std::vector<uint8_t> TrackChunk(std::vector<TimedBytes> events) {
  // Releases first within a tick, so a repeated key is let go before it sounds again.
  std::stable_sort(events.begin(), events.end(), [](const TimedBytes& a, const TimedBytes& b) {
    if (a.tick != b.tick) return a.tick < b.tick;
    // Only status 0x80 (note-off on the first channel) is moved ahead. Meta events (0xFF) and
    // note-ons keep their order, so a track name inserted first stays first.
    return (a.bytes[0] & 0xF0) == 0x80 && (b.bytes[0] & 0xF0) != 0x80;
  });
  std::vector<uint8_t> body;
  int now = 0;
  for (const TimedBytes& e : events) {
    // The delta is from the previous event, and the first event's delta is from tick 0. Sorted
    // ticks keep it from going negative.
    PutVlq(body, static_cast<uint32_t>(e.tick - now));
    now = e.tick;
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
  }
  // Delta 0, then the end-of-track meta event FF 2F 00.
  const uint8_t end[] = {0x00, 0xFF, 0x2F, 0x00};
  body.insert(body.end(), std::begin(end), std::end(end));
  std::vector<uint8_t> chunk = {'M', 'T', 'r', 'k'};
  // The length counts only the body, not the 8 bytes of "MTrk" and the length.
  Put32(chunk, static_cast<uint32_t>(body.size()));
  chunk.insert(chunk.end(), body.begin(), body.end());
  return chunk;
}

// Each release is pulled gapTicks early, so notes are detached. For example, a chord at beat 4 for
// 4 beats with a gap of 24 gives on = 1920 and off = 1920 + 1920 - 24 = 3816. Releases use
// velocity 64.
std::vector<TimedBytes> NoteEvents(const std::vector<Note>& notes, int gapTicks) {
  std::vector<TimedBytes> events;
  for (const Note& n : notes) {
    const int on = static_cast<int>(n.startBeat * kTicksPerQuarter);
    const int off = on + static_cast<int>(n.beats * kTicksPerQuarter) - gapTicks;
    events.push_back({on, {0x90, static_cast<uint8_t>(n.key), static_cast<uint8_t>(n.velocity)}});
    events.push_back({off, {0x80, static_cast<uint8_t>(n.key), 64}});
  }
  return events;
}

// A meta event: FF, the type, the text length as a variable-length quantity, then the text bytes.
std::vector<uint8_t> MetaText(uint8_t type, const std::string& text) {
  std::vector<uint8_t> bytes = {0xFF, type};
  PutVlq(bytes, static_cast<uint32_t>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

}  // namespace

std::vector<uint8_t> BuildDemoSong() {
  // I - vi - IV - V, twice, the second time turning through IV and V back home.
  struct Chord {
    int bass;
    int tones[3];
    double startBeat, beats;
  };
  // Each chord becomes a bass note at velocity 84 and three tones at velocity 64, all with the
  // chord's start and length.
  const Chord chords[] = {
      {48, {60, 64, 67}, 0, 4},  {45, {60, 64, 69}, 4, 4},  {41, {60, 65, 69}, 8, 4},
      {43, {59, 62, 67}, 12, 4}, {48, {60, 64, 67}, 16, 4}, {45, {60, 64, 69}, 20, 4},
      {41, {60, 65, 69}, 24, 2}, {43, {59, 62, 65}, 26, 2}, {48, {60, 64, 67}, 28, 4},
  };
  std::vector<Note> harmony;
  for (const Chord& c : chords) {
    harmony.push_back({c.bass, c.startBeat, c.beats, 84});
    for (int tone : c.tones) harmony.push_back({tone, c.startBeat, c.beats, 64});
  }
  const std::vector<Note> melody = {
      {72, 0, 1, 96},    {76, 1, 1, 90},     {79, 2, 2, 100},  // bar 1
      {81, 4, 1.5, 100}, {79, 5.5, 0.5, 84}, {76, 6, 2, 92},  // bar 2
      {77, 8, 1, 96},    {76, 9, 1, 88},     {74, 10, 1, 88}, {72, 11, 1, 84},  // bar 3
      {74, 12, 3, 96},   {71, 15, 1, 80},  // bar 4
      {72, 16, 1, 96},   {76, 17, 1, 90},    {79, 18, 1, 96}, {84, 19, 1, 108},  // bar 5
      {81, 20, 2, 100},  {79, 22, 1, 90},    {76, 23, 1, 86},  // bar 6
      {77, 24, 1, 96},   {81, 25, 1, 100},   {79, 26, 1, 96}, {74, 27, 1, 88},  // bar 7
      {72, 28, 4, 92},  // bar 8
  };

  std::vector<TimedBytes> conductor;
  conductor.push_back({0, MetaText(0x03, "Demo phrase")});
  conductor.push_back({0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}});  // 4/4
  conductor.push_back({0, {0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0}});  // 600000 us: 100 bpm
  // The chords are shortened by 24 ticks and the melody by 30, so repeated keys get a release
  // before they sound again.
  std::vector<TimedBytes> chordTrack = NoteEvents(harmony, 24);
  chordTrack.insert(chordTrack.begin(), {0, MetaText(0x03, "Chords")});
  std::vector<TimedBytes> melodyTrack = NoteEvents(melody, 30);
  melodyTrack.insert(melodyTrack.begin(), {0, MetaText(0x03, "Melody")});

  // The header chunk has length 6, format 1, 3 tracks, and a division of 480 split into the bytes
  // 0x01 0xE0.
  std::vector<uint8_t> file = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, kTicksPerQuarter >> 8, kTicksPerQuarter & 0xFF};
  // The conductor track comes first, since in format 1 the first track carries the tempo and time
  // signature.
  for (auto* track : {&conductor, &chordTrack, &melodyTrack}) {
    const std::vector<uint8_t> chunk = TrackChunk(*track);
    file.insert(file.end(), chunk.begin(), chunk.end());
  }
  return file;
}

}  // namespace VstHost
