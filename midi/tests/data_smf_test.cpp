// Parameter data saved as a standard MIDI file of data sets and loaded back through the
// instance's MIDI input.
#include <gtest/gtest.h>

#include <sstream>

#include "midi/data_smf.h"
#include "midi/tests/hex_text.h"
#include "midi/tests/memory_device_fixture.h"
#include "toolkit/progress.h"

namespace {

// Reads a saved file back as a list of events.
class EventList : public ML::ASmfReader {
 public:
  // Holds the whole saved file as a string and serves the reader's byte requests from it.
  explicit EventList(std::string file) : m_file(std::move(file)) {}
  ML::Bytes ReadBytes(int32_t position, int32_t count) override {
    // A position outside the file yields no bytes. A count that runs past the end is cut by substr
    // to what is left, so a cut file gives a short read.
    if (position < 0 || static_cast<size_t>(position) >= m_file.size()) return {};
    const std::string part =
        m_file.substr(static_cast<size_t>(position), static_cast<size_t>(count));
    return ML::Bytes(part.begin(), part.end());
  }
  bool OnHeader(const ML::CSmfHeader& header) override {
    // Turns the header into one line, for example "format 0 tracks 1 division 96" as the saving
    // test expects.
    m_events.push_back("format " + std::to_string(header.GetFormat()) + " tracks " +
                       std::to_string(header.GetTrackCount()) + " division " +
                       std::to_string(header.GetDivision()));
    return true;
  }
  bool OnSysEx(int32_t delta, const ML::CLongMessage& m) override {
    // Each data set is logged as its delta plus its hex bytes. Its size is kept apart so a test
    // can compute the gap the writer puts after it.
    m_events.push_back(std::to_string(delta) + " " + Hex(m));
    m_sizes.push_back(static_cast<int32_t>(m.size()));
    return true;
  }
  bool OnMeta(int32_t delta, const ML::CMetaEvent& e) override {
    m_events.push_back(std::to_string(delta) + " meta " + std::to_string(e.GetType()));
    return true;
  }
  std::vector<std::string> m_events;
  std::vector<int32_t> m_sizes;

 private:
  std::string m_file;
};

class RecordingProgress : public GT::IProgress {
 public:
  void Begin() override { m_calls.push_back("begin"); }
  void End() override { m_calls.push_back("end"); }
  void SetRange(int range) override { m_calls.push_back("range " + std::to_string(range)); }
  void SetText(const std::string& text) override { m_calls.push_back("text " + text); }
  // Positions are not logged; only the last one is kept. That way the call list does not depend on
  // how often the reader advances.
  void SetPosition(int position) override { m_last = position; }
  std::vector<std::string> m_calls;
  int m_last = -1;
};

}  // namespace

class DataSmfTest : public MemoryDeviceTest {
 protected:
  void SetUp() override {
    MemoryDeviceTest::SetUp();
    // Gives CodeReadSmfMessage a text, so the progress test can expect "text Reading the file...".
    m_messages.SetText(0, CodeReadSmfMessage, "Reading the file...");
  }
  void TearDown() override {
    // The progress is set through a static on the reader, so it is cleared here. A later reader
    // would otherwise keep a pointer to a RecordingProgress that has gone out of scope.
    CQelDataSmfReader::SetProgress(nullptr);
    MemoryDeviceTest::TearDown();
  }
  CQelValue* Find(const std::string& name) {
    CQelValue* v = nullptr;
    m_instance->bufferObject->FindValue(name, v);
    return v;
  }
  // The struct's raw bytes, used to check that loading rebuilds the buffer byte for byte and not
  // only its values.
  const ML::Bytes& Data(const std::string& leaf) {
    CQelStruct* s = nullptr;
    m_instance->bufferObject->FindStruct(leaf, s);
    return *s->GetData();
  }
  std::string Save(const std::vector<std::string>& names, bool expected = true) {
    std::ostringstream out;
    CQelDataSmfWriter writer;
    // The writer's result is checked here against expected. Failing cases just pass false and
    // ignore the returned text.
    EXPECT_EQ(writer.Save(out, *m_instance->bufferObject, names), expected);
    return out.str();
  }
  bool Load(const std::string& file, const std::string& name = "fm.a") {
    std::istringstream in(file);
    CQelDataSmfReader reader;
    // The name picks the struct the load goes through. A name that no input holds makes Load fail,
    // as LoadsBackIdentically shows with fm.zz.
    return reader.Load(in, *m_instance, name);
  }
};

