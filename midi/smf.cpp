/*
 * Reads and writes Standard MIDI Files. Header records are fixed byte arrays with big-endian
 * fields, and meta-event payloads are encoded and decoded through CMetaEvent. Tempo and tick
 * helpers convert between ticks and measure/beat/tick positions. ASmfReader pulls bytes through
 * ReadBytes at its own position and hands each header, track and event to the On* callbacks.
 * ASmfWriter pushes bytes through WriteBytes: WriteHeader, then BeginTrack, the events and
 * EndTrack for each track, then Finish. The writer goes back to fill in each track's length and
 * the header's track count.
 */
#include "midi/smf.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ML {

namespace {

// Big-endian: the bytes 00 00 01 E0 read as 480.
uint32_t Get32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Writes the most significant byte first, the inverse of Get32.
void Set32(unsigned char* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

// Floor division for a positive divisor.
int32_t FloorDiv(int32_t a, int32_t b) { return a / b - ((a % b != 0) && (a < 0)); }

}  // namespace

// Header records

CSmfHeader::CSmfHeader() {
  // The length field counts the header's data bytes after the magic and length, which is 6 for
  // this format.
  std::copy_n("MThd", 4, m_bytes.begin());
  SetLength(6);
  SetDivision(static_cast<uint16_t>(kSmfDivision));
}

// Copies the first kSize bytes and ignores the rest. Shorter input returns false and leaves the
// record unchanged.
bool CSmfHeader::FromBytes(const Bytes& bytes) {
  if (bytes.size() < kSize) return false;
  std::copy_n(bytes.begin(), kSize, m_bytes.begin());
  return true;
}

// The length follows the four magic bytes.
uint32_t CSmfHeader::GetLength() const { return Get32(&m_bytes[4]); }
void CSmfHeader::SetLength(uint32_t length) { Set32(&m_bytes[4], length); }

// Stores a big-endian 16-bit field at byte offset `at`.
void CSmfHeader::Set16(size_t at, uint16_t value) {
  m_bytes[at] = static_cast<unsigned char>(value >> 8);
  m_bytes[at + 1] = static_cast<unsigned char>(value);
}

// The writer fills in the length in EndTrack, once the track's size is known.
CSmfTrackHeader::CSmfTrackHeader() { std::copy_n("MTrk", 4, m_bytes.begin()); }

bool CSmfTrackHeader::FromBytes(const Bytes& bytes) {
  if (bytes.size() < kSize) return false;
  std::copy_n(bytes.begin(), kSize, m_bytes.begin());
  return true;
}

uint32_t CSmfTrackHeader::GetLength() const { return Get32(&m_bytes[4]); }
void CSmfTrackHeader::SetLength(uint32_t length) { Set32(&m_bytes[4], length); }

// Meta events

void CMetaEvent::Clear() {
  // Type -1 marks an event with no type.
  m_type = -1;
  m_data.clear();
}

// A three-byte big-endian count of microseconds per quarter note; 500000 (07 A1 20) is 120 beats
// per minute.
int32_t CMetaEvent::GetTempo() const { return At(0) << 16 | At(1) << 8 | At(2); }

// Keeps only the low 24 bits of the tempo.
void CMetaEvent::SetTempo(int32_t tempo) {
  m_data = {static_cast<unsigned char>(tempo >> 16), static_cast<unsigned char>(tempo >> 8),
            static_cast<unsigned char>(tempo)};
}

double CMetaEvent::GetBpm() const { return TempoToBpm(GetTempo()); }
void CMetaEvent::SetBpm(double bpm) { SetTempo(BpmToTempo(bpm)); }

int32_t CMetaEvent::GetSequenceNumber() const { return At(0) << 8 | At(1); }

void CMetaEvent::SetSequenceNumber(int32_t number) {
  m_data = {static_cast<unsigned char>(number >> 8), static_cast<unsigned char>(number)};
}

void CMetaEvent::GetKeySignature(int32_t& key, int32_t& minor) const {
  // The cast makes the key signed, so 0xFD reads as -3.
  key = static_cast<signed char>(At(0));
  minor = At(1);
}

void CMetaEvent::SetKeySignature(int32_t key, int32_t minor) {
  m_data = {static_cast<unsigned char>(key), static_cast<unsigned char>(minor)};
}

std::array<unsigned char, 5> CMetaEvent::GetSmpteOffset() const {
  std::array<unsigned char, 5> offset{};
  for (size_t i = 0; i < offset.size(); ++i) offset[i] = static_cast<unsigned char>(At(i));
  return offset;
}

void CMetaEvent::SetSmpteOffset(const std::array<unsigned char, 5>& offset) {
  m_data.assign(offset.begin(), offset.end());
}

std::array<unsigned char, 4> CMetaEvent::GetTimeSignatureBytes() const {
  std::array<unsigned char, 4> bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(At(i));
  return bytes;
}

void CMetaEvent::SetTimeSignatureBytes(const std::array<unsigned char, 4>& bytes) {
  m_data.assign(bytes.begin(), bytes.end());
}

void CMetaEvent::SetTimeSignature(const CTimeSignature& signature) {
  // 24 MIDI clocks a metronome click, eight 32nd notes a quarter note.
  SetTimeSignatureBytes({static_cast<unsigned char>(signature.numerator),
                         static_cast<unsigned char>(signature.power), 0x60, 0x08});
}

// Time values

double TempoToBpm(int32_t tempo) { return 60000000.0 / tempo; }

// Rounds to the nearest microsecond: 120 gives 500000, and 140 gives 428571.43, which rounds to
// 428571.
int32_t BpmToTempo(double bpm) { return static_cast<int32_t>(std::lround(60000000.0 / bpm)); }

// Rounds halves up for positive results through the doubled quotient: 5 * 1 / 2 gives (10 + 1) / 2
// = 5... that is, (5 * 2 / 2 + 1) / 2 = 3. The 64-bit product keeps large tick counts from
// overflowing.
int32_t MulDivRound(int32_t x, int32_t multiplier, int32_t divisor) {
  return static_cast<int32_t>((static_cast<int64_t>(x) * multiplier * 2 / divisor + 1) / 2);
}

// `division` counts ticks per quarter note: at 480 with a denominator of 8, a beat is 480 * 4 / 8
// = 240 ticks.
int32_t GetTicksPerBeat(const CTimeSignature& signature, int32_t division) {
  return division * 4 / signature.GetDenominator();
}

// In 6/8 at a division of 480, a measure is 240 * 6 = 1440 ticks.
int32_t GetTicksPerMeasure(const CTimeSignature& signature, int32_t division) {
  return GetTicksPerBeat(signature, division) * signature.numerator;
}

// In 4/4 at 480, tick 3000 becomes measure 1 (3000 / 1920), beat 2 (1080 / 480) and tick 120.
CMeasureBeatTick CMeasureBeatTick::FromTicks(const CTimeSignature& signature, int32_t ticks,
                                             int32_t division) {
  const int32_t perBeat = GetTicksPerBeat(signature, division);
  const int32_t perMeasure = GetTicksPerMeasure(signature, division);
  CMeasureBeatTick position;
  position.measure = ticks / perMeasure;
  position.beat = ticks % perMeasure / perBeat;
  position.tick = ticks % perMeasure % perBeat;
  return position;
}

int32_t CMeasureBeatTick::ToTicks(const CTimeSignature& signature, int32_t division) const {
  return measure * GetTicksPerMeasure(signature, division) +
         beat * GetTicksPerBeat(signature, division) + tick;
}

// Adds each field separately and lets Normalize carry between them.
void CMeasureBeatTick::Add(const CMeasureBeatTick& other, const CTimeSignature& signature,
                           int32_t division) {
  measure += other.measure;
  beat += other.beat;
  tick += other.tick;
  Normalize(signature, division);
}

void CMeasureBeatTick::Subtract(const CMeasureBeatTick& other, const CTimeSignature& signature,
                                int32_t division) {
  measure -= other.measure;
  beat -= other.beat;
  tick -= other.tick;
  Normalize(signature, division);
}

// Floor division keeps the tick in 0 to perBeat - 1 and the beat in 0 to numerator - 1, even after
// a subtraction. In 4/4 at 480, measure 2 minus one tick gives tick -1, which borrows to tick 479,
// beat 3, measure 1. A signature giving no positive beat length leaves the fields as they are.
void CMeasureBeatTick::Normalize(const CTimeSignature& signature, int32_t division) {
  const int32_t perBeat = GetTicksPerBeat(signature, division);
  if (perBeat <= 0 || signature.numerator <= 0) return;
  const int32_t beats = FloorDiv(tick, perBeat);
  tick -= beats * perBeat;
  beat += beats;
  const int32_t measures = FloorDiv(beat, signature.numerator);
  beat -= measures * signature.numerator;
  measure += measures;
}

// Compares field by field, so the result only orders positions correctly when both are normalized.
bool CMeasureBeatTick::IsLess(const CMeasureBeatTick& other) const {
  if (measure != other.measure) return measure < other.measure;
  if (beat != other.beat) return beat < other.beat;
  return tick < other.tick;
}

// Reader

void ASmfReader::Reset() {
  m_trackCount = 0;
  m_position = 0;
  m_endOfTrack = false;
  m_runningStatus = 0;
}

// Rejects a negative count or one that would overflow the position. On a short read it returns
// false with the bytes read so far in `out`, and the position does not move.
bool ASmfReader::ReadExactly(int32_t count, Bytes& out) {
  out.clear();
  if (count < 0 || count > std::numeric_limits<int32_t>::max() - m_position) return false;
  // Block by block, so that a length the source cannot back costs no more memory than the
  // source holds.
  while (static_cast<int32_t>(out.size()) < count) {
    const int32_t want = std::min(kReadBlock, count - static_cast<int32_t>(out.size()));
    const Bytes block = ReadBytes(m_position + static_cast<int32_t>(out.size()), want);
    // Takes at most `want` bytes, in case the source returns more than was asked for.
    out.insert(out.end(), block.begin(), block.begin() + std::min<ptrdiff_t>(want, block.size()));
    if (static_cast<int32_t>(block.size()) < want) return false;
  }
  m_position += count;
  return true;
}

// Each byte adds seven bits and a set high bit continues, so 81 00 is 128. More than four bytes,
// or the end of the data, gives -1; the bytes consumed so far stay consumed.
int32_t ASmfReader::ReadVarLen() {
  int32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const Bytes byte = ReadBytes(m_position, 1);
    if (byte.empty()) return -1;
    ++m_position;
    value = value << 7 | (byte[0] & 0x7F);
    if (byte[0] < 0x80) return value;
  }
  return -1;
}

