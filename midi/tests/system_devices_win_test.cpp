// The system's MIDI devices under wine, which may offer no device at all.
#include "midi/system_devices_win.h"

#include <gtest/gtest.h>

#include "midi/device_factory.h"
#include "midi/tests/hex_text.h"

namespace {

using ML::Bytes;

const char kUnknown[] = "No Such MIDI Device 7";

class CRecorder : public ML::IMessageHandler {
 public:
  bool HandleBytes(const Bytes& bytes) override {
    m_received.push_back(bytes);
    return bytes.empty() || bytes[0] < 0xF8;
  }
  std::vector<Bytes> m_received;
};

TEST(SystemMidiTest, TheFactoryListsTheSystemsDevices) {
  ML::IDeviceFactory& factory = ML::GetDeviceFactory();
  EXPECT_TRUE(factory.Initialize());
  const std::vector<std::string> inputs = factory.GetInputNames();
  const std::vector<std::string> outputs = factory.GetOutputNames();
  EXPECT_LE(inputs.size(), midiInGetNumDevs());
  EXPECT_LE(outputs.size(), midiOutGetNumDevs());
  for (const std::string& name : inputs) EXPECT_LE(name.size(), 31u);
  for (const std::string& name : outputs) EXPECT_LE(name.size(), 31u);
  EXPECT_EQ(inputs, ML::CMmIn::GetDeviceNames());
  EXPECT_NE(dynamic_cast<ML::CInDeviceX*>(factory.NewInDevice(kUnknown).get()), nullptr);
  EXPECT_NE(dynamic_cast<ML::COutDeviceX*>(factory.NewOutDevice(kUnknown).get()), nullptr);
  EXPECT_TRUE(factory.Terminate());
}

TEST(SystemMidiTest, AnUnknownNameFailsToOpenAndLeavesNothingRunning) {
  std::unique_ptr<ML::AInDevice> in = ML::GetDeviceFactory().NewInDevice(kUnknown);
  EXPECT_FALSE(in->Open());
  EXPECT_FALSE(GT::CTimer::GetInstance().IsRunning(in.get())) << "the poll timer is stopped again";
  EXPECT_FALSE(in->IsOpen());
  EXPECT_FALSE(in->Reopen());
  EXPECT_TRUE(in->Close());
  EXPECT_EQ(in->GetName(), kUnknown);

  std::unique_ptr<ML::AOutDevice> out = ML::GetDeviceFactory().NewOutDevice(kUnknown);
  EXPECT_FALSE(out->Open());
  EXPECT_FALSE(out->IsOpen());
  EXPECT_FALSE(out->Reopen());
  EXPECT_TRUE(out->Close());
}

TEST(SystemMidiTest, OutputIsRefusedWhileClosed) {
  ML::COutDeviceX out(kUnknown);
  out.SetLongMessageInterval(10010);
  EXPECT_FALSE(out.HandleBytes({0x90, 0x3C, 0x40}));
  EXPECT_FALSE(out.HandleBytes({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
  // The handle wrapper itself has nothing to do without a handle.
  ML::CMmOut handle;
  EXPECT_TRUE(handle.ShortMsg(0x403C90));
  EXPECT_FALSE(handle.IsValid());
  ML::CMmIn input;
  ML::CMmMidiHdr header;
  EXPECT_FALSE(input.Start());
  EXPECT_FALSE(input.AddBuffer(header));
  EXPECT_TRUE(input.Close());
}

TEST(SystemMidiTest, TheDriverCallbackQueuesShortMessagesAsThreeBytes) {
  ML::CInDeviceX in(kUnknown);
  CRecorder filter, handler;
  in.SetFilter(&filter);
  in.AttachHandler(&handler);
  const DWORD_PTR self = reinterpret_cast<DWORD_PTR>(&in);
  ML::CInDeviceX::MidiInProc(nullptr, MIM_DATA, self, 0x00403C90, 0);
  ML::CInDeviceX::MidiInProc(nullptr, MIM_DATA, self, 0x000005C0, 0);
  ML::CInDeviceX::MidiInProc(nullptr, MIM_DATA, self, 0x000000F8, 0);  // refused by the filter
  ML::CInDeviceX::MidiInProc(nullptr, MIM_LONGDATA, self, 0, 0);  // no header outstanding
  ML::CInDeviceX::MidiInProc(nullptr, MIM_OPEN, self, 0, 0);
  in.Poll();
  ASSERT_EQ(handler.m_received.size(), 2u);
  EXPECT_EQ(Hex(handler.m_received[0]), "90 3C 40");
  EXPECT_EQ(Hex(handler.m_received[1]), "C0 05 00");
}

TEST(SystemMidiTest, AHeaderOwnsItsBuffer) {
  ML::CMmMidiHdr header;
  header.SetBytes({0xF0, 0x01, 0x02, 0xF7});
  EXPECT_EQ(header.dwBufferLength, 4u);
  EXPECT_EQ(header.dwFlags, 0u);
  EXPECT_EQ(static_cast<unsigned char>(header.lpData[3]), 0xF7);
  header.dwBytesRecorded = 2;
  Bytes out(512, 0);
  header.CopyRecorded(out);
  EXPECT_EQ(Hex(out), "F0 01");
  header.SetBufferSize(512);
  EXPECT_EQ(header.dwBufferLength, 512u);
  EXPECT_EQ(header.dwBytesRecorded, 0u);
  EXPECT_EQ(header.dwUser, reinterpret_cast<DWORD_PTR>(header.lpData));
}

}  // namespace
