#pragma once
// Standard MIDI files: an "MThd" header chunk and "MTrk" track chunks of delta-timed events, read
// and written over an abstract byte source or sink addressed by position. The reader calls one
// overridable operation per chunk and per event; the writer lays out the header, the tracks and
// their events and rewrites the chunk lengths when a track or the file is finished. Beside them:
// meta-event values, tempo conversions and a measure, beat and tick position with its arithmetic.
//
// Every operation answers false at the first short read or write, malformed chunk or refused
// callback and leaves the position where that happened. Lengths read from a file (variable
// lengths up to 0FFFFFFFh) are never allocated in one go: the bytes are taken from the source in
// small blocks, so a length larger than what the source holds fails after reading what is there.
//
// Threads: a reader or writer object is used by one thread at a time.
#include <array>
#include <cstdint>
#include <string>

#include "midi/message.h"

namespace ML {

// Ticks per quarter note of every file this system writes.
constexpr int32_t kSmfDivision = 96;

// The header chunk in its file form (14 bytes, numbers big-endian).
class CSmfHeader {
 public:
  static constexpr size_t kSize = 14;
  CSmfHeader();  // "MThd", 6, format 0, no tracks, division 96

  Bytes ToBytes() const { return Bytes(m_bytes.begin(), m_bytes.end()); }
  // False (unchanged) for fewer than 14 bytes.
  bool FromBytes(const Bytes& bytes);

  std::string GetMagic() const { return std::string(m_bytes.begin(), m_bytes.begin() + 4); }
  uint32_t GetLength() const;
  uint16_t GetFormat() const { return Get16(8); }
  uint16_t GetTrackCount() const { return Get16(10); }
  uint16_t GetDivision() const { return Get16(12); }
  void SetLength(uint32_t length);
  void SetFormat(uint16_t format) { Set16(8, format); }
  void SetTrackCount(uint16_t count) { Set16(10, count); }
  void SetDivision(uint16_t division) { Set16(12, division); }

 private:
  uint16_t Get16(size_t at) const {
    return static_cast<uint16_t>(m_bytes[at] << 8 | m_bytes[at + 1]);
  }
  void Set16(size_t at, uint16_t value);
  std::array<unsigned char, kSize> m_bytes{};
};

// The header of a track chunk (8 bytes): "MTrk" and the byte count of the track's events.
class CSmfTrackHeader {
 public:
  static constexpr size_t kSize = 8;
  CSmfTrackHeader();  // "MTrk", 0

  Bytes ToBytes() const { return Bytes(m_bytes.begin(), m_bytes.end()); }
  bool FromBytes(const Bytes& bytes);
  std::string GetMagic() const { return std::string(m_bytes.begin(), m_bytes.begin() + 4); }
  uint32_t GetLength() const;
  void SetLength(uint32_t length);

 private:
  std::array<unsigned char, kSize> m_bytes{};
};

struct CTimeSignature {
  int32_t numerator = 4;
  int32_t power = 2;  // the denominator as a power of two
  int32_t GetDenominator() const { return 1 << power; }
};

// A meta event: its type (-1 when cleared) and data. The accessors read and write the data in the
// layout of the type they are named after; none of them checks the type.
class CMetaEvent {
 public:
  CMetaEvent() = default;
  CMetaEvent(int32_t type, Bytes data) : m_type(type), m_data(std::move(data)) {}

  int32_t GetType() const { return m_type; }
  void SetType(int32_t type) { m_type = type; }
  const Bytes& GetData() const { return m_data; }
  void SetData(const Bytes& data) { m_data = data; }
  void Clear();

  std::string GetText() const { return std::string(m_data.begin(), m_data.end()); }
  void SetText(const std::string& text) { m_data.assign(text.begin(), text.end()); }
  // Microseconds per quarter note, 3 bytes.
  int32_t GetTempo() const;
  void SetTempo(int32_t tempo);
  double GetBpm() const;
  void SetBpm(double bpm);
  int32_t GetSequenceNumber() const;
  void SetSequenceNumber(int32_t number);
  int32_t GetByte() const { return At(0); }
  void SetByte(int32_t value) { m_data = {static_cast<unsigned char>(value)}; }
  // Sharps or flats (signed), then 0 major / 1 minor.
  void GetKeySignature(int32_t& key, int32_t& minor) const;
  void SetKeySignature(int32_t key, int32_t minor);
  // Hours, minutes, seconds, frames, hundredths of a frame.
  std::array<unsigned char, 5> GetSmpteOffset() const;
  void SetSmpteOffset(const std::array<unsigned char, 5>& offset);
  // Numerator, power, clocks per click, 32nd notes per quarter.
  std::array<unsigned char, 4> GetTimeSignatureBytes() const;
  void SetTimeSignatureBytes(const std::array<unsigned char, 4>& bytes);
  CTimeSignature GetTimeSignature() const { return {At(0), At(1)}; }
  void SetTimeSignature(const CTimeSignature& signature);