// The track length field is not checked. Each track ends only at its end-of-track meta event, and
// any callback returning false stops the read.
bool ASmfReader::Read() {
  Reset();
  Bytes bytes;
  if (!ReadExactly(static_cast<int32_t>(CSmfHeader::kSize), bytes)) return false;
  CSmfHeader header;
  header.FromBytes(bytes);
  if (header.GetMagic() != "MThd" || header.GetLength() != 6 || !OnHeader(header)) return false;
  m_trackCount = header.GetTrackCount();
  if (m_trackCount == 0) return false;
  for (int32_t index = 0; index < m_trackCount; ++index) {
    if (!ReadExactly(static_cast<int32_t>(CSmfTrackHeader::kSize), bytes)) return false;
    CSmfTrackHeader track;
    track.FromBytes(bytes);
    if (track.GetMagic() != "MTrk" || !OnTrack(track, index)) return false;
    m_endOfTrack = false;
    // Every event takes at least its delta byte, so the loop ends with the source.
    while (!m_endOfTrack)
      if (!ReadEvent()) return false;
  }
  return true;
}

// A failure anywhere stops the read, because Read returns as soon as an event fails.
bool ASmfReader::ReadEvent() {
  const int32_t delta = ReadVarLen();
  if (delta < 0) return false;
  Bytes first;
  if (!ReadExactly(1, first)) return false;
  unsigned char b = first[0];
  Bytes data;
  if (b == 0xF0 || b == 0xF7) {
    const int32_t length = ReadVarLen();
    if (length < 0 || !ReadExactly(length, data)) return false;
    // An F0 event gets its status byte back in front of the data, while an F7 escape passes its
    // bytes on as they are.
    if (b == 0xF0) data.insert(data.begin(), 0xF0);
    CLongMessage message;
    message.Assign(data);  // stays F0 00 F7 when the bytes are not one complete message
    return OnSysEx(delta, message);
  }
  if (b == 0xFF) {
    Bytes type;
    if (!ReadExactly(1, type)) return false;
    const int32_t length = ReadVarLen();
    if (length < 0 || !ReadExactly(length, data)) return false;
    const CMetaEvent event(type[0], data);
    if (!OnMeta(delta, event)) return false;
    // The track ends only after OnMeta has accepted the end-of-track event.
    if (event.GetType() == kMetaEndOfTrack) m_endOfTrack = true;
    return true;
  }
  if (b < 0x80) {
    // Running status: the byte is the first data byte of a message with the last status.
    b = m_runningStatus;
    // Steps back so that the byte is read again as the first data byte.
    --m_position;
  }
  int32_t count = 0;
  // Program change and channel pressure carry one data byte; the other channel kinds carry two.
  switch (b & 0xF0) {
    case 0xC0:
    case 0xD0: count = 1; break;
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0: count = 2; break;
    default: return true;  // a system status, or data before any status
  }
  if (!ReadExactly(count, data)) return false;
  // Running status is updated only once the message's data has been read.
  m_runningStatus = b;
  Bytes message{b};
  message.insert(message.end(), data.begin(), data.end());
  return OnShort(delta, CShortMessage(message));
}

