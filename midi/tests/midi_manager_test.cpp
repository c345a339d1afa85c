/*
 * Checks that CQelMidiManager gives each opened instance its own ports from the script's midiIn
 * and midiOut definitions. Ports connected to the same device name share one filtered device. A
 * definition that fails is reported, all definitions are dropped, and instances already made keep
 * their ports. Clearing the definitions releases every port object and device.
 */
#include "midi/midi_manager.h"

#include <gtest/gtest.h>

#include "midi/midi_setup.h"
#include "midi/tests/midi_link_fixture.h"
#include "qel/model/struct.h"

namespace {

using ML::Bytes;

class MidiManagerTest : public MidiLinkTest {};

// Each instance gets a separate port object with the same layout: input 0 passes on to output 1,
// and root fm sends through output 0.
TEST_F(MidiManagerTest, EveryInstanceGetsItsPortsFromTheScript) {
  ASSERT_TRUE(ReadScriptText(MidiLinkScript())) << m_monitor;
  CQelMidiManager& manager = CQelMidiManager::GetInstance();
  EXPECT_EQ(manager.GetInputDefinitions().size(), 2u);
  EXPECT_EQ(manager.GetOutputDefinitions().size(), 2u);
  CQelSystemObject* a = Open();
  CQelSystemObject* b = Open();
  ASSERT_TRUE(a && b) << m_monitor;
  for (CQelSystemObject* o : {a, b}) {
    CQelMidiObject& ports = Ports(o);
    ASSERT_EQ(ports.m_inputs.size(), 2u);
    ASSERT_EQ(ports.m_outputs.size(), 2u);
    EXPECT_EQ(ports.m_inputs[1].GetName(), "in2");
    EXPECT_EQ(ports.m_inputs[0].GetThruOutput(), &ports.m_outputs[1]);
    EXPECT_EQ(o->bufferObject->GetRootStructs()[0]->m_midiOutput, &ports.m_outputs[0]);
  }
  EXPECT_NE(&Ports(a), &Ports(b));
  // The manager lists the port objects in the order the instances were opened.
  EXPECT_EQ(manager.GetMidiObjects(), (std::vector<CQelMidiObject*>{&Ports(a), &Ports(b)}));
}

// Two ports of two instances connect to "Keys", yet one wrapper serves both, and the device gets
// both ports as handlers.
TEST_F(MidiManagerTest, InstancesShareOneFilteredDevicePerName) {
  ASSERT_TRUE(ReadScriptText(MidiLinkScript())) << m_monitor;
  CQelSystemObject* a = Open();
  CQelSystemObject* b = Open();
  ASSERT_TRUE(a && b);
  CQelMidiSetup setup;
  setup.ConnectInput(Ports(a).m_inputs[0], "Keys");
  setup.ConnectInput(Ports(b).m_inputs[1], "Keys");
  ASSERT_EQ(Inputs().GetWrappers().size(), 1u);
  CQelMidiInDevice* wrapper = Inputs().Find("Keys");
  ASSERT_NE(wrapper, nullptr);
  // Find matches device names case-sensitively.
  EXPECT_EQ(Inputs().Find("keys"), nullptr);
  ML::AInDevice& device = wrapper->GetDevice();
  EXPECT_EQ(device.GetHandlers().size(), 2u);
  EXPECT_EQ(Inputs().FindByPort(Ports(b).m_inputs[1]), wrapper);
  // FindByPort finds the wrapper only for a port actually connected to it.
  EXPECT_EQ(Inputs().FindByPort(Ports(b).m_inputs[0]), nullptr);

  // Clock and active sensing never enter the ring.
  EXPECT_FALSE(device.StoreMessage({0xF8}));
  EXPECT_FALSE(device.StoreMessage({0xFE}));
  EXPECT_TRUE(device.StoreMessage({0x90, 0x3C, 0x40}));
  CByteSink sink;
  device.AttachHandler(&sink);
  Ports(a).m_inputs[0].Poll();  // a port drains the device it is connected to
  EXPECT_EQ(sink.m_received, (std::vector<Bytes>{{0x90, 0x3C, 0x40}}));
  device.DetachHandler(&sink);

  // A closed instance leaves the device's handlers; the other keeps receiving.
  CQelSystem::GetInstance().DestroyObject(a);
  m_objects.erase(m_objects.begin());
  EXPECT_EQ(device.GetHandlers(), (std::vector<ML::IMessageHandler*>{&Ports(b).m_inputs[1]}));
  device.StoreMessage({0x90, 0x3C, 0x40});
  device.Poll();
  EXPECT_EQ(Inputs().GetWrappers().size(), 1u) << "the devices outlive the instances";
}

TEST_F(MidiManagerTest, FailedPortCreationForgetsTheDefinitionsAndSparesOtherInstances) {
  ASSERT_TRUE(ReadScriptText(MidiLinkScript())) << m_monitor;
  CQelSystemObject* first = Open();
  ASSERT_NE(first, nullptr);
  CQelMidiSetup setup;
  setup.ConnectInput(Ports(first).m_inputs[0], "Keys");
  setup.ConnectOutput(Ports(first).m_outputs[0], "Synth");

  CQelElementDefinition bad;
  // midiOutRef and colour are not output tags, so Open fails, the monitor names both, and the
  // manager drops both definition lists.
  bad.children = {{"name", "late"}, {"midiOutRef", "out"}, {"colour", "red"}};
  CQelMidiManager::GetInstance().AddMidiOutDefinition(bad);
  m_monitor.clear();
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(m_monitor,
            "Midi late unknown tags. : midiOutRef, colour, \nUnable to create MIDI manager.\n");
  EXPECT_TRUE(CQelMidiManager::GetInstance().GetInputDefinitions().empty());
  EXPECT_TRUE(CQelMidiManager::GetInstance().GetOutputDefinitions().empty());

  // The first instance still has its ports and its connections.
  EXPECT_EQ(Ports(first).m_inputs.size(), 2u);
  EXPECT_EQ(Inputs().FindByPort(Ports(first).m_inputs[0]), Inputs().Find("Keys"));
  EXPECT_EQ(Ports(first).m_outputs[0].GetDevices().size(), 1u);
  EXPECT_EQ(CQelMidiManager::GetInstance().GetMidiObjects().size(), 1u);

  // Without definitions the next instance has no ports and is made.
  CQelSystemObject* next = Open();
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(Ports(next).m_inputs.empty());
  EXPECT_TRUE(Ports(next).m_outputs.empty());
}

TEST_F(MidiManagerTest, CreationFailuresAreReported) {
  const struct {
    std::string ports, monitor;
  } cases[] = {
      {"<midiIn><name>i</name><rootStructRef>nope</rootStructRef></midiIn>",
       "Unable to convert root struct name nope to struct.\nUnable to create MIDI input i.\n"},
      {"<midiOut><name>o</name><addressSize>9</addressSize></midiOut>",
       "MIDI o addressSize must be 1 through 4.\n"
       "Unable to convert element definitions  to MIDI output.\n"},
      {"<midiIn><name>i</name><midiOutRef>o</midiOutRef></midiIn>"
       "<midiOut><name>o</name><rootStructRef>nope</rootStructRef></midiOut>",
       "Unable to convert root struct name nope to struct.\nUnable to create MIDI output o.\n"},
  };
  for (const auto& c : cases) {
    // Each case clears the definitions first, so only its own port definitions are read.
    CQelSystem::GetInstance().ClearDefinitions();
    ASSERT_TRUE(ReadScriptText(MidiLinkScript(c.ports))) << m_monitor;
    m_monitor.clear();
    EXPECT_EQ(Open(), nullptr);
    EXPECT_EQ(m_monitor, c.monitor + "Unable to create MIDI manager.\n");
  }
}

TEST_F(MidiManagerTest, AScriptWithoutPortsGivesEmptyMidiObjects) {
  ASSERT_TRUE(ReadScriptText(kMidiScript));
  CQelSystemObject* o = Open();
  ASSERT_NE(o, nullptr);
  ASSERT_NE(QelGetMidiObject(o), nullptr);
  EXPECT_TRUE(Ports(o).m_inputs.empty());
  EXPECT_TRUE(Ports(o).m_outputs.empty());
}

TEST_F(MidiManagerTest, ClearingTheDefinitionsReleasesEveryObjectAndDevice) {
  ASSERT_TRUE(ReadScriptText(MidiLinkScript()));
  CQelSystemObject* o = Open();
  ASSERT_NE(o, nullptr);
  CQelMidiSetup setup;
  setup.ConnectInput(Ports(o).m_inputs[0], "Keys");
  setup.ConnectOutput(Ports(o).m_outputs[0], "Synth");
  // The one input and one output connection above make two live devices before ClearDefinitions
  // and none after.
  EXPECT_EQ(m_factory.m_liveDevices, 2);
  CQelSystem::GetInstance().ClearDefinitions();
  EXPECT_EQ(o->midiObject, nullptr);
  EXPECT_EQ(m_factory.m_liveDevices, 0);
  EXPECT_TRUE(Inputs().GetWrappers().empty());
  EXPECT_TRUE(Outputs().GetWrappers().empty());
  EXPECT_TRUE(CQelMidiManager::GetInstance().GetMidiObjects().empty());
}

}  // namespace
