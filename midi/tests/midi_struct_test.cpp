/*
 * Tests the MIDI struct "ms" of one opened system object: channel messages it receives, values
 * found by name, key presses and controllers sent out through a port, shared value definitions,
 * dumping and cloning. The fixture reads kMidiScript, opens an object, takes its MIDI struct and
 * adds a recorder to the object's buffer handlers. Each Receive call can then check the struct's
 * answer against what the handlers were told. Tests that point m_midiOutput at a local port set it
 * back to nullptr before that port goes out of scope.
 */
#include <gtest/gtest.h>

#include "midi_fixture.h"

namespace {

// The MIDI struct's output port, as far as the struct sees it: a data-set output that also
// takes messages.
class CMessageOutput : public IQelMidiOutput, public CByteSink {
 public:
  // Every data set is accepted and dropped; the messages the tests check are the ones collected in
  // the inherited m_received.
  bool SendDataSet(CQelAddress, const std::vector<uint8_t>&) override { return true; }
};

class MidiStructTest : public MidiTest {
 protected:
  // Each ASSERT here returns from SetUp on failure, and gtest then skips the test body, so the
  // tests use m_object and m_ms without null checks.
  void SetUp() override {
    MidiTest::SetUp();
    // m_monitor is streamed on failure so the reader's messages show why the script or the object
    // failed.
    ASSERT_TRUE(ReadScriptText(kMidiScript)) << m_monitor;
    m_object = Open();
    ASSERT_NE(m_object, nullptr) << m_monitor;
    m_ms = MidiStruct(m_object);
    ASSERT_NE(m_ms, nullptr);
    m_object->bufferObject->m_handlers.AddHandler(&m_recorder);
  }
  // Receives one message and answers what the handlers were told, "" when nothing.
  std::string Receive(ML::CShortMessage message) {
    // Reports left from earlier calls are cleared first, so the check below sees only this
    // message's reports.
    m_recorder.m_reports.clear();
    const bool recorded = m_ms->ReceiveChannelMessage(message);
    // The struct must answer true exactly when some report reached the handlers.
    EXPECT_EQ(recorded, !m_recorder.m_reports.empty());
    m_object->bufferObject->FlushChanges();
    // Only the last report is returned, so a message that causes several reports is judged by the
    // final one.
    return m_recorder.m_reports.empty() ? "" : m_recorder.m_reports.back();
  }