// Writer

void ASmfWriter::Reset() {
  m_trackCount = 0;
  m_position = 0;
  m_trackStart = 0;
  m_end = 0;
  m_header = CSmfHeader();
  m_trackHeader = CSmfTrackHeader();
}

// A short write fails. m_end keeps the furthest byte written, because EndTrack and Finish move the
// position back to rewrite headers.
bool ASmfWriter::Put(const Bytes& bytes) {
  if (WriteBytes(m_position, bytes) < static_cast<int32_t>(bytes.size())) return false;
  m_position += static_cast<int32_t>(bytes.size());
  m_end = std::max(m_end, m_position);
  return true;
}

bool ASmfWriter::WriteHeader() { return WriteHeader(CSmfHeader()); }

// Resets the writer so it can be reused. The header is written now and rewritten by Finish with
// the real track count.
bool ASmfWriter::WriteHeader(const CSmfHeader& header) {
  Reset();
  m_header = header;
  return Put(m_header.ToBytes());
}

// Writes a placeholder track header at the track's start, so that EndTrack can rewrite it.
bool ASmfWriter::BeginTrack() {
  m_trackStart = m_position;
  m_trackHeader = CSmfTrackHeader();
  return Put(m_trackHeader.ToBytes());
}

// Leading zero groups are skipped and every group but the last has its high bit set: 128 becomes
// 81 00, and 0 becomes a single 00.
bool ASmfWriter::WriteVarLen(uint32_t value) {
  Bytes bytes;
  for (int shift = 21; shift > 0; shift -= 7)
    if (!bytes.empty() || (value >> shift & 0x7F) != 0)
      bytes.push_back(static_cast<unsigned char>(0x80 | (value >> shift & 0x7F)));
  bytes.push_back(static_cast<unsigned char>(value & 0x7F));
  return Put(bytes);
}

