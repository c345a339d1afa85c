// Standard MIDI files: the writer's layout, the reader's event walk (running status, exclusive and
// meta events), files that must be refused, and the tempo and position arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hex_text.h"
#include "midi/smf.h"

namespace {

// Writes into memory; `limit` makes every write past it short, like a full disk.
class MemoryWriter : public ML::ASmfWriter {
 public:
  // Writes at position and grows the image as needed. A write starting at m_refuseAt writes
  // nothing, and a write crossing m_limit is cut to the bytes before it, so the writer sees a
  // short count: with m_limit 24, three bytes at 23 give 1.
  int32_t WriteBytes(int32_t position, const ML::Bytes& bytes) override {
    int32_t count = static_cast<int32_t>(bytes.size());
    if (position == m_refuseAt) return 0;
    // std::max keeps the count at 0 when position is already past the limit.
    if (position + count > m_limit) count = std::max(0, m_limit - position);
    if (m_image.size() < static_cast<size_t>(position + count))
      m_image.resize(static_cast<size_t>(position + count));
    std::copy_n(bytes.begin(), count, m_image.begin() + position);
    return count;
  }
  ML::Bytes m_image;
  int32_t m_limit = 1 << 30;
  int32_t m_refuseAt = -1;  // a write starting here writes nothing
};

// Reads from memory and records every event as text; remembers the largest block asked for.
class MemoryReader : public ML::ASmfReader {
 public:
  explicit MemoryReader(ML::Bytes bytes) : m_image(std::move(bytes)) {}
  // The largest count is noted before any clamping, so a test can check that the reader never asks
  // for more than a block. Positions outside the image give an empty block, and a block crossing
  // the end is cut short.
  ML::Bytes ReadBytes(int32_t position, int32_t count) override {
    m_largestRequest = std::max(m_largestRequest, count);
    if (position < 0 || static_cast<size_t>(position) >= m_image.size()) return {};
    const size_t end =
        std::min(m_image.size(), static_cast<size_t>(position) + static_cast<size_t>(count));
    return ML::Bytes(m_image.begin() + position, m_image.begin() + static_cast<ptrdiff_t>(end));
  }
  bool OnHeader(const ML::CSmfHeader& header) override {
    m_format = header.GetFormat();
    m_division = header.GetDivision();
    return true;
  }
  bool OnTrack(const ML::CSmfTrackHeader&, int32_t index) override {
    m_events.push_back("track " + std::to_string(index));
    return true;
  }
  bool OnShort(int32_t delta, const ML::CShortMessage& m) override {
    return Add(delta, "short", m);
  }
  bool OnSysEx(int32_t delta, const ML::CLongMessage& m) override { return Add(delta, "sysex", m); }
  // The type byte is put before the data so the text reads type, then data. The event is recorded
  // before any refusal, and an m_refuseMeta of 0 never refuses because the && tests it first.
  bool OnMeta(int32_t delta, const ML::CMetaEvent& e) override {
    ML::Bytes typed{static_cast<unsigned char>(e.GetType())};
    typed.insert(typed.end(), e.GetData().begin(), e.GetData().end());
    return Add(delta, "meta", typed) && !(m_refuseMeta && e.GetType() == m_refuseMeta);
  }
  // Each event becomes "delta kind hex", e.g. "16 short 90 3C 00".
  bool Add(int32_t delta, const char* kind, const ML::Bytes& bytes) {
    m_events.push_back(std::to_string(delta) + " " + kind + " " + Hex(bytes));
    return true;
  }

