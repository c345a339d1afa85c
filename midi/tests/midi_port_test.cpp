/*
 * Tests the MIDI ports without the manager. MakePorts builds an instance's port object from tag
 * lists the way the manager does. The tests cover attribute reading, binding to the struct tree,
 * the exclusive messages an output composes, and what an input takes, drops, forwards to its thru
 * output and passes to its requester. A loopback output feeding an input device's ring joins two
 * instances, so a leaf sent by one reaches the other's tree once the receiving port polls.
 */
#include "midi/midi_port.h"

#include <gtest/gtest.h>

#include <memory>

#include "midi/device.h"
#include "midi/tests/hex_text.h"
#include "midi_fixture.h"

namespace {

using ML::Bytes;

// Carries what an output port sends into an input device's ring, as a cable between a MIDI
// output and a MIDI input would.
class CLoopbackDevice : public ML::AOutDevice {
 public:
  // The cable holds a reference, so the input device must outlive it.
  explicit CLoopbackDevice(ML::AInDevice& in) : AOutDevice("loopback"), m_in(in) {}
  // The base device sees the bytes first; only bytes it accepts are stored in the input's ring,
  // and that store's result is returned.
  bool HandleBytes(const Bytes& bytes) override {
    if (!AOutDevice::HandleBytes(bytes)) return false;
    return m_in.StoreMessage(bytes);
  }

 private:
  ML::AInDevice& m_in;
};

class CTestInDevice : public ML::AInDevice {
 public:
  CTestInDevice() : AInDevice("loopback in") {}
};

// Records typed replies, as a requester does.
class CTypedRecorder : public ML::IMessageHandler {
 public:
  bool HandleShortMessage(const ML::CShortMessage& m) override { return Log("short", m); }
  bool HandleLongMessage(const ML::CLongMessage& m) override { return Log("long", m); }
  bool HandleOrvaneMessage(const ML::COrvaneMessage& m) override { return Log("orvane", m); }
  std::vector<std::string> m_log;

 private:
  // Each entry is the kind followed by the message size, such as orvane14, and true marks the
  // message handled.
  bool Log(const char* kind, const ML::CMessage& m) {
    m_log.push_back(kind + std::to_string(m.size()));
    return true;
  }
};

// Appends the checksum over the address and data, which start at `from`, and F7.
Bytes Checksummed(Bytes body, size_t from = 6) {
  // The checksum brings the covered bytes to a multiple of 128: for 01 00 00 00 05 06 the sum is
  // 12, and 128 minus 12 is 0x74. A three-byte model id moves the start to 7.
  uint32_t sum = 0;
  for (size_t i = from; i < body.size(); ++i) sum += body[i];
  body.push_back(static_cast<unsigned char>((0u - sum) & 0x7F));
  body.push_back(0xF7);
  return body;
}

class MidiPortTest : public MidiTest {
 protected:
  void TearDown() override {
    m_ports.clear();
    MidiTest::TearDown();
  }
  // Builds the instance's ports the way the MIDI manager does: read every element's pairs,
  // then bind the inputs, then the outputs. Null on failure.
  CQelMidiObject* MakePorts(CQelSystemObject* o, const std::vector<QelTagTextList>& ins,
                            const std::vector<QelTagTextList>& outs) {
    auto object = std::make_unique<CQelMidiObject>();
    // midiObject is set before any port is read, so Associate can reach the object through the
    // instance. On failure the unique_ptr frees the object while o->midiObject still points at it,
    // so callers reset that pointer.
    o->midiObject = object.get();
    object->m_inputs.resize(ins.size());
    object->m_outputs.resize(outs.size());
    for (size_t i = 0; i < ins.size(); ++i) {
      QelTagTextList tags = ins[i];
      // Any tag left after ReadAttributes is unknown to the port and refuses the whole object.
      if (!object->m_inputs[i].ReadAttributes(tags) || !tags.empty()) return nullptr;
    }
    for (size_t i = 0; i < outs.size(); ++i) {
      QelTagTextList tags = outs[i];
      if (!object->m_outputs[i].ReadAttributes(tags) || !tags.empty()) return nullptr;
    }
    // Every attribute is read before any port is bound, so an input's midiOutRef can name an
    // output listed later.
    for (CQelMidiIn& port : object->m_inputs)
      if (!port.Associate(o)) return nullptr;
    for (CQelMidiOut& port : object->m_outputs)
      if (!port.Associate(o)) return nullptr;
    // m_ports owns each built object until TearDown clears the list, ahead of the base fixture's
    // cleanup.
    m_ports.push_back(std::move(object));
    return m_ports.back().get();
  }
  CQelSystemObject* OpenWithPorts() {
    CQelSystemObject* o = Open();
    if (!o) return nullptr;
    const QelTagTextList in = {{"name", "in"},
                               {"modelID", "00 6A"},
                               {"rootStructRef", "fm"},
                               {"midiStructRef", "ms"},
                               {"midiOutRef", "thru"}};
    const QelTagTextList out = {
        {"name", "out"}, {"modelID", "00 6A"}, {"rootStructRef", "fm"}, {"midiStructRef", "ms"}};
    const QelTagTextList thru = {{"name", "thru"}};
    CQelMidiObject* object = MakePorts(o, {in}, {out, thru});
    return object ? o : nullptr;
  }
  static CQelMidiObject& Ports(CQelSystemObject* o) {
    return *static_cast<CQelMidiObject*>(o->midiObject);
  }

