/*
 * Tests CQelMidiSetup, which connects each instance's input and output ports to system devices by
 * name. It reads and writes per-port keys under MIDIConnection in a memory profile and can
 * auto-connect port 0 to a device whose name holds a given fragment. Ports are only opened by
 * CheckDevices; until then their names carry " (disabled)". The fake factory's device lists stand
 * for the system, and m_monitor catches shown messages.
 */
#include "midi/midi_setup.h"

#include <gtest/gtest.h>

#include "testing/memory_profile.h"
#include "midi/tests/midi_link_fixture.h"
#include "qel/model/error_out.h"
#include "toolkit/text_code_table.h"

namespace {

using Names = std::vector<std::string>;
using Values = std::map<std::string, std::string>;

class MidiSetupTest : public MidiLinkTest {
 protected:
  void SetUp() override {
    MidiLinkTest::SetUp();
    // The script must be read before Open can build an instance with its two inputs and two
    // outputs.
    ASSERT_TRUE(ReadScriptText(MidiLinkScript())) << m_monitor;
    m_instance = Open();
    ASSERT_NE(m_instance, nullptr) << m_monitor;
  }
  CQelMidiObject& Object() { return Ports(m_instance); }

  CMemoryProfile m_profile;
  // m_profile is declared first so it is constructed before m_setup takes its address.
  CQelMidiSetup m_setup{&m_profile};
  CQelSystemObject* m_instance = nullptr;
};

// With an empty profile, only port 0 of each direction is auto-connected, to the device whose name
// holds the fragment. Every key of every port is then saved: the port name, the device or
// "(none)", and device id 16.
TEST_F(MidiSetupTest, FirstLoadConnectsTheControllerOnceAndSavesEveryKey) {
  m_factory.m_inputs = {"USB MIDI In", "VELTRA-6 CTRL 1"};
  m_factory.m_outputs = {"VELTRA-6 CTRL 2", "USB MIDI Out"};
  m_setup.SetAutoConnectNames({"VELTRA-6 CTRL"}, {"VELTRA-6 CTRL"});
  m_setup.Load(Object());
  EXPECT_TRUE(m_setup.IsOpen());
  // Devices are opened only by the check; the names say so until then.
  EXPECT_EQ(m_setup.GetInputDeviceNames(Object()), (Names{"VELTRA-6 CTRL 1 (disabled)", "(none)"}));
  EXPECT_EQ(m_setup.GetOutputDeviceNames(Object()),
            (Names{"VELTRA-6 CTRL 2 (disabled)", "(none)"}));
  EXPECT_EQ(m_profile.values, (Values{{"MIDIConnection/MIDIIn0", "in"},
                                      {"MIDIConnection/MIDIInDevice0", "VELTRA-6 CTRL 1"},
                                      {"MIDIConnection/MIDIInOrvaneMessageDeviceId0", "16"},
                                      {"MIDIConnection/MIDIIn1", "in2"},
                                      {"MIDIConnection/MIDIInDevice1", "(none)"},
                                      {"MIDIConnection/MIDIInOrvaneMessageDeviceId1", "16"},
                                      {"MIDIConnection/MIDIOut0", "out"},
                                      {"MIDIConnection/MIDIOutDevice0", "VELTRA-6 CTRL 2"},
                                      {"MIDIConnection/MIDIOutOrvaneMessageDeviceId0", "16"},
                                      {"MIDIConnection/MIDIOut1", "thru"},
                                      {"MIDIConnection/MIDIOutDevice1", "(none)"},
                                      {"MIDIConnection/MIDIOutOrvaneMessageDeviceId1", "16"}}));
  // The check opens the connected devices, so the " (disabled)" suffix disappears.
  EXPECT_TRUE(m_setup.CheckDevices(false));
  EXPECT_EQ(m_setup.GetInputDeviceNames(Object())[0], "VELTRA-6 CTRL 1");

  // Later loads take the stored connections and never look for the controller again.
  m_setup.CloseAll(Object());
  EXPECT_FALSE(m_setup.IsOpen());
  EXPECT_EQ(m_setup.GetInputDeviceNames(Object()), (Names{"(none)", "(none)"}));
  m_setup.Load(Object());
  EXPECT_EQ(m_setup.GetOutputDeviceNames(Object())[0], "VELTRA-6 CTRL 2 (disabled)");
  m_setup.CloseAll(Object());
  m_profile.values.clear();
  // Even with the profile emptied and the fragments still set, this load connects nothing.
  m_setup.Load(Object());
  EXPECT_EQ(m_setup.GetInputDeviceNames(Object()), (Names{"(none)", "(none)"}));
  EXPECT_EQ(m_setup.GetOutputDeviceNames(Object()), (Names{"(none)", "(none)"}));
  EXPECT_TRUE(m_profile.values.empty()) << "a load without auto-connection writes nothing";
}

// Only port 0 is eligible, and the match is case-sensitive, so "X ctrl" does not match "CTRL".
TEST_F(MidiSetupTest, AutoConnectionTakesOnlyUnconnectedPortZero) {
  m_factory.m_inputs = {"X CTRL"};
  m_factory.m_outputs = {"X CTRL"};
  m_setup.SetAutoConnectNames({"CTRL"}, {"CTRL"});
  EXPECT_FALSE(m_setup.IsAutoConnectInput(1, "X CTRL"));
  EXPECT_TRUE(m_setup.IsAutoConnectOutput(0, "X CTRL"));
  EXPECT_FALSE(m_setup.IsAutoConnectOutput(0, "X ctrl"));
  // A stored "(none)" leaves the port eligible; a stored device keeps it.
  m_profile.values = {{"MIDIConnection/MIDIInDevice0", "(none)"},
                      {"MIDIConnection/MIDIOutDevice0", "Other"}};
  // The input's stored "(none)" is replaced by the auto-connected device and written back. The
  // output keeps its stored "Other", though the system does not list it.
  m_setup.Load(Object());
  EXPECT_EQ(m_setup.GetInputDeviceNames(Object()), (Names{"X CTRL (disabled)", "(none)"}));
  EXPECT_EQ(m_setup.GetOutputDeviceNames(Object()), (Names{"Other (disabled)", "(none)"}));
  EXPECT_EQ(m_profile.values["MIDIConnection/MIDIInDevice0"], "X CTRL");

  // An empty fragment matches every name, "(none)" too, which connects nothing.
  CQelMidiSetup any(&m_profile);
  any.SetAutoConnectNames({""}, {});
  m_setup.CloseAll(Object());
  // With no inputs listed, "(none)" is the only name the empty fragment can match.
  m_factory.m_inputs.clear();
  EXPECT_TRUE(any.AutoConnect(Object()));
  EXPECT_EQ(any.GetInputDeviceNames(Object()), (Names{"(none)", "(none)"}));
}

// Stored slot 0 names port "in2", so "Keys" and id 0x11 go to m_inputs[1] and port "in" keeps the
// default 0x10. Slot 1 names no existing port, so "Pads" is dropped. Output keys without a port
// name land on the port at their own index. Ids are read as decimal or hex and cut to 7 bits: 273
// = 0x111 gives 0x11, and 0x91 gives 0x11.
TEST_F(MidiSetupTest, StoredSettingsFollowThePortByName) {
  m_profile.values = {
      {"MIDIConnection/MIDIIn0", "in2"},
      {"MIDIConnection/MIDIInDevice0", "Keys"},
      {"MIDIConnection/MIDIInOrvaneMessageDeviceId0", "0x11"},
      {"MIDIConnection/MIDIIn1", "gone"},
      {"MIDIConnection/MIDIInDevice1", "Pads"},
      {"MIDIConnection/MIDIOutOrvaneMessageDeviceId0", "273"},
      {"MIDIConnection/MIDIOutDevice1", "Synth (disabled)"},
      {"MIDIConnection/MIDIOutOrvaneMessageDeviceId1", "0x91"},
  };
  m_setup.Load(Object());
  CQelMidiObject& o = Object();
  EXPECT_EQ(m_setup.GetInputDeviceNames(o), (Names{"(none)", "Keys (disabled)"}));
  EXPECT_EQ(o.m_inputs[1].GetDeviceId(), 0x11);
  EXPECT_EQ(o.m_inputs[0].GetDeviceId(), 0x10);
  EXPECT_EQ(Inputs().Find("Pads"), nullptr) << "the keys of an unknown port are ignored";
  EXPECT_EQ(o.m_outputs[0].GetDeviceId(), 17) << "low bits of 273";
  EXPECT_EQ(o.m_outputs[1].GetDeviceId(), 0x11) << "a device id keeps 7 bits";
  EXPECT_EQ(m_setup.GetOutputDeviceNames(o), (Names{"(none)", "Synth (disabled)"}));
  // The stored " (disabled)" suffix is stripped before the device is looked up.
  ASSERT_NE(Outputs().Find("Synth"), nullptr);

  // Loading again connects nothing twice.
  m_setup.Load(o);
  EXPECT_EQ(Inputs().Find("Keys")->GetDevice().GetHandlers().size(), 1u);
  EXPECT_EQ(o.m_outputs[1].GetDevices().size(), 1u);
}

// Choices list the system devices, then "(none)", then the port's current device if the system no
// longer lists it.
TEST_F(MidiSetupTest, ChoicesListTheSystemNoneAndAVanishedDevice) {
  m_factory.m_inputs = {"A", "B"};
  m_factory.m_outputs = {"C"};
  CQelMidiObject& o = Object();
  EXPECT_EQ(m_setup.ListInputChoices(o.m_inputs[0]), (Names{"A", "B", "(none)"}));
  // Choices may carry the " (disabled)" suffix; "Gone" still gets a wrapper although absent.
  m_setup.ApplyChoices(o, {"Gone (disabled)", "A (disabled)"}, {"(none)", "C"});
  EXPECT_TRUE(m_setup.IsOpen());
  EXPECT_EQ(Inputs().GetWrappers().size(), 2u);
  EXPECT_NE(Inputs().Find("A"), nullptr) << "looked up under the plain name";
  // "Gone" cannot be opened, so the check fails while "A" opens and loses its suffix.
  EXPECT_FALSE(m_setup.CheckDevices(false));
  EXPECT_EQ(m_setup.GetInputDeviceNames(o), (Names{"Gone (disabled)", "A"}));
  EXPECT_EQ(m_setup.ListInputChoices(o.m_inputs[0]),
            (Names{"A", "B", "(none)", "Gone (disabled)"}));
  EXPECT_EQ(m_setup.ListInputChoices(o.m_inputs[1]), (Names{"A", "B", "(none)"}));
  EXPECT_EQ(m_setup.ListOutputChoices(o.m_outputs[1]), (Names{"C", "(none)"}));
  // Saved device names drop the suffix.
  m_setup.Save(o);
  EXPECT_EQ(m_profile.values["MIDIConnection/MIDIInDevice0"], "Gone");
  EXPECT_EQ(m_profile.values["MIDIConnection/MIDIOutDevice0"], "(none)");
  EXPECT_EQ(m_profile.values["MIDIConnection/MIDIOutDevice1"], "C");
}

// The message table supplies the text for the loss and reconnect codes. A change is shown only on
// the step where it happens.
TEST_F(MidiSetupTest, DeviceCheckShowsAChangeOnce) {
  GT::CTextCodeTable table;
  table.SetText(0, kQelCodeMidiDeviceError, "MIDI device lost.");
  table.SetText(0, kQelCodeMidiReconnectMessage, "MIDI device back.");
  SetQelMessageTable(&table);
  m_factory.m_inputs = {"A"};
  m_setup.ConnectInput(Object().m_inputs[0], "A");
  const struct {
    bool present, notify, result;
    std::string shown;
    // clang-format off
  } steps[] = {
      {true, true, true, ""},                      // good after good: nothing
      {false, true, false, "MIDI device lost."},   // the device vanished
      {false, true, false, ""},                    // still gone: nothing more
      {true, true, true, "MIDI device back."},
      {false, false, false, ""},                   // without notify only the result is kept
      {false, true, false, ""},
      {true, true, true, "MIDI device back."},
  };
  // clang-format on
  int step = 0;
  // Step 5 runs without notify, but its result is still recorded, so step 6 shows no second loss.
  for (const auto& s : steps) {
    m_factory.m_inputs = s.present ? Names{"A"} : Names{};
    m_monitor.clear();
    EXPECT_EQ(m_setup.CheckDevices(s.notify), s.result) << "step " << step;
    EXPECT_EQ(m_monitor, s.shown) << "step " << step;
    ++step;
  }
  // Clears the message table pointer, since the local table is destroyed when the test ends.
  SetQelMessageTable(nullptr);
}

// Only m_inputs[0] and m_outputs[0] decide "connected", and an object with no outputs never is.
TEST_F(MidiSetupTest, ConnectedMeansFirstInputAndFirstOutput) {
  CQelMidiObject& o = Object();
  EXPECT_FALSE(m_setup.IsConnected(o));
  m_setup.ConnectInput(o.m_inputs[1], "A");
  m_setup.ConnectOutput(o.m_outputs[0], "C");
  EXPECT_FALSE(m_setup.IsConnected(o)) << "another input port does not count";
  m_setup.ConnectInput(o.m_inputs[0], "A");
  EXPECT_TRUE(m_setup.IsConnected(o));
  CQelMidiObject noOutputs;
  noOutputs.m_inputs.resize(1);
  m_setup.ConnectInput(noOutputs.m_inputs[0], "A");
  EXPECT_FALSE(m_setup.IsConnected(noOutputs));
  // Detaches by hand so the shared device keeps no handler pointing into the local noOutputs once
  // it is gone.
  Inputs().Find("A")->GetDevice().DetachHandler(&noOutputs.m_inputs[0]);
}

// Both instances share the one wrapper for "C". CloseAll on one instance calls the hook for that
// object only, yet frees the devices behind every instance's ports.
TEST_F(MidiSetupTest, ClosingReleasesTheDevicesOfEveryInstance) {
  m_factory.m_outputs = {"C"};
  CQelSystemObject* other = Open();
  ASSERT_NE(other, nullptr);
  std::vector<CQelMidiObject*> hooked;
  m_setup.SetCloseHook([&](CQelMidiObject& o) { hooked.push_back(&o); });
  m_setup.ApplyChoices(Object(), {"A", "(none)"}, {"C", "(none)"});
  m_setup.ApplyChoices(Ports(other), {"A", "(none)"}, {"C", "(none)"});
  EXPECT_EQ(Outputs().GetWrappers().size(), 1u);
  m_setup.CheckDevices(false);
  Ports(other).m_outputs[0].SendDataSet(0, {1});
  EXPECT_EQ(m_factory.m_sent["C"].size(), 1u);
  m_factory.m_sent.clear();
  m_setup.CloseAll(Object());
  EXPECT_EQ(hooked, (std::vector<CQelMidiObject*>{&Object()}));
  EXPECT_EQ(m_factory.m_liveDevices, 0);
  EXPECT_TRUE(Ports(other).m_outputs[0].GetDevices().empty());
  // The other instance sends into nothing rather than into a deleted device.
  Ports(other).m_outputs[0].SendDataSet(0, {1});
  EXPECT_TRUE(m_factory.m_sent.empty());
}

}  // namespace