  ML::Bytes m_image;
  std::vector<std::string> m_events;
  int32_t m_largestRequest = 0;
  int m_format = -1;
  int m_division = -1;
  int m_refuseMeta = 0;
};

// Length 6 is the standard header length; other lengths exist only to test refusal.
ML::Bytes Header(uint16_t tracks, uint16_t format = 0, uint32_t length = 6) {
  ML::CSmfHeader header;
  header.SetTrackCount(tracks);
  header.SetFormat(format);
  header.SetLength(length);
  return header.ToBytes();
}

// A track chunk around `events` (the length is written but the reader does not use it).
ML::Bytes Track(const ML::Bytes& events) {
  ML::Bytes bytes = {'M', 'T', 'r', 'k', 0, 0, 0, static_cast<unsigned char>(events.size())};
  bytes.insert(bytes.end(), events.begin(), events.end());
  return bytes;
}

ML::Bytes Join(std::initializer_list<ML::Bytes> parts) {
  ML::Bytes all;
  for (const ML::Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Delta 0 and meta type 0x2F with no data: the end of track that an accepted track must end with.
const ML::Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

}  // namespace

// Seven bits per byte, most significant group first, with bit 7 set on all but the last: 128 = 1 *
// 128 + 0 gives 81 00, and 0x3FFF = 127 * 128 + 127 gives FF 7F.
TEST(SmfWriterTest, VariableLengthQuantities) {
  const struct {
    uint32_t value;
    ML::Bytes bytes;
  } cases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x81, 0x00}},
      {0x3FFF, {0xFF, 0x7F}},
      {0x4000, {0x81, 0x80, 0x00}},
      {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
      {0x1FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},  // bits above 27 are not written
  };
  for (const auto& c : cases) {
    MemoryWriter writer;
    ASSERT_TRUE(writer.WriteVarLen(c.value));
    EXPECT_EQ(Hex(writer.m_image), Hex(c.bytes)) << c.value;
    // The reader takes back what fits in 28 bits.
    MemoryReader reader(Join({Header(1), Track(Join({c.bytes, {0xFF, 0x2F, 0x00}}))}));
    ASSERT_TRUE(reader.Read());
    // 0x1FFFFFFF & 0x0FFFFFFF = 0x0FFFFFFF, the value that was written.
    EXPECT_EQ(reader.m_events[1], std::to_string(c.value & 0x0FFFFFFF) + " meta 2F") << c.value;
  }
  // Four bytes all with bit 7 set are no number.
  MemoryReader reader(Join({Header(1), Track({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x2F, 0x00})}));
  EXPECT_FALSE(reader.Read());
}

TEST(SmfWriterTest, LaysOutHeaderTracksAndEvents) {
  MemoryWriter writer;
  ASSERT_TRUE(writer.WriteHeader());
  ASSERT_TRUE(writer.BeginTrack());
  ASSERT_TRUE(writer.WriteShortEvent(0, ML::CShortMessage(0x90, 0x3C, 0x40)));
  ASSERT_TRUE(writer.WriteShortEvent(5, ML::CShortMessage(ML::Bytes{0xF8})));  // not written
  // Delta 200 is written as 81 48 (1 * 128 + 72); the 5 ticks of the unwritten clock are not
  // carried into it.
  ASSERT_TRUE(writer.WriteShortEvent(200, ML::CShortMessage(ML::Bytes{0xC1, 0x05})));
  // Written as F0, then 3 for the bytes after F0, then 41 01 F7.
  ASSERT_TRUE(writer.WriteSysExEvent(4, ML::CLongMessage(ML::Bytes{0xF0, 0x41, 0x01, 0xF7})));
  ML::CMetaEvent tempo(ML::kMetaTempo, {});
  // 120 bpm is 500000 microseconds per beat, 07 A1 20.
  tempo.SetBpm(120.0);
  ASSERT_TRUE(writer.WriteMetaEvent(0, tempo));
  ASSERT_TRUE(writer.WriteMetaEvent(0, ML::CMetaEvent(ML::kMetaEndOfTrack, {})));
  ASSERT_TRUE(writer.EndTrack());
  EXPECT_EQ(writer.Finish(), static_cast<int32_t>(writer.m_image.size()));
  // Header: length 6, format 0, one track, division 0x60 = 96. The track length 0x19 = 25 counts
  // the event bytes: 4 + 2 + 2 + 6 + 7 + 4.
  EXPECT_EQ(Hex(writer.m_image),
            "4D 54 68 64 00 00 00 06 00 00 00 01 00 60 "
            "4D 54 72 6B 00 00 00 19 "
            "00 90 3C 40 81 48 C1 05 04 F0 03 41 01 F7 00 FF 51 03 07 A1 20 00 FF 2F 00");

  // One track is format 0, two are format 1.
  ASSERT_TRUE(writer.WriteHeader());
  for (int t = 0; t < 2; ++t) {
    ASSERT_TRUE(writer.BeginTrack());
    ASSERT_TRUE(writer.WriteMetaEvent(0, ML::CMetaEvent(ML::kMetaEndOfTrack, {})));
    ASSERT_TRUE(writer.EndTrack());
  }
  // 14 header bytes, plus for each of the two tracks an 8-byte chunk header and a 4-byte end of
  // track.
  EXPECT_EQ(writer.Finish(), 14 + 2 * 12);
  // Bytes 8 to 11 hold the format and the track count.
  EXPECT_EQ(Hex(ML::Bytes(writer.m_image.begin() + 8, writer.m_image.begin() + 12)), "00 01 00 02");
}