 private:
  // A byte the data lacks reads as 0.
  int32_t At(size_t i) const { return i < m_data.size() ? m_data[i] : 0; }
  int32_t m_type = -1;
  Bytes m_data;
};

// Meta event types this system writes or looks at.
constexpr int32_t kMetaEndOfTrack = 0x2F;
constexpr int32_t kMetaTempo = 0x51;
constexpr int32_t kMetaTimeSignature = 0x58;

double TempoToBpm(int32_t tempo);
// Rounded half away from zero.
int32_t BpmToTempo(double bpm);
// (x * multiplier * 2 / divisor + 1) / 2 in 64 bits: the quotient rounded half up.
int32_t MulDivRound(int32_t x, int32_t multiplier, int32_t divisor);
// Ticks of one beat (a note of the signature's denominator) and of one measure.
int32_t GetTicksPerBeat(const CTimeSignature& signature, int32_t division);
int32_t GetTicksPerMeasure(const CTimeSignature& signature, int32_t division);

// A song position counted from 0. Normalized positions keep 0 <= tick < ticks per beat and
// 0 <= beat < numerator; the measure may be negative.
struct CMeasureBeatTick {
  int32_t measure = 0;
  int32_t beat = 0;
  int32_t tick = 0;

  static CMeasureBeatTick FromTicks(const CTimeSignature& signature, int32_t ticks,
                                    int32_t division);
  int32_t ToTicks(const CTimeSignature& signature, int32_t division) const;
  void Add(const CMeasureBeatTick& other, const CTimeSignature& signature, int32_t division);
  void Subtract(const CMeasureBeatTick& other, const CTimeSignature& signature, int32_t division);
  // Ticks carry into beats and beats into measures by floor division.
  void Normalize(const CTimeSignature& signature, int32_t division);

  bool IsLess(const CMeasureBeatTick& other) const;
  bool operator==(const CMeasureBeatTick& other) const = default;
  bool operator<(const CMeasureBeatTick& other) const { return IsLess(other); }
  bool operator<=(const CMeasureBeatTick& other) const { return !other.IsLess(*this); }
  bool operator>(const CMeasureBeatTick& other) const { return other.IsLess(*this); }
  bool operator>=(const CMeasureBeatTick& other) const { return !IsLess(other); }
};

// The common base of reader and writer.
class CSmf {
 public:
  virtual ~CSmf() = default;
};

class ASmfReader : public CSmf {
 public:
  // The largest block asked of ReadBytes at once.
  static constexpr int32_t kReadBlock = 4096;

  // Reads the whole source: the header, then every track up to its end-of-track meta event (the
  // chunk lengths are not used). Format and division may have any value; 0 tracks fail.
  bool Read();
  void Reset();

  // Each answers true by default; false ends the reading with false.
  virtual bool OnHeader(const CSmfHeader&) { return true; }
  virtual bool OnTrack(const CSmfTrackHeader&, int32_t) { return true; }
  virtual bool OnShort(int32_t, const CShortMessage&) { return true; }
  // Exclusive events that are not one complete message (continuation packets, a message without
  // its F7h) arrive as the default message F0 00 F7.
  virtual bool OnSysEx(int32_t, const CLongMessage&) { return true; }
  virtual bool OnMeta(int32_t, const CMetaEvent&) { return true; }
  // Up to `count` bytes from `position`, fewer (down to none) at the end of the source.
  virtual Bytes ReadBytes(int32_t position, int32_t count) = 0;

  int32_t GetPosition() const { return m_position; }
  int32_t GetTrackCount() const { return m_trackCount; }

 protected:
  bool ReadEvent();
  // -1 when no byte is left or four bytes all carry bit 7.
  int32_t ReadVarLen();

 private:
  // Exactly `count` bytes from the position, advancing past them; false at a short read.
  bool ReadExactly(int32_t count, Bytes& out);

  int32_t m_trackCount = 0;
  int32_t m_position = 0;
  bool m_endOfTrack = false;
  unsigned char m_runningStatus = 0;
};

class ASmfWriter : public CSmf {
 public:
  // Resets, then writes the header (a fresh one, or the one given) at position 0.
  bool WriteHeader();
  bool WriteHeader(const CSmfHeader& header);
  bool BeginTrack();
  // Channel messages only (no running status); any other status writes nothing and answers true.
  bool WriteShortEvent(int32_t delta, const CShortMessage& message);
  bool WriteSysExEvent(int32_t delta, const CLongMessage& message);
  bool WriteMetaEvent(int32_t delta, const CMetaEvent& event);
  // Rewrites the track's length at its start; a failure leaves the position at the track start.
  bool EndTrack();
  // Rewrites the header with the track count and format (1 for two or more tracks); answers the
  // file's size, 0 on failure.
  int32_t Finish();
  // The 7-bit groups of bits 21, 14, 7 and 0 without leading zero groups; bits above 27 are lost.
  bool WriteVarLen(uint32_t value);
  void Reset();

  // The delta to leave after an exclusive message of n bytes: its time on the MIDI wire at
  // 3125 bytes a second plus 20 ms, in ticks of 120 beats per minute at division 96, plus one.
  static int32_t GetSysExGapTicks(int32_t n) { return (n * 192 + 12000) / 3125 + 1; }

  // Writes at `position`, overwriting what is there and extending at the end; answers the count
  // written.
  virtual int32_t WriteBytes(int32_t position, const Bytes& bytes) = 0;

  int32_t GetPosition() const { return m_position; }
  int32_t GetTrackCount() const { return m_trackCount; }

 protected:
  bool Put(const Bytes& bytes);

 private:
  int32_t m_trackCount = 0;
  int32_t m_position = 0;
  int32_t m_trackStart = 0;
  int32_t m_end = 0;
  CSmfHeader m_header;
  CSmfTrackHeader m_trackHeader;
};

}  // namespace ML