TEST_F(DataSmfTest, SavesDataSetsSpacedByTheirTransmission) {
  // 300 is 2 * 128 + 44, so fm.a.w is stored as the two seven-bit bytes 02 2C seen in the first
  // data set below.
  Find("fm.a.w")->SetNumber(300);
  Find("fm.b.v0")->SetNumber(9);
  const size_t sentBefore = m_factory.m_sent["Synth"].size();
  const std::string file = Save({"fm", "fm.b"});
  // Nothing went to the device meanwhile, and the port has its device back.
  EXPECT_EQ(m_factory.m_sent["Synth"].size(), sentBefore);
  ASSERT_EQ(Ports(m_instance).m_outputs[0].GetDevices().size(), 1u);

  EventList events(file);
  ASSERT_TRUE(events.Read());
  ASSERT_EQ(events.m_events.size(), 5u);
  EXPECT_EQ(events.m_events[0], "format 0 tracks 1 division 96");
  // fm (leaves a and b), then fm.b again: deltas 0, gap(first), gap(second), end of track at 0.
  EXPECT_EQ(events.m_events[1],
            "0 " + Hex(DataSet({0x01, 0x00, 0x00, 0x00},
                               {0x01, 0x00, 0x02, 0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
  // fm.b's data set carries v0 = 9. Its delta is the gap the writer computes from the size of the
  // first set, so the sets are spaced by the time each takes to transmit.
  EXPECT_EQ(events.m_events[2],
            std::to_string(ML::ASmfWriter::GetSysExGapTicks(events.m_sizes[0])) + " " +
                Hex(DataSet({0x01, 0x00, 0x01, 0x00}, {0x09, 0x00, 0x00, 0x02})));
  // Only the delta of the repeated fm.b set is checked; it follows from the size of the second
  // set.
  EXPECT_EQ(events.m_events[3].substr(0, 2),
            std::to_string(ML::ASmfWriter::GetSysExGapTicks(events.m_sizes[1])) + " ");
  // Meta type 47 (0x2F) is the standard end-of-track event.
  EXPECT_EQ(events.m_events[4], "0 meta 47");

  // Names that do not resolve, or a struct whose root has no output port, fail.
  Save({"fm.c"}, false);
  // A single name that does not resolve fails the whole save, even though fm itself is valid.
  Save({"fm", "nothing"}, false);
}

class NoOutputSmfTest : public MidiLinkTest {};

TEST_F(NoOutputSmfTest, StructWithoutOutputPortIsNotSaved) {
  // The script gives fm only a MIDI input, so fm.a's root has no output port.
  ASSERT_TRUE(
      ReadScriptText(MidiLinkScript("<midiIn><name>in</name><modelID>00 "
                                    "6A</modelID><rootStructRef>fm</rootStructRef></midiIn>")));
  CQelSystemObject* instance = Open();
  ASSERT_NE(instance, nullptr) << m_monitor;
  std::ostringstream out;
  CQelDataSmfWriter writer;
  EXPECT_FALSE(writer.Save(out, *instance->bufferObject, {"fm.a"}));
}

TEST_F(DataSmfTest, LoadsBackIdentically) {
  Find("fm.a.v0")->SetNumber(77);
  Find("fm.a.w")->SetNumber(12345);
  // 12345 is 96 * 128 + 57, and 16383 is 127 * 128 + 127, the largest number two seven-bit bytes
  // hold.
  Find("fm.b.w")->SetNumber(16383);
  const std::string file = Save({"fm"});
  CQelRootStruct* root = nullptr;
  ASSERT_TRUE(m_instance->bufferObject->FindRootStruct("fm", root));
  const ML::Bytes saved = Data("fm.a");

  m_instance->bufferObject->ResetStructToDefaults(root);
  // Resetting to defaults and flushing gives the load a clean start. The final GetChangedList
  // check then shows the load itself leaves no pending changes.
  m_instance->bufferObject->FlushChanges();
  // Guards that the reset really changed w. Otherwise the later equality after loading would prove
  // nothing.
  ASSERT_NE(Find("fm.a.w")->GetNumber(), 12345);
  ASSERT_TRUE(Load(file));
  EXPECT_EQ(Find("fm.a.v0")->GetNumber(), 77);
  EXPECT_EQ(Find("fm.a.w")->GetNumber(), 12345);
  EXPECT_EQ(Find("fm.b.w")->GetNumber(), 16383);
  EXPECT_EQ(Data("fm.a"), saved);
  EXPECT_TRUE(m_instance->bufferObject->GetChangedList().empty());

  // No input holds the struct; a cut file loads what comes before the cut and fails.
  EXPECT_FALSE(Load(file, "fm.zz"));
  m_instance->bufferObject->ResetStructToDefaults(root);
  m_instance->bufferObject->FlushChanges();
  // The last ten bytes are the four-byte end of track plus six bytes of fm.b's sixteen-byte data
  // set. fm.a's set before the cut is still applied, fm.b's is not, and Load reports false.
  EXPECT_FALSE(Load(file.substr(0, file.size() - 10)));
  EXPECT_EQ(Find("fm.a.w")->GetNumber(), 12345);
  EXPECT_NE(Find("fm.b.w")->GetNumber(), 16383);
  // Only the header tag, with no length or data, is not a loadable file.
  EXPECT_FALSE(Load("MThd"));
}

TEST_F(DataSmfTest, LargeFilesShowTheProgress) {
  RecordingProgress progress;
  CQelDataSmfReader::SetProgress(&progress);
  const std::string file = Save({"fm"});
  // Bytes after the last track are not read.
  for (size_t length : {size_t{16383}, size_t{16384}}) {
    progress.m_calls.clear();
    std::string padded = file;
    // Pads with zero bytes after the track. The padding is not parsed but still counts toward the
    // file size.
    padded.resize(length, '\0');
    ASSERT_TRUE(Load(padded)) << length;
    // 16383 bytes shows no progress. From 16384 bytes the progress is shown, with the file size as
    // its range.
    if (length == 16383) {
      EXPECT_TRUE(progress.m_calls.empty());
    } else {
      EXPECT_EQ(progress.m_calls, (std::vector<std::string>{
                                      "range 16384", "text Reading the file...", "begin", "end"}));
      // A position above zero shows that the reader advanced the progress between begin and end.
      EXPECT_GT(progress.m_last, 0);
    }
  }
}