TEST(SmfWriterTest, ShortWritesFailAndKeepThePosition) {
  MemoryWriter writer;
  writer.m_limit = 24;
  ASSERT_TRUE(writer.WriteHeader());
  ASSERT_TRUE(writer.BeginTrack());
  // The header takes 14 bytes and the track header 8, so the delta lands at 22 and only 1 of the
  // note on's 3 bytes at 23 fits under the limit of 24.
  EXPECT_FALSE(writer.WriteShortEvent(0, ML::CShortMessage(0x90, 0x3C, 0x40)));
  EXPECT_EQ(writer.GetPosition(), 23);  // after the delta, before the message
  // The track header cannot be rewritten: the position stays at the track start.
  writer.m_limit = 1 << 30;
  // EndTrack rewrites the track header at its start, offset 14, so a refused write there makes it
  // fail and the track is not counted.
  writer.m_refuseAt = 14;
  EXPECT_FALSE(writer.EndTrack());
  EXPECT_EQ(writer.GetPosition(), 14);
  EXPECT_EQ(writer.GetTrackCount(), 0);
  writer.m_refuseAt = 0;
  // With writes at offset 0 refused, Finish answers 0.
  EXPECT_EQ(writer.Finish(), 0);
}

TEST(SmfWriterTest, ExclusiveGapTicks) {
  // Expected gaps follow (size * 192 + 12000) / 3125 + 1 in integer division: 11 gives 14112 /
  // 3125 = 4, plus 1 = 5; 0 gives 3 + 1 = 4.
  EXPECT_EQ(ML::ASmfWriter::GetSysExGapTicks(11), 5);
  EXPECT_EQ(ML::ASmfWriter::GetSysExGapTicks(0), 4);
  EXPECT_EQ(ML::ASmfWriter::GetSysExGapTicks(266), (266 * 192 + 12000) / 3125 + 1);
}

TEST(SmfReaderTest, WalksEventsWithRunningStatusAcrossTracks) {
  // Delta 0x10 is 16 ticks. Rows without a status byte reuse the last channel status, and the
  // exclusive message between them leaves it at 0x90.
  const ML::Bytes track0 = {0x00, 0x90, 0x3C, 0x40,  // note on
                            0x10, 0x3C, 0x00,  // running status
                            0x00, 0xF0, 0x03, 0x41, 0x01, 0xF7,  // exclusive keeps the status
                            0x00, 0x40, 0x7F,  // running status again
                            0x00, 0xFF, 0x01, 0x02, 'h',  'i',  // text meta event
                            0x00, 0xC2, 0x05,  // one data byte
                            0x00, 0xFF, 0x2F, 0x00};
  // Delta 81 00 is 128; with no status byte, 07 is the data for C2, the status track 0 ended with.
  const ML::Bytes track1 = {0x81, 0x00, 0x07,  // the status carries over from track 0
                            0x00, 0xF7, 0x02, 0x01, 0x02,  // a continuation packet
                            0x00, 0xF8,  // a system status reads nothing more
                            0x00, 0xFF, 0x2F, 0x00};
  MemoryReader reader(Join({Header(2, 1), Track(track0), Track(track1)}));
  ASSERT_TRUE(reader.Read());
  EXPECT_EQ(reader.m_format, 1);
  // Header() leaves the division at its default, which reads back as 96.
  EXPECT_EQ(reader.m_division, 96);
  const std::vector<std::string> expected = {
      "track 0",          "0 short 90 3C 40", "16 short 90 3C 00", "0 sysex F0 41 01 F7",
      "0 short 90 40 7F", "0 meta 01 68 69",  "0 short C2 05",     "0 meta 2F",
      "track 1",          "128 short C2 07",  "0 sysex F0 00 F7",  "0 meta 2F"};
  EXPECT_EQ(reader.m_events, expected);
  EXPECT_EQ(reader.GetTrackCount(), 2);
}