// System statuses are skipped and still return true. Each event is written with its full status
// byte, without running status.
bool ASmfWriter::WriteShortEvent(int32_t delta, const CShortMessage& message) {
  const unsigned char status = message.GetStatus();
  if (status < 0x80 || status >= 0xF0) return true;
  return WriteVarLen(static_cast<uint32_t>(delta)) && Put(message);
}

// The message must start with F0. The writer puts F0, then the length of the rest, then the rest,
// so F0 01 02 F7 becomes F0 03 01 02 F7, which the reader turns back into the same message.
bool ASmfWriter::WriteSysExEvent(int32_t delta, const CLongMessage& message) {
  if (message.empty()) return false;
  return WriteVarLen(static_cast<uint32_t>(delta)) && Put({0xF0}) &&
         WriteVarLen(static_cast<uint32_t>(message.size() - 1)) &&
         Put(Bytes(message.begin() + 1, message.end()));
}

// Meta events are written as FF, then the type, then the data length as a variable-length number,
// then the data.
bool ASmfWriter::WriteMetaEvent(int32_t delta, const CMetaEvent& event) {
  return WriteVarLen(static_cast<uint32_t>(delta)) &&
         Put({0xFF, static_cast<unsigned char>(event.GetType())}) &&
         WriteVarLen(static_cast<uint32_t>(event.GetData().size())) && Put(event.GetData());
}

// The length counts the bytes written after this track's header. No end-of-track meta event is
// added here. The header is rewritten in place, and the position then returns to the end of the
// file.
bool ASmfWriter::EndTrack() {
  m_trackHeader.SetLength(static_cast<uint32_t>(m_position - m_trackStart -
                                                static_cast<int32_t>(CSmfTrackHeader::kSize)));
  m_position = m_trackStart;
  if (!Put(m_trackHeader.ToBytes())) return false;
  ++m_trackCount;
  m_position = m_end;
  return true;
}

// Format 1 for two or more tracks and format 0 otherwise. Returns the file's size in bytes, or 0
// when the header cannot be rewritten.
int32_t ASmfWriter::Finish() {
  m_header.SetTrackCount(static_cast<uint16_t>(m_trackCount));
  m_header.SetFormat(m_trackCount >= 2 ? 1 : 0);
  m_position = 0;
  if (!Put(m_header.ToBytes())) return 0;
  m_position = m_end;
  return m_end;
}

}  // namespace ML