  std::vector<std::unique_ptr<CQelMidiObject>> m_ports;
};

// Tags are read in order, so a deviceID error met before the name is reported with an empty name.
// deviceID takes exactly one hex byte, and addressSize must be a number from 1 to 4; a 0x prefix
// is accepted.
TEST_F(MidiPortTest, AttributesAreReadOrReported) {
  const struct {
    QelTagTextList tags;
    bool ok;
    std::string monitor;
  } cases[] = {
      {{{"name", "p"}, {"deviceID", "10 11"}}, false, "MIDI p deviceID size must be 1.\n"},
      {{{"deviceID", "1G"}, {"name", "p"}}, false, "MIDI  deviceID is invalid. : 1G\n"},
      {{{"name", "p"}, {"modelID", "100"}}, false, "MIDI p modelID is invalid. : 100\n"},
      {{{"name", "p"}, {"addressSize", "5"}}, false, "MIDI p addressSize must be 1 through 4.\n"},
      {{{"name", "p"}, {"addressSize", "0"}}, false, "MIDI p addressSize must be 1 through 4.\n"},
      {{{"name", "p"}, {"addressSize", "four"}}, false, "MIDI p addressSize is invalid. : four\n"},
      {{{"name", "p"}, {"addressSize", "0x2"}, {"deviceID", "7F"}}, true, ""},
  };
  for (const auto& c : cases) {
    m_monitor.clear();
    CQelMidi port;
    QelTagTextList tags = c.tags;
    EXPECT_EQ(port.ReadAttributes(tags), c.ok) << c.monitor;
    EXPECT_EQ(m_monitor, c.monitor);
  }

  CQelMidiIn in;
  QelTagTextList tags = {{"name", "a"},           {"rootStruct", "fm"},    {"colour", "red"},
                         {"midiOutRef", "x"},     {"rootStructRef", "ms"}, {"name", "b"},
                         {"modelID", "00 00 6A"}, {"midiStructRef", "ms"}};
  // A later name wins, and rootStruct and rootStructRef both add to the root names. Unread tags
  // stay in the list, the device id defaults to 0x10 and the address size to 4.
  ASSERT_TRUE(in.ReadAttributes(tags));
  EXPECT_EQ(tags, (QelTagTextList{{"colour", "red"}})) << "unknown tags stay for the caller";
  EXPECT_EQ(in.GetName(), "b");
  EXPECT_EQ(in.GetRootStructNames(), (std::vector<std::string>{"fm", "ms"}));
  EXPECT_EQ(in.GetThruOutputName(), "x");
  EXPECT_EQ(Hex(in.GetModelId()), "00 00 6A");
  EXPECT_EQ(in.GetDeviceId(), 0x10);
  EXPECT_EQ(in.GetAddressSize(), 4);

  // An output port leaves a thru name for the caller to report.
  CQelMidiOut out;
  tags = {{"name", "o"}, {"midiOutRef", "x"}};
  ASSERT_TRUE(out.ReadAttributes(tags));
  EXPECT_EQ(tags, (QelTagTextList{{"midiOutRef", "x"}}));
}

TEST_F(MidiPortTest, DeviceIdKeepsSevenBits) {
  CQelMidi port;
  QelTagTextList tags = {{"deviceID", "90"}};
  ASSERT_TRUE(port.ReadAttributes(tags));
  // 90 keeps its low seven bits, giving 10. SetDeviceId likewise masks FF to 7F, so 85 goes out as
  // 05.
  EXPECT_EQ(port.GetDeviceId(), 0x10);
  port.SetDeviceId(0xFF);
  EXPECT_EQ(port.GetDeviceId(), 0x7F);
  // What the port composes stays a well-formed exclusive message.
  CByteSink sink;
  CQelMidiOut out;
  out.SetDeviceId(0x85);
  out.ConnectDevice(&sink);
  out.SendDataSet(0, {0x01});
  ASSERT_EQ(sink.m_received.size(), 1u);
  // Address size defaults to four, giving four zero address bytes. The checksum is 128 minus 1, or
  // 0x7F, and the model id 42 is the default.
  EXPECT_EQ(Hex(sink.m_received[0]), "F0 41 05 42 12 00 00 00 00 01 7F F7");
  EXPECT_TRUE(ML::CLongMessage().Assign(sink.m_received[0]));
}

TEST_F(MidiPortTest, BindingFailuresAreReported) {
  ASSERT_TRUE(ReadScriptText(kMidiScript)) << m_monitor;
  const struct {
    std::vector<QelTagTextList> ins, outs;
    std::string monitor;
    // clang-format off
  } cases[] = {
      {{{{"name", "i"}, {"rootStructRef", "nope"}}}, {}, "Unable to convert root struct name nope to struct.\n"},
      {{{{"name", "i"}, {"rootStructRef", "fm.a"}}}, {}, "Unable to convert root struct name fm.a to struct.\n"},
      {{{{"name", "i"}, {"midiStructRef", "fm"}}}, {}, "Unable to convert MIDI struct name fm to struct.\n"},
      {{{{"name", "i"}, {"midiOutRef", "nope"}}}, {{{"name", "o"}}},
       "Unable to convert MIDI output name nope to MIDI output.\n"},
      {{}, {{{"name", "o1"}, {"rootStructRef", "fm"}}, {{"name", "o2"}, {"rootStructRef", "fm"}}},
       "Unable to associate root struct fm to plural MIDI outputs.\n"},
      {{}, {{{"name", "o"}, {"midiStructRef", "nope"}}}, "Unable to convert MIDI struct name nope to struct.\n"},
      {{{{"name", "i"}, {"rootStructRef", "ms"}, {"midiOutRef", "o"}}},
       {{{"name", "o"}, {"rootStructRef", "fm"}, {"midiStructRef", "ms"}},
        {{"name", "o2"}, {"midiStructRef", "ms"}}},
       ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Each case opens a fresh instance, and an empty expected monitor means binding must succeed.
    // fm.a is a leaf rather than a root, fm is not a MIDI struct, and two outputs may not share
    // root fm.
    CQelSystemObject* o = Open();
    ASSERT_NE(o, nullptr);
    m_monitor.clear();
    CQelMidiObject* object = MakePorts(o, c.ins, c.outs);
    EXPECT_EQ(object != nullptr, c.monitor.empty()) << c.monitor;
    EXPECT_EQ(m_monitor, c.monitor);
    // A failed MakePorts has already freed the object, so the pointer is cleared.
    if (!object) o->midiObject = nullptr;
  }
  // The last case: a MIDI struct's later output replaces the earlier one.
  CQelSystemObject* o = m_objects.back();
  CQelMidiObject& object = Ports(o);
  EXPECT_EQ(object.m_inputs[0].GetThruOutput(), &object.m_outputs[0]);
  EXPECT_EQ(MidiStruct(o)->m_midiOutput, &object.m_outputs[1]);
  EXPECT_EQ(object.FindInput("i"), &object.m_inputs[0]);
  EXPECT_EQ(object.FindOutput("o2"), &object.m_outputs[1]);
  // Output names are matched case-sensitively.
  EXPECT_EQ(object.FindOutput("O2"), nullptr);
}

TEST_F(MidiPortTest, SendsDataSetsAndRequestsPackedSevenBitsAByte) {
  ASSERT_TRUE(ReadScriptText(kMidiScript)) << m_monitor;
  CQelSystemObject* o = OpenWithPorts();
  ASSERT_NE(o, nullptr) << m_monitor;
  CQelMidiOut& out = Ports(o).m_outputs[0];
  CByteSink sink;
  out.ConnectDevice(&sink);
  out.ConnectDevice(&sink);
  // Connecting the same sink twice keeps a single entry.
  EXPECT_EQ(out.GetDevices().size(), 1u);

  // The whole leaf "fm.a" as one data set at its absolute address 01 00 00 00.
  CQelStruct* leaf = nullptr;
  ASSERT_TRUE(o->bufferObject->FindStruct("fm.a", leaf));
  // The leaf's 16 bytes go out holding the defaults v0 1 and w 2 (as 00 02) after the port's model
  // id 00 6A. The sum 1+1+2 is 4, and 128 minus 4 is 0x7C.
  ASSERT_TRUE(leaf->SendToMidi());
  ASSERT_EQ(sink.m_received.size(), 1u);
  EXPECT_EQ(Hex(sink.m_received[0]),
            "F0 41 10 00 6A 12 01 00 00 00 01 00 00 02 00 00 00 00 00 00 00 00 00 00 00 00 7C F7");

  // A request for 16 bytes at 01000000h: the address packs as 08 00 00 00.
  sink.m_received.clear();
  // 0x01000000 is 2 to the 24th, eight groups of 2 to the 21st in 7-bit digits, so it packs as 08
  // 00 00 00, and the size packs as 00 00 00 10. The checksum is 128 minus 24, or 0x68.
  out.SendDataRequest(0x01000000, 16);
  ASSERT_EQ(sink.m_received.size(), 1u);
  EXPECT_EQ(Hex(sink.m_received[0]), "F0 41 10 00 6A 11 08 00 00 00 00 00 00 10 68 F7");

  // A port without a model id sends the default one.
  CQelMidiOut plain;
  plain.ConnectDevice(&sink);
  sink.m_received.clear();
  // 0x200000 is 2 to the 21st and packs as 01 00 00 00, and the checksum is 128 minus 17, or 0x6F.
  plain.SendDataRequest(0x200000, 16);
  EXPECT_EQ(Hex(sink.m_received[0]), "F0 41 10 42 11 01 00 00 00 00 00 00 10 6F F7");

  out.DisconnectDevice(&sink);
  sink.m_received.clear();
  leaf->SendToMidi();
  // Once the sink is disconnected, SendToMidi reaches no device.
  EXPECT_TRUE(sink.m_received.empty());
}

TEST_F(MidiPortTest, LoopbackCarriesALeafIntoAnotherInstance) {
  ASSERT_TRUE(ReadScriptText(kMidiScript)) << m_monitor;
  CQelSystemObject* from = OpenWithPorts();
  CQelSystemObject* to = OpenWithPorts();
  ASSERT_TRUE(from && to) << m_monitor;
  CTestInDevice cableEnd;
  CLoopbackDevice cable(cableEnd);
  Ports(from).m_outputs[0].ConnectDevice(&cable);
  cableEnd.AttachHandler(&Ports(to).m_inputs[0]);
  // deviceFinder is static and tells a polled input which device holds its messages. It is reset
  // after the poll so later tests do not see it.
  CQelMidiIn::deviceFinder = [&](const CQelMidiIn& port) -> ML::IMessageHandler* {
    return cableEnd.HasHandler(&port) ? &cableEnd : nullptr;
  };
  CReceiveRecorder received;
  to->bufferObject->m_handlers.AddHandler(&received);

  // Only fm.a is sent, so fm.b keeps its default 1 in the receiving instance.
  from->bufferObject->SetValueNumber(Value(from, "fm.a.v0"), 77, true);
  from->bufferObject->SetValueNumber(Value(from, "fm.a.w"), 9000, true);
  CQelStruct* leaf = nullptr;
  ASSERT_TRUE(from->bufferObject->FindStruct("fm.a", leaf));
  ASSERT_TRUE(leaf->SendToMidi());
  EXPECT_EQ(Value(to, "fm.a.v0")->GetNumber(), 1) << "nothing arrives before the port is polled";
  Ports(to).m_inputs[0].Poll();
  CQelMidiIn::deviceFinder = nullptr;

  EXPECT_EQ(Value(to, "fm.a.v0")->GetNumber(), 77);
  EXPECT_EQ(Value(to, "fm.a.w")->GetNumber(), 9000);
  EXPECT_EQ(Value(to, "fm.b.v0")->GetNumber(), 1);
  // Both values arrive in one data set, so the handler is told once, of v0 and w together.
  EXPECT_EQ(received.m_reports, (std::vector<std::string>{"v0 w"}));
  EXPECT_TRUE(to->bufferObject->GetChangedList().empty()) << "the port completes the edit";
}

class MidiInPortTest : public MidiPortTest {
 protected:
  void SetUp() override {
    MidiPortTest::SetUp();
    ASSERT_TRUE(ReadScriptText(kMidiScript)) << m_monitor;
    m_object = OpenWithPorts();
    ASSERT_NE(m_object, nullptr) << m_monitor;
    m_in = &Ports(m_object).m_inputs[0];
    // Output 1 is this input's thru output, so whatever the port forwards lands in m_thru;
    // m_requester gets typed copies of what it takes.
    Ports(m_object).m_outputs[1].ConnectDevice(&m_thru);
    m_in->SetRequester(&m_requester);
    m_object->bufferObject->m_handlers.AddHandler(&m_received);
  }

  CQelSystemObject* m_object = nullptr;
  CQelMidiIn* m_in = nullptr;
  CByteSink m_thru;
  CTypedRecorder m_requester;
  CReceiveRecorder m_received;
};

TEST_F(MidiInPortTest, RefusedExclusiveMessagesLeaveTheTreeAlone) {
  // A valid data set of two bytes at 01 00 00 00 is F0 41 10 00 6A 12 01 00 00 00 05 06 74 F7.
  const Bytes good =
      Checksummed({0xF0, 0x41, 0x10, 0x00, 0x6A, 0x12, 0x01, 0x00, 0x00, 0x00, 0x05, 0x06});
  ASSERT_EQ(Hex(good), "F0 41 10 00 6A 12 01 00 00 00 05 06 74 F7");
  const struct {
    const char* what;
    Bytes bytes;
    // clang-format off
  } cases[] = {
      {"truncated", Bytes(good.begin(), good.begin() + 9)},
      {"truncated with end", {0xF0, 0x41, 0x10, 0x00, 0x6A, 0x12, 0x01, 0x00, 0xF7}},
      {"no end", Bytes(good.begin(), good.end() - 1)},
      {"overlong", [&] { Bytes b = good; b.push_back(0x90); return b; }()},
      {"two messages", [&] { Bytes b = good; b.insert(b.end(), good.begin(), good.end()); return b; }()},
      {"wrong checksum", {0xF0, 0x41, 0x10, 0x00, 0x6A, 0x12, 0x01, 0x00, 0x00, 0x00, 0x05, 0x06, 0x75, 0xF7}},
      {"wrong device", Checksummed({0xF0, 0x41, 0x11, 0x00, 0x6A, 0x12, 0x01, 0x00, 0x00, 0x00, 0x05, 0x06})},
      {"every device", Checksummed({0xF0, 0x41, 0x7F, 0x00, 0x6A, 0x12, 0x01, 0x00, 0x00, 0x00, 0x05, 0x06})},
      {"wrong model", Checksummed({0xF0, 0x41, 0x10, 0x00, 0x6B, 0x12, 0x01, 0x00, 0x00, 0x00, 0x05, 0x06})},
      {"longer model", Checksummed({0xF0, 0x41, 0x10, 0x00, 0x00, 0x6A, 0x12, 0x01, 0x00, 0x00, 0x05, 0x06}, 7)},
      {"data request", Checksummed({0xF0, 0x41, 0x10, 0x00, 0x6A, 0x11, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00})},
      {"other command", Checksummed({0xF0, 0x41, 0x10, 0x00, 0x6A, 0x13, 0x01, 0x00, 0x00, 0x00, 0x05, 0x06})},
      {"data byte inside", {0xF0, 0x41, 0x10, 0x00, 0x6A, 0x12, 0x01, 0x00, 0x00, 0x00, 0x85, 0x06, 0x74, 0xF7}},
      {"identity request", {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}},
      {"other maker", {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}},
      {"lone start", {0xF0}},
      {"stray data", {0x3C, 0x64}},
      {"empty", {}},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Each case returns false and leaves v0 at its default 1. Besides the malformed ones, the
    // broadcast device 7F, a three-byte model id, a request and other commands are refused.
    EXPECT_FALSE(m_in->HandleBytes(c.bytes)) << c.what;
    EXPECT_EQ(Value(m_object, "fm.a.v0")->GetNumber(), 1) << c.what;
  }
  EXPECT_TRUE(m_received.m_reports.empty());
  EXPECT_TRUE(m_requester.m_log.empty());
  EXPECT_TRUE(m_thru.m_received.empty());

  // The same port still takes a good message afterwards.
  EXPECT_TRUE(m_in->HandleBytes(good));
  // 05 and 06 land at offsets 00 and 01, so v0 becomes 5, w at 02 is untouched, and only v0 is
  // reported. The requester sees the 14-byte message, and thru gets it unchanged.
  EXPECT_EQ(Value(m_object, "fm.a.v0")->GetNumber(), 5);
  EXPECT_EQ(m_received.m_reports, (std::vector<std::string>{"v0"}));
  EXPECT_EQ(m_requester.m_log, (std::vector<std::string>{"orvane14"}));
  EXPECT_EQ(m_thru.m_received, (std::vector<Bytes>{good}));
}

TEST_F(MidiInPortTest, ChannelMessagesFollowTheStreamWhateverComesBetween) {
  CQelMidiStruct* ms = MidiStruct(m_object);
  // clang-format off
  const std::vector<Bytes> stream = {
      {0x90, 60, 100},
      {62, 90},            // running status: no status of its own, dropped
      {0xF8},              // clock: ignored
      {0x40},              // stray data byte, dropped
      {0xB0, 7, 100},
      {0xB0, 39, 5, 40, 6},  // running status within one buffer: only the first is taken
      {0xFE},
      {0x80, 60, 64},
      {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},  // universal, not the identity request
  };
  // clang-format on
  for (const Bytes& bytes : stream) m_in->HandleBytes(bytes);
  const CQelMidiChannel& channel = ms->GetChannel(0);
  // Note on 60 at velocity 100, then note off at velocity 64, leaves note 60 at -64. The
  // status-less 62 90 never sets note 62.
  EXPECT_EQ(channel.note.GetNotes()[60], -64);
  EXPECT_EQ(channel.note.GetNotes()[62], 0);
  EXPECT_EQ(channel.controllers[7].GetNumber(), 100);
  EXPECT_EQ(channel.controllers[39].GetNumber(), 5);
  EXPECT_EQ(channel.controllers[40].GetNumber(), 0);
  // The pair takes controller 7 as the high part and 39 as the low part: 100 times 128 plus 5 is
  // 12805. The dropped 40 6 leaves controller 40 at 0.
  EXPECT_EQ(channel.pairs[7].GetNumber(), 12805);
  // The controller 7 change reports cc[7], cc[39] and cc2[7]; the controller 39 change reports
  // cc[39] and cc2[7].
  EXPECT_EQ(m_received.m_reports,
            (std::vector<std::string>{"note received", "cc[7] cc[39] cc2[7] received",
                                      "cc[39] cc2[7] received", "note received"}));
  EXPECT_TRUE(m_object->bufferObject->GetChangedList().empty());
  EXPECT_EQ(m_requester.m_log,
            (std::vector<std::string>{"short3", "short3", "short3", "short3", "long6"}));
  // Only the messages the port took are forwarded and passed to the requester, with the
  // running-status buffer cut to its first three bytes.
  EXPECT_EQ(m_thru.m_received, (std::vector<Bytes>{{0x90, 60, 100},
                                                   {0xB0, 7, 100},
                                                   {0xB0, 39, 5},
                                                   {0x80, 60, 64},
                                                   {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}));
}

TEST_F(MidiInPortTest, OneByteAddresses) {
  CQelMidiIn narrow;
  QelTagTextList tags = {
      {"name", "narrow"}, {"modelID", "00 6A"}, {"rootStructRef", "fm"}, {"addressSize", "1"}};
  ASSERT_TRUE(narrow.ReadAttributes(tags));
  // The extra port binds to the fixture's instance, and with address size 1 an incoming data set
  // carries a single address byte.
  ASSERT_TRUE(narrow.Associate(m_object));
  // The single address byte 00 lies below "fm", which starts at 01 00 00 00: nothing is taken.
  EXPECT_TRUE(narrow.HandleBytes(Checksummed({0xF0, 0x41, 0x10, 0x00, 0x6A, 0x12, 0x00, 0x05})));
  EXPECT_TRUE(m_received.m_reports.empty());
  // A four-byte address reads as address 01 and five data bytes; the checksum covers the same
  // bytes, so the port takes it, and the tree still has nothing at address 01.
  EXPECT_TRUE(narrow.HandleBytes(
      Checksummed({0xF0, 0x41, 0x10, 0x00, 0x6A, 0x12, 0x01, 0x00, 0x00, 0x00, 0x05, 0x06})));
  EXPECT_TRUE(m_received.m_reports.empty());

  CByteSink sink;
  CQelMidiOut out;
  tags = {{"addressSize", "1"}};
  ASSERT_TRUE(out.ReadAttributes(tags));
  out.ConnectDevice(&sink);
  // Address 0x85 keeps its low seven bits, 05, and size 0x90 packs to 10. The checksum is 128
  // minus 21, or 0x6B.
  out.SendDataRequest(0x85, 0x90);
  EXPECT_EQ(Hex(sink.m_received[0]), "F0 41 10 42 11 05 10 6B F7")
      << "sizes above 127 lose their high bits";
}

}  // namespace