TEST(SmfReaderTest, RefusesMalformedFiles) {
  const ML::Bytes goodTrack = Track(kEndOfTrack);
  const ML::Bytes header = Header(1);
  const struct {
    const char* what;
    ML::Bytes file;
  } cases[] = {
      {"short header", ML::Bytes(header.begin(), header.begin() + 13)},
      {"header length 7", Join({Header(1, 0, 7), goodTrack})},
      {"no tracks", Join({Header(0), goodTrack})},
      {"wrong magic", Join({ML::Bytes{'M', 'T', 'h', 'e'},
                            ML::Bytes(header.begin() + 4, header.end()), goodTrack})},
      {"missing track", Join({Header(2), goodTrack})},
      {"wrong track magic", Join({header, ML::Bytes{'M', 'T', 'r', 'x', 0, 0, 0, 4}, kEndOfTrack})},
      {"no end of track", Join({header, Track({0x00, 0x90, 0x3C, 0x40})})},
      {"truncated channel event", Join({header, Track({0x00, 0x90, 0x3C})})},
      {"truncated delta", Join({header, Track({0x81})})},
      {"truncated exclusive", Join({header, Track({0x00, 0xF0, 0x05, 0x41, 0xF7})})},
      {"truncated meta", Join({header, Track({0x00, 0xFF, 0x2F})})},
      {"truncated meta data", Join({header, Track({0x00, 0xFF, 0x01, 0x04, 'a'})})},
  };
  // Each file fails for the one reason its name gives: a header 13 bytes long, a header length of
  // 7, zero tracks, a wrong chunk tag, fewer tracks than the header counts, a track without an end
  // of track, or an event cut short.
  for (const auto& c : cases) {
    MemoryReader reader(c.file);
    EXPECT_FALSE(reader.Read()) << c.what;
  }
  // A format 2 file with one track is read.
  MemoryReader format2(Join({Header(1, 2), goodTrack}));
  EXPECT_TRUE(format2.Read());
  // A refused callback ends the reading.
  MemoryReader refusing(Join({Header(1), goodTrack}));
  // The end of track is recorded, then the callback's false makes Read fail.
  refusing.m_refuseMeta = ML::kMetaEndOfTrack;
  EXPECT_FALSE(refusing.Read());
}

TEST(SmfReaderTest, HugeLengthsAreRefusedWithoutBeingAllocated) {
  // Lengths of 0FFFFFFFh in files of a few bytes: the reader asks the source only for small
  // blocks and fails at the first short one.
  for (const ML::Bytes& event : {ML::Bytes{0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F, 0x41},
                                 ML::Bytes{0x00, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0x7F, 'x'},
                                 ML::Bytes{0x00, 0xF7, 0xFF, 0xFF, 0xFF, 0x7F}}) {
    // FF FF FF 7F is the largest four-byte length, 0x0FFFFFFF; each event claims that many bytes,
    // yet the file ends a byte or so later.
    MemoryReader reader(Join({Header(1), Track(event)}));
    EXPECT_FALSE(reader.Read()) << Hex(event);
    // No request may exceed kReadBlock, so the claimed length is never read in one piece.
    EXPECT_LE(reader.m_largestRequest, ML::ASmfReader::kReadBlock) << Hex(event);
  }
  // A long exclusive message that is there is read whole across blocks.
  ML::Bytes message = {0xF0};
  // The message is 10001 bytes: F0, 9999 bytes of 0x11 and F7.
  message.resize(10000, 0x11);
  message.push_back(0xF7);
  MemoryWriter writer;
  ASSERT_TRUE(writer.WriteHeader() && writer.BeginTrack());
  ASSERT_TRUE(writer.WriteSysExEvent(0, ML::CLongMessage(message)));
  ASSERT_TRUE(writer.WriteMetaEvent(0, ML::CMetaEvent(ML::kMetaEndOfTrack, {})));
  ASSERT_TRUE(writer.EndTrack());
  ASSERT_GT(writer.Finish(), 10000);
  MemoryReader reader(writer.m_image);
  ASSERT_TRUE(reader.Read());
  EXPECT_EQ(reader.m_events[1], "0 sysex " + Hex(message));
}

