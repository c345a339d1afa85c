// The link end to end: the plug-in's side starts the relay program, talks to it through the
// devices and stops it when its last user leaves.
#include <gtest/gtest.h>

#include "midi/ipc/ipc_devices.h"
#include "midi/ipc/ipc_plugin.h"
#include "midi/ipc/tests/ipc_fixture.h"

namespace {

using IpcMidi::Bytes;

// Two AddUser calls with the same program share one running relay; the link stops only when the
// second RemoveUser balances the second AddUser, as the IsRunning checks between them show.
TEST(IpcRelayProgramTest, LoopbackRelayCarriesMessagesBothWaysAndEndsWithTheLastUser) {
  CIpcMidiPlugin link;
  ASSERT_TRUE(link.AddUser(VELTRA_LOOPBACK_RELAY));
  ASSERT_TRUE(link.AddUser(VELTRA_LOOPBACK_RELAY));
  EXPECT_TRUE(IpcMidi::IsValidBaseName(link.GetBaseName()));
  {
    CIpcMidiDeviceFactory devices(link);
    EXPECT_EQ(devices.GetOutputNames(), std::vector<std::string>{"Loop Out"});
    auto out = devices.NewOutDevice("Loop Out");
    auto in = devices.NewInDevice("Loop In");
    CRecorder recorder;
    in->AttachHandler(&recorder);
    ASSERT_TRUE(out->Reopen());
    ASSERT_TRUE(in->Reopen());

    // The note-on goes out first but only this sysex is expected back, since the relay's input
    // filter refuses note-ons, so the recorder should hold exactly one message.
    const Bytes sysex = {0xF0, 0x41, 0x10, 0x00, 0x11, 0x12, 0x7F, 0xF7};
    EXPECT_TRUE(out->HandleBytes({0x90, 0x3C, 0x64}));
    EXPECT_TRUE(out->HandleBytes(sysex));
    EXPECT_TRUE(Within(5000, [&] {
      in->Poll();
      return !recorder.m_messages.empty();
    }));
    EXPECT_EQ(recorder.m_messages, std::vector<Bytes>{sysex});
  }
  EXPECT_TRUE(link.RemoveUser());
  EXPECT_TRUE(link.IsRunning());
  EXPECT_TRUE(link.RemoveUser());
  EXPECT_FALSE(link.IsRunning());
}

// Start and Stop are used directly here, without the user counting of AddUser and RemoveUser.
TEST(IpcRelayProgramTest, PortRelayStartsAnswersAndStops) {
  CIpcMidiPlugin link;
  ASSERT_TRUE(link.Start(VELTRA_PORT_RELAY));
  EXPECT_EQ(link.Request({IpcMidi::kIsInputOpen}), Bytes{0});
  EXPECT_TRUE(link.Stop());
}

// A program that cannot be started makes AddUser fail and leaves no base name behind.
TEST(IpcRelayProgramTest, MissingProgramFailsAndLeavesTheLinkStopped) {
  CIpcMidiPlugin link;
  EXPECT_FALSE(link.AddUser(VELTRA_LOOPBACK_RELAY ".missing"));
  EXPECT_FALSE(link.IsRunning());
  EXPECT_TRUE(link.GetBaseName().empty());
}

}  // namespace
