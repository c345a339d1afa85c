// The product script's "midiIn" and "midiOut" definitions and its "ms" struct, built into one
// instance with the MIDI link's own struct and ports.
#include <gtest/gtest.h>

#include <memory>

#include "midi/midi_port.h"
#include "midi/midi_struct.h"
#include "qel/model/buffer_object.h"
#include "qel/model/tests/model_fixture.h"

namespace {

class CSink : public ML::IMessageHandler {
 public:
  bool HandleBytes(const ML::Bytes& bytes) override {
    m_received.push_back(bytes);
    return true;
  }
  std::vector<ML::Bytes> m_received;
};

TEST(ProductPortsTest, BindToTheProductTreeAndCarryADataSet) {
  GT::CTextOutString monitor;
  CTestResources resources;
  CQelSystem& system = CQelSystem::GetInstance();
  SetMonitorTextOut(&monitor);
  system.SetResourceManager(&resources);
  system.ClearDefinitions();
  CQelMidiStruct::InstallFactory();
  ASSERT_TRUE(system.ReadScriptFile(VELTRA_DATA_DIR "/Script/Script.xml")) << monitor;
  CQelSystemObject* instance = system.CreateObject();
  ASSERT_NE(instance, nullptr) << monitor;

  CQelDefinitionKeeper& keeper = system.GetDefinitionKeeper();
  auto ports = std::make_unique<CQelMidiObject>();
  instance->midiObject = ports.get();
  ports->m_inputs.resize(keeper.midiIns.size());
  ports->m_outputs.resize(keeper.midiOuts.size());
  ASSERT_EQ(ports->m_inputs.size(), 1u);
  ASSERT_EQ(ports->m_outputs.size(), 1u);
  QelTagTextList inTags = keeper.midiIns[0].children;
  QelTagTextList outTags = keeper.midiOuts[0].children;
  EXPECT_TRUE(ports->m_inputs[0].ReadAttributes(inTags));
  EXPECT_TRUE(ports->m_outputs[0].ReadAttributes(outTags));
  EXPECT_TRUE(inTags.empty());
  EXPECT_TRUE(outTags.empty());
  EXPECT_TRUE(ports->m_inputs[0].Associate(instance)) << monitor;
  EXPECT_TRUE(ports->m_outputs[0].Associate(instance)) << monitor;
  EXPECT_EQ(monitor, "");

  CQelRootStruct* fm = nullptr;
  ASSERT_TRUE(instance->bufferObject->FindRootStruct("fm", fm));
  CQelMidiIn& in = ports->m_inputs[0];
  CQelMidiOut& out = ports->m_outputs[0];
  EXPECT_EQ(fm->m_midiOutput, &out);
  ASSERT_NE(in.GetMidiStruct(), nullptr);
  EXPECT_EQ(in.GetMidiStruct()->GetName(), "ms");
  EXPECT_EQ(in.GetMidiStruct()->m_midiOutput, &out);

  // Every leaf of "fm" goes out as one well-formed data set that writes back into the tree.
  CSink sink;
  out.ConnectDevice(&sink);
  fm->SendToMidi();
  ASSERT_FALSE(sink.m_received.empty());
  for (const ML::Bytes& bytes : sink.m_received) {
    ML::COrvaneMessage message;
    ASSERT_TRUE(message.Parse(bytes, 4));
    EXPECT_EQ(message.GetChecksum(), message.ComputeChecksum());
    EXPECT_EQ(message.GetModelId(), (ML::Bytes{0x00, 0x6A}));
    EXPECT_TRUE(QelReceiveData(*fm, message));
  }
  // The input port takes the data sets of the port's own ids.
  EXPECT_TRUE(in.HandleBytes(sink.m_received[0]));

  // Notes arrive in the incoming state.
  EXPECT_TRUE(in.HandleBytes({0x91, 64, 99}));
  CQelValue* note = nullptr;
  ASSERT_TRUE(instance->bufferObject->FindValue("ms.ch[1].note", note));
  EXPECT_EQ(static_cast<const int32_t*>(note->GetCustomData())[64], 99);

  instance->midiObject = nullptr;
  ports.reset();
  system.DestroyObject(instance);
  system.ClearDefinitions();
  CQelBufferManager::GetInstance().m_midiStructFactory = nullptr;
  system.SetResourceManager(nullptr);
  SetMonitorTextOut(nullptr);
}

}  // namespace