TEST(SmfReaderTest, WrittenFilesReadBack) {
  // Two tracks: a tempo map and time signature, then channel events that the writer spells out
  // in full and exclusive messages spaced by their gaps.
  MemoryWriter writer;
  ASSERT_TRUE(writer.WriteHeader() && writer.BeginTrack());
  ML::CMetaEvent tempo(ML::kMetaTempo, {});
  // 500000 is 07 A1 20.
  tempo.SetTempo(500000);
  ML::CMetaEvent signature(ML::kMetaTimeSignature, {});
  // Numerator 3 and denominator power 3, that is 3/8; the writer adds 60 08 after them.
  signature.SetTimeSignature({3, 3});
  ML::CMetaEvent faster(ML::kMetaTempo, {});
  // 60000000 / 140 = 428571.43, rounded to 428571 = 06 8A 1B.
  faster.SetBpm(140.0);
  ASSERT_TRUE(writer.WriteMetaEvent(0, tempo) && writer.WriteMetaEvent(0, signature) &&
              writer.WriteMetaEvent(384, faster) &&
              writer.WriteMetaEvent(0, ML::CMetaEvent(ML::kMetaEndOfTrack, {})) &&
              writer.EndTrack());
  ASSERT_TRUE(writer.BeginTrack());
  const ML::CLongMessage first(ML::Bytes{0xF0, 0x41, 0x10, 0x12, 0x01, 0xF7});
  ASSERT_TRUE(writer.WriteShortEvent(0, ML::CShortMessage(0x90, 0x3C, 0x40)) &&
              writer.WriteShortEvent(96, ML::CShortMessage(0x90, 0x3C, 0x00)) &&
              writer.WriteSysExEvent(0, first) &&
              writer.WriteSysExEvent(
                  ML::ASmfWriter::GetSysExGapTicks(static_cast<int32_t>(first.size())), first) &&
              writer.WriteMetaEvent(0, ML::CMetaEvent(ML::kMetaEndOfTrack, {})) &&
              writer.EndTrack());
  ASSERT_GT(writer.Finish(), 0);

  MemoryReader reader(writer.m_image);
  ASSERT_TRUE(reader.Read());
  EXPECT_EQ(reader.m_format, 1);
  const std::vector<std::string> expected = {"track 0",
                                             "0 meta 51 07 A1 20",
                                             "0 meta 58 03 03 60 08",
                                             "384 meta 51 06 8A 1B",
                                             "0 meta 2F",
                                             "track 1",
                                             "0 short 90 3C 40",
                                             "96 short 90 3C 00",
                                             "0 sysex " + Hex(first),
                                             "5 sysex " + Hex(first),
                                             "0 meta 2F"};
  EXPECT_EQ(reader.m_events, expected);
}

TEST(SmfTimeTest, MetaEventLayouts) {
  ML::CMetaEvent e;
  EXPECT_EQ(e.GetType(), -1);
  e.SetTempo(500000);
  EXPECT_EQ(Hex(e.GetData()), "07 A1 20");
  EXPECT_EQ(e.GetBpm(), 120.0);
  e.SetSequenceNumber(0x1234);
  EXPECT_EQ(Hex(e.GetData()), "12 34");
  EXPECT_EQ(e.GetSequenceNumber(), 0x1234);
  e.SetKeySignature(-3, 1);
  int32_t key = 0, minor = 0;
  e.GetKeySignature(key, minor);
  EXPECT_EQ(key, -3);
  EXPECT_EQ(minor, 1);
  e.SetSmpteOffset({1, 2, 3, 4, 5});
  EXPECT_EQ(Hex(e.GetData()), "01 02 03 04 05");
  e.SetTimeSignature({6, 3});
  // A denominator power of 3 gives GetDenominator 2^3 = 8.
  EXPECT_EQ(Hex(e.GetData()), "06 03 60 08");
  EXPECT_EQ(e.GetTimeSignature().numerator, 6);
  EXPECT_EQ(e.GetTimeSignature().GetDenominator(), 8);
  e.SetText("Track");
  EXPECT_EQ(e.GetText(), "Track");
  e.SetType(3);
  // Clear resets the type just set back to -1 and empties the data.
  e.Clear();
  EXPECT_EQ(e.GetType(), -1);
  EXPECT_TRUE(e.GetData().empty());
  // Accessors of data too short for them read zeros.
  EXPECT_EQ(ML::CMetaEvent(ML::kMetaTempo, {0x01}).GetTempo(), 0x010000);
}