  CQelSystemObject* m_object = nullptr;
  CQelMidiStruct* m_ms = nullptr;
  CReceiveRecorder m_recorder;
};

TEST_F(MidiStructTest, FollowsNotesControllersAndPairs) {
  EXPECT_EQ(m_ms->GetKind(), 3);
  // notes refers into channel 0's record, so later reads see what each message stores.
  const auto& notes = m_ms->GetChannel(0).note.GetNotes();
  EXPECT_EQ(Receive({0x90, 60, 100}), "note received");
  EXPECT_EQ(notes[60], 100);
  EXPECT_EQ(Receive({0x80, 60, 64}), "note received");
  // A note off stores its release velocity negated, so 64 reads back as -64.
  EXPECT_EQ(notes[60], -64);
  EXPECT_EQ(Receive({0x90, 61, 0}), "note received");
  EXPECT_EQ(notes[61], 0) << "velocity 0 stays 0";
  EXPECT_TRUE(m_ms->GetChannel(0).note.GetPendingKeyEvents().empty())
      << "received notes are not key presses to send";

  CQelValue* cc7 = Value(m_object, "ms.ch[0].cc[7]");
  CQelValue* cc39 = Value(m_object, "ms.ch[0].cc[39]");
  CQelValue* pair7 = Value(m_object, "ms.ch[0].cc2[7]");
  ASSERT_TRUE(cc7 && cc39 && pair7);
  // cc 39 is the less significant partner of cc 7, so it also reports the pair cc2[7].
  EXPECT_EQ(Receive({0xB0, 39, 9}), "cc[39] cc2[7] received");
  // A new most significant value resets cc 39, so cc[39] is reported with it.
  EXPECT_EQ(Receive({0xB0, 7, 100}), "cc[7] cc[39] cc2[7] received");
  EXPECT_EQ(cc7->GetNumber(), 100);
  EXPECT_EQ(cc39->GetNumber(), 0) << "a new most significant value starts the pair over";
  // The pair is msb * 128 + lsb: 100 * 128 + 0 = 12800.
  EXPECT_EQ(pair7->GetNumber(), 12800);
  EXPECT_EQ(Receive({0xB0, 39, 5}), "cc[39] cc2[7] received");
  // 100 * 128 + 5 = 12805.
  EXPECT_EQ(pair7->GetNumber(), 12805);
  // cc 70 lies outside the paired range cc2[0..31], so only cc[70] is reported.
  EXPECT_EQ(Receive({0xB0, 70, 3}), "cc[70] received");

  // Channel 16 keeps its own record.
  EXPECT_EQ(Receive({0x9F, 60, 90}), "note received");
  // 0x9F is a note on for the sixteenth channel, index 15.
  EXPECT_EQ(m_ms->GetChannel(15).note.GetNotes()[60], 90);
  EXPECT_EQ(notes[60], -64);
}

// Pitch bend, pressure and program change only report "received"; so do a note or controller whose
// number byte has bit 7 set. System messages and byte strings without a status byte report
// nothing, so Receive also expects false from them.
TEST_F(MidiStructTest, OtherKindsReportOnlyTheReceivedValue) {
  const struct {
    ML::CShortMessage message;
    std::string report;
    // clang-format off
  } cases[] = {
      {{0xE0, 0x00, 0x40}, "received"},  // pitch bend
      {{0xD3, 0x40, 0}, "received"},     // channel pressure
      {{0xC0, 0x05, 0}, "received"},     // program change
      {{0xA0, 0x3C, 0x40}, "received"},  // polyphonic key pressure
      {{0x90, 0x80, 0x40}, "received"},  // a note number that is no data byte stores nothing
      {{0xB0, 0x85, 0x40}, "received"},
      {{0xF8, 0, 0}, ""},
      {{0xF2, 1, 2}, ""},
      {ML::CShortMessage(ML::Bytes{0x3C, 0x40}), ""},
      {ML::CShortMessage(ML::Bytes{}), ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    // The status byte is printed on failure to name the case.
    EXPECT_EQ(Receive(c.message), c.report) << int{c.message.GetStatus()};
  }
  // No case, not even the note number 0x80, may write into channel 0's notes.
  for (int key = 0; key < 128; ++key) EXPECT_EQ(m_ms->GetChannel(0).note.GetNotes()[key], 0);
  // Although the channel messages reported "received", its stored value is still expected to read
  // 0.
  EXPECT_EQ(Value(m_object, "ms.ch[0].received")->GetNumber(), 0);
}

// Names are "ms.ch[N]." with N from 0 to 15, followed by note, received, cc[0..127] or cc2[0..31];
// a leading zero as in cc[07], a missing value name or a wrong struct name is refused.
TEST_F(MidiStructTest, FindsValuesByChannelAndName) {
  const struct {
    const char* name;
    bool found;
    // clang-format off
  } cases[] = {
      {"ms.ch[0].note", true},     {"ms.ch[15].received", true}, {"ms.ch[3].cc[127]", true},
      {"ms.ch[3].cc2[31]", true},  {"ms.ch[16].note", false},    {"ms.ch[-1].note", false},
      {"ms.ch[0].cc[128]", false}, {"ms.ch[0].cc2[32]", false},  {"ms.ch[0].", false},
      {"ms.ch[0]", false},         {"ms", false},                {"ms.", false},
      {"ms.chx.note", false},      {"msx.ch[0].note", false},    {"ms.ch[0].cc[07]", false},
  };
  // clang-format on
  for (const auto& c : cases) {
    CQelValue* v = nullptr;
    EXPECT_EQ(m_ms->FindValue(c.name, v), c.found) << c.name;
  }
  CQelValue* v = nullptr;
  ASSERT_TRUE(m_ms->FindValue("ms.ch[15].received", v));
  // The pointer found is the channel's own received member.
  EXPECT_EQ(v, &m_ms->GetChannel(15).received);
  CQelStruct* s = nullptr;
  // The buffer object finds the same struct under its name.
  EXPECT_TRUE(m_object->bufferObject->FindStruct("ms", s));
  EXPECT_EQ(s, m_ms);
}

TEST_F(MidiStructTest, KeyPressesGoOutAsNoteMessages) {
  CMessageOutput output;
  m_ms->m_midiOutput = &output;
  CQelMidiChannel& channel = m_ms->GetChannel(2);
  CQelBufferObject& buffers = *m_object->bufferObject;

  // A key event is a key number and a velocity; setting it as the note's custom data queues one
  // pending event for the next transmit.
  CQelMidiKeyEvent press{60, 100};
  buffers.SetValueCustomData(&channel.note, &press);
  EXPECT_EQ(channel.note.GetPendingKeyEvents().size(), 1u);
  // The press goes out as 0x92 60 100, a note on for channel index 2, and the flush empties the
  // queue.
  buffers.TransmitChanges();
  buffers.FlushChanges();
  buffers.SetValueCustomData(&channel.note, &press);  // same velocity: nothing to send
  CQelMidiKeyEvent other{64, 90};
  buffers.SetValueCustomData(&channel.note, &other);
  CQelMidiKeyEvent outOfRange{128, 90};
  // Key 128 is no note number and queues nothing, so only key 64 goes out at the next transmit.
  buffers.SetValueCustomData(&channel.note, &outOfRange);
  buffers.TransmitChanges();
  buffers.FlushChanges();
  // Releasing everything queues a note off for every held key, in key order.
  buffers.ResetValueToDefault(&channel.note);
  // Keys 60 and 64 are held, so two note offs are queued, sent as 0x82 with velocity 0.
  EXPECT_EQ(channel.note.GetPendingKeyEvents().size(), 2u);
  buffers.TransmitChanges();
  buffers.FlushChanges();
  EXPECT_TRUE(channel.note.GetPendingKeyEvents().empty());
  EXPECT_EQ(output.m_received, (std::vector<ML::Bytes>{
                                   {0x92, 60, 100}, {0x92, 64, 90}, {0x82, 60, 0}, {0x82, 64, 0}}));

  // A flush without a send drops the pending events; with no port nothing is sent.
  m_ms->m_midiOutput = nullptr;
  buffers.SetValueCustomData(&channel.note, &press);
  // With no port SendToMidi still answers true and the queue is emptied.
  EXPECT_TRUE(channel.note.SendToMidi());
  EXPECT_TRUE(channel.note.GetPendingKeyEvents().empty());
  CQelMidiKeyEvent release{60, -30};
  channel.note.SetCustomData(&release);
  // A negative velocity is a release; SetCustomData writes it straight into the note array as -30.
  EXPECT_EQ(channel.note.GetNotes()[60], -30);
  channel.note.OnFlush();
  EXPECT_TRUE(channel.note.GetPendingKeyEvents().empty());
}

TEST_F(MidiStructTest, ControllersSendControlChanges) {
  CQelMidiChannel& channel = m_ms->GetChannel(1);
  // 12805 = 100 * 128 + 5, so the pair splits into cc 7 = 100 and cc 39 = 5, sent as 0xB1 7 100
  // and 0xB1 39 5 for channel index 1.
  channel.pairs[7].SetNumber(12805);
  EXPECT_FALSE(channel.controllers[7].SendToMidi()) << "no output port";
  EXPECT_FALSE(channel.pairs[7].SendToMidi());
  CMessageOutput output;
  m_ms->m_midiOutput = &output;
  EXPECT_TRUE(channel.pairs[7].SendToMidi());
  // received answers true but adds no message; the output holds only the pair's two control
  // changes.
  EXPECT_TRUE(channel.received.SendToMidi());
  EXPECT_EQ(output.m_received, (std::vector<ML::Bytes>{{0xB1, 7, 100}, {0xB1, 39, 5}}));
  channel.controllers[5].SetNumber(0x1FF);
  EXPECT_EQ(channel.controllers[5].GetNumber(), 0xFF) << "the low 8 bits are kept";
  m_ms->m_midiOutput = nullptr;
}

TEST_F(MidiStructTest, DefinitionsAreSharedAndDumped) {
  const CQelMidiChannel& a = m_ms->GetChannel(0);
  const CQelMidiChannel& b = m_ms->GetChannel(9);
  // Channels share one definition per value position, while different controller numbers have
  // different definitions.
  EXPECT_EQ(a.note.GetDefinition(), b.note.GetDefinition());
  EXPECT_EQ(a.controllers[3].GetDefinition(), b.controllers[3].GetDefinition());
  EXPECT_NE(a.controllers[3].GetDefinition(), a.controllers[4].GetDefinition());
  const CQelValueDefinition& pair = *a.pairs[31].GetDefinition();
  EXPECT_EQ(pair.name, "cc2[31]");
  EXPECT_EQ(pair.kind, QelValueKind::Int2x7);
  // Two 7-bit halves span 0 to 128 * 128 - 1 = 16383.
  EXPECT_EQ(pair.maximum, 16383);
  EXPECT_EQ(a.received.GetDefinition()->maximum, 1);
  // The minimum of -127 leaves room for negated release velocities.
  EXPECT_EQ(a.note.GetDefinition()->minimum, -127);
  EXPECT_EQ(a.note.GetKindClass(), QelValueKind::ClassCustom);

  // A second instance shares the definitions but not the state.
  CQelSystemObject* second = Open();
  ASSERT_NE(second, nullptr);
  CQelMidiStruct* other = MidiStruct(second);
  EXPECT_EQ(other->GetChannel(0).note.GetDefinition(), a.note.GetDefinition());
  // A note on in the first instance leaves the second's note 1 at 0.
  m_ms->ReceiveChannelMessage({0x90, 1, 2});
  EXPECT_EQ(other->GetChannel(0).note.GetNotes()[1], 0);

  m_ms->GetChannel(4).controllers[10].SetNumber(33);
  GT::CTextOutString out;
  // The dump starts with the struct name on its own line, lists channels through channel[15] and
  // prints controller 10's data, but never the word "received".
  m_ms->Dump(out);
  EXPECT_EQ(out.substr(0, 3), "ms\n");
  EXPECT_NE(out.find("channel[15]\n"), std::string::npos);
  EXPECT_NE(out.find(", ccId=10, data=33\n"), std::string::npos);
  EXPECT_EQ(out.find("received"), std::string::npos);
}

TEST_F(MidiStructTest, CloneBindsItsOwnRecords) {
  m_ms->ReceiveChannelMessage({0xB0, 7, 100});
  // The clone copies the current state, so channel 0's pair starts at 100 * 128 = 12800.
  std::unique_ptr<CQelStruct> copy(m_ms->Clone());
  auto* clone = dynamic_cast<CQelMidiStruct*>(copy.get());
  ASSERT_NE(clone, nullptr);
  // Associating with no owner binds the clone's pairs to its own controllers, so changing its cc
  // 39 moves only its own pair (12805) and leaves the original at 12800.
  ASSERT_TRUE(clone->Associate(nullptr));
  EXPECT_EQ(clone->GetChannel(0).pairs[7].GetNumber(), 12800);
  clone->GetChannel(0).controllers[39].SetNumber(5);
  EXPECT_EQ(clone->GetChannel(0).pairs[7].GetNumber(), 12805);
  EXPECT_EQ(m_ms->GetChannel(0).pairs[7].GetNumber(), 12800);
  EXPECT_TRUE(clone->ReceiveChannelMessage({0x90, 5, 5})) << "without an owner it still records";
  EXPECT_EQ(clone->GetChannel(0).note.GetNotes()[5], 5);
}

}  // namespace
