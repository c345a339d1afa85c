// The link's input and output devices and their factory, against a relay on a test thread.
#include <gtest/gtest.h>

#include "midi/ipc/ipc_devices.h"
#include "midi/ipc/tests/ipc_fixture.h"

namespace {

using IpcMidi::Bytes;

const Bytes kSysex = {0xF0, 0x41, 0x10, 0x00, 0x11, 0xF7};

class RefuseAll : public ML::IMessageHandler {
 public:
  bool HandleBytes(const ML::Bytes&) override { return false; }
};

TEST_F(IpcLinkTest, FactoryListsTheRelaysDevicesAndMakesLinkDevices) {
  m_factory.SetNames({"In 1", "In 2"}, {"Out 1"});
  StartRelay();
  CIpcMidiDeviceFactory devices(m_plugin);
  EXPECT_EQ(devices.GetInputNames(), (std::vector<std::string>{"In 1", "In 2"}));
  EXPECT_EQ(devices.GetOutputNames(), std::vector<std::string>{"Out 1"});
  auto in = devices.NewInDevice("In 2");
  auto out = devices.NewOutDevice("Out 1");
  EXPECT_NE(dynamic_cast<CIpcMidiInDevice*>(in.get()), nullptr);
  EXPECT_NE(dynamic_cast<CIpcMidiOutDevice*>(out.get()), nullptr);
  EXPECT_EQ(in->GetName(), "In 2");
  EXPECT_EQ(m_factory.InputName(), "In 2");
  EXPECT_EQ(m_factory.OutputName(), "Out 1");
}

TEST_F(IpcLinkTest, OutputDeviceSendsOnlyWhenTheRelaysDeviceIsOpen) {
  StartRelay();
  CIpcMidiOutDevice out("Loop Out", m_plugin);
  EXPECT_FALSE(out.IsOpen());
  EXPECT_FALSE(out.HandleBytes(kSysex));
  EXPECT_TRUE(m_factory.Sent().empty());

  EXPECT_TRUE(out.Reopen());
  EXPECT_TRUE(out.Reopen());
  EXPECT_TRUE(out.HandleBytes(kSysex));
  EXPECT_EQ(m_factory.Sent(), std::vector<Bytes>{kSysex});

  RefuseAll refuse;
  out.SetFilter(&refuse);
  EXPECT_FALSE(out.HandleBytes(kSysex));
  EXPECT_EQ(m_factory.Sent().size(), 1u);
}

TEST_F(IpcLinkTest, DestroyedOutputDeviceClosesTheRelaysDeviceOnlyWhenOpen) {
  StartRelay();
  { CIpcMidiOutDevice never("Loop Out", m_plugin); }
  EXPECT_EQ(m_factory.m_outputsDeleted.load(), 0);
  EXPECT_EQ(m_factory.OutputName(), "Loop Out");
  {
    CIpcMidiOutDevice out("Loop Out", m_plugin);
    EXPECT_EQ(m_factory.m_outputsDeleted.load(), 1);  // replaced the one left behind
    ASSERT_TRUE(out.Reopen());
  }
  EXPECT_EQ(m_factory.m_outputsDeleted.load(), 2);
  EXPECT_TRUE(m_factory.OutputName().empty());
}

TEST_F(IpcLinkTest, InputDeviceReceivesWhatTheRelayReceives) {
  StartRelay();
  CIpcMidiInDevice in("Loop In", m_plugin);
  CRecorder recorder;
  in.AttachHandler(&recorder);
  EXPECT_TRUE(m_plugin.IsCurrentInput(&in));
  EXPECT_FALSE(in.IsOpen());
  ASSERT_TRUE(in.Reopen());
  EXPECT_TRUE(in.IsOpen());
  ASSERT_TRUE(m_factory.Receive(kSysex));
  EXPECT_TRUE(Within(3000, [&] {
    in.Poll();
    return !recorder.m_messages.empty();
  }));
  EXPECT_EQ(recorder.m_messages, std::vector<Bytes>{kSysex});
}

TEST_F(IpcLinkTest, SecondInputDeviceNeitherAsksNorReceivesNorClosesTheFirst) {
  StartRelay();
  auto first = std::make_unique<CIpcMidiInDevice>("Loop In", m_plugin);
  ASSERT_TRUE(first->Reopen());
  {
    CIpcMidiInDevice second("Other", m_plugin);
    EXPECT_FALSE(m_plugin.IsCurrentInput(&second));
    EXPECT_EQ(m_factory.m_inputsMade.load(), 1);
  }
  // The second one's end left the relay's device alone.
  EXPECT_EQ(m_factory.m_inputsDeleted.load(), 0);
  EXPECT_TRUE(first->IsOpen());

  first.reset();
  EXPECT_EQ(m_factory.m_inputsDeleted.load(), 1);
  EXPECT_FALSE(m_plugin.IsInputOpen());
  // No device is current any more: the next one becomes current and asks for its device.
  CIpcMidiInDevice next("Loop In", m_plugin);
  EXPECT_TRUE(m_plugin.IsCurrentInput(&next));
  EXPECT_EQ(m_factory.m_inputsMade.load(), 2);
}

TEST_F(IpcLinkTest, InputDeviceWhoseRelayDeviceIsClosedStopsBeingCurrent) {
  StartRelay();
  auto in = std::make_unique<CIpcMidiInDevice>("Loop In", m_plugin);
  const ML::AInDevice* address = in.get();
  in.reset();
  EXPECT_FALSE(m_plugin.IsCurrentInput(address));
  // The closed device stays with the relay until the next one replaces it.
  EXPECT_EQ(m_factory.m_inputsDeleted.load(), 0);
  CIpcMidiInDevice next("Loop In", m_plugin);
  EXPECT_EQ(m_factory.m_inputsDeleted.load(), 1);
}

// The relay held back past the plug-in's reply wait does not carry out what was asked: the
// plug-in's side must say so and change nothing, and once the relay goes on, requests work.
TEST_F(IpcLinkTest, DevicesMadeOrClosedWhileTheRelayIsHeldBackFailAndChangeNothing) {
  m_broker.SetRoundHook([gate = &m_gate] { gate->Pass(); });
  StartRelay();
  CIpcMidiOutDevice first("Loop Out", m_plugin);
  ASSERT_TRUE(first.Reopen());
  HoldRelay();
  {
    CIpcMidiInDevice in("Loop In", m_plugin);
    CIpcMidiOutDevice out("Loop Out", m_plugin);
    ReleaseRelay();
    EXPECT_FALSE(m_plugin.IsCurrentInput(&in));
    EXPECT_FALSE(in.Reopen());
    EXPECT_FALSE(in.IsOpen());
    EXPECT_FALSE(out.Reopen());
    EXPECT_FALSE(out.HandleBytes(kSysex));
    // The relay, going on, made neither device.
    EXPECT_TRUE(first.IsOpen());
    EXPECT_EQ(m_factory.m_inputsMade.load(), 0);
    EXPECT_EQ(m_factory.m_outputsDeleted.load(), 0);
  }
  // Their ends left the relay's output to the device that made it.
  EXPECT_EQ(m_factory.m_outputsDeleted.load(), 0);
  EXPECT_TRUE(first.HandleBytes(kSysex));
  EXPECT_EQ(m_factory.Sent(), std::vector<Bytes>{kSysex});

  CIpcMidiInDevice in("Loop In", m_plugin);
  EXPECT_TRUE(m_plugin.IsCurrentInput(&in));
  ASSERT_TRUE(in.Reopen());

  HoldRelay();
  EXPECT_FALSE(m_plugin.CloseInput());
  EXPECT_FALSE(m_plugin.CloseOutput());
  ReleaseRelay();
  EXPECT_TRUE(m_plugin.IsCurrentInput(&in));
  EXPECT_TRUE(in.IsOpen());
  EXPECT_TRUE(first.IsOpen());
  EXPECT_EQ(m_factory.m_inputsDeleted.load(), 0);
  EXPECT_EQ(m_factory.m_outputsDeleted.load(), 0);
}

TEST(IpcDeviceWithoutLinkTest, OperationsAnswerFalseAtOnce) {
  CIpcMidiPlugin idle;
  CIpcMidiOutDevice out("x", idle);
  EXPECT_FALSE(out.IsOpen());
  EXPECT_FALSE(out.Reopen());
  EXPECT_FALSE(out.HandleBytes(kSysex));
  CIpcMidiDeviceFactory devices(idle);
  EXPECT_TRUE(devices.GetInputNames().empty());
  EXPECT_FALSE(idle.Stop());
}

}  // namespace