TEST(SmfTimeTest, TempoConversions) {
  EXPECT_EQ(ML::BpmToTempo(120.0), 500000);
  EXPECT_EQ(ML::TempoToBpm(500000), 120.0);
  EXPECT_EQ(ML::BpmToTempo(140.0), 428571);  // 428571.43
  EXPECT_EQ(ML::BpmToTempo(96.0), 625000);
  EXPECT_EQ(ML::BpmToTempo(-120.0), -500000);
  EXPECT_EQ(ML::MulDivRound(10, 1, 4), 3);  // 2.5 rounds up
  // 10 / 3 = 3.33 rounds down to 3.
  EXPECT_EQ(ML::MulDivRound(10, 1, 3), 3);
  EXPECT_EQ(ML::MulDivRound(2000000000, 3, 4), 1500000000);  // the product needs 64 bits
}

TEST(SmfTimeTest, MeasureBeatTickArithmetic) {
  const ML::CTimeSignature fourFour{4, 2}, sixEight{6, 3};
  // In 4/4 a beat is 96 ticks. In 6/8 a beat is 96 * 4 / 8 = 48 ticks, and a measure is 6 * 48 =
  // 288.
  EXPECT_EQ(ML::GetTicksPerBeat(fourFour, 96), 96);
  EXPECT_EQ(ML::GetTicksPerMeasure(sixEight, 96), 288);

  const struct {
    ML::CTimeSignature signature;
    int32_t ticks;
    ML::CMeasureBeatTick position;
  } cases[] = {
      {fourFour, 1000, {2, 2, 40}},
      {fourFour, 0, {0, 0, 0}},
      {fourFour, 383, {0, 3, 95}},
      {sixEight, 1000, {3, 2, 40}},
  };
  for (const auto& c : cases) {
    // 1000 ticks in 4/4: 1000 / 384 = 2 measures with 232 left, 232 / 96 = 2 beats with 40 ticks.
    // In 6/8: 1000 / 288 = 3 with 136 left, 136 / 48 = 2 beats with 40 ticks.
    EXPECT_EQ(ML::CMeasureBeatTick::FromTicks(c.signature, c.ticks, 96), c.position) << c.ticks;
    EXPECT_EQ(c.position.ToTicks(c.signature, 96), c.ticks);
  }

  ML::CMeasureBeatTick p{1, 0, -96};
  // Negative ticks borrow from beats and measures: 1 measure minus 96 ticks is 0 measures, 3
  // beats, 0 ticks.
  p.Normalize(fourFour, 96);
  EXPECT_EQ(p, (ML::CMeasureBeatTick{0, 3, 0}));
  ML::CMeasureBeatTick q{0, 0, -1};
  q.Normalize(fourFour, 96);
  // One tick before the start borrows a whole measure: -1 measure, 3 beats, 95 ticks.
  EXPECT_EQ(q, (ML::CMeasureBeatTick{-1, 3, 95}));
  ML::CMeasureBeatTick r{0, 3, 90};
  // 90 + 10 = 100 ticks = 1 beat and 4 ticks; beat 3 + 1 carries into measure 1.
  r.Add({0, 0, 10}, fourFour, 96);
  EXPECT_EQ(r, (ML::CMeasureBeatTick{1, 0, 4}));
  // Measure 1, beat 0, tick 4 minus 1 measure and 1 beat is -1 beat plus 4 ticks, normalized to -1
  // measure, 3 beats, 4 ticks.
  r.Subtract({1, 1, 0}, fourFour, 96);
  EXPECT_EQ(r, (ML::CMeasureBeatTick{-1, 3, 4}));

  const ML::CMeasureBeatTick a{1, 2, 3}, b{1, 3, 0};
  // a and b share measure 1 and a's beat 2 comes before b's beat 3; every operator must agree,
  // including a against itself.
  EXPECT_TRUE(a < b && a <= b && b > a && b >= a && a <= a && a >= a);
  EXPECT_FALSE(b < a || a > b || a < a);
}
