// "ManagePatchA" through the application's own services, with the product's instance connected
// to a simulated unit on the fake devices: the identity check on the wire, then the sound being
// edited out to the unit and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/functors.h"
#include "transfer/tests/exolink_fixture.h"
#include "app/controls/application_functors.h"

namespace {

const ML::Bytes kIdentityRequest = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};

// A universal identity reply whose model id reads {00h, model}.
ML::Bytes IdentityReply(uint8_t model) {
  return {0xF0, 0x7E, 0x10, 0x06, 0x02, 0x41, model, 0x01, 0, 0, 0, 0, 0, 0, 0xF7};
}

}  // namespace

class ManagePatchATransferTest : public ExolinkTest {
 protected:
  void SetUp() override {
    ExolinkTest::SetUp();
    if (HasFatalFailure()) return;
    // The unit answers the identity request with its model; everything else as before.
    auto unit = m_factory.m_onSend;
    m_factory.m_onSend = [this, unit](const std::string& device, const ML::Bytes& bytes) {
      if (device == "Unit" && bytes == kIdentityRequest) {
        ++m_identityRequests;
        if (CFakeInDevice* in = m_factory.FindInput("Unit"))
          in->StoreMessage(IdentityReply(m_unitModel));
      }
      unit(device, bytes);
    };
    // The connection the user made, as an open editor has it.
    m_setup.Load(Ports());
    RegisterApplicationFunctors(m_functors);
  }
  CQelValue* PatchValue() { return Value("fm.PATCH.LFO.LFO RATE"); }
  CQelValue* Value(const std::string& name) {
    CQelValue* v = nullptr;
    m_instance->bufferObject->FindValue(name, v);
    return v;
  }
  std::string Invoke(const std::string& argument) {
    return m_functors.Invoke("ManagePatchA", argument, -1, m_instance);
  }

  CQelFunctorManager m_functors;
  uint8_t m_unitModel = 0x6A;
  int m_identityRequests = 0;
};

TEST_F(ManagePatchATransferTest, TheEditedSoundGoesOutAndComesBackFromAUnitOfTheSameModel) {
  CQelValue* rate = PatchValue();
  ASSERT_NE(rate, nullptr);
  const int32_t sent = rate->GetNumber() == 5 ? 6 : 5;
  rate->SetNumber(sent);

  EXPECT_EQ(Invoke("sendTemp"), "");
  EXPECT_EQ(m_identityRequests, 1);
  EXPECT_TRUE(m_ui.m_shown.empty());
  // After the identity request, one data set per leaf of the edited patch, nothing else.
  ASSERT_GE(m_sent.size(), 2u);
  EXPECT_EQ(m_sent.front(), kIdentityRequest);
  EXPECT_FALSE(m_unit.m_memory.empty());

  rate->SetNumber(sent == 5 ? 9 : 8);
  m_sent.clear();
  EXPECT_EQ(Invoke("getTemp"), "");
  EXPECT_EQ(m_identityRequests, 2);
  EXPECT_TRUE(m_ui.m_shown.empty());
  EXPECT_EQ(rate->GetNumber(), sent);
  // The requester let go of the input port again.
  EXPECT_EQ(Ports().m_inputs.front().GetRequester(), nullptr);
}

TEST_F(ManagePatchATransferTest, AUnitOfAnotherModelGetsNothing) {
  m_unitModel = 0x6B;
  EXPECT_EQ(Invoke("sendTemp"), "");
  EXPECT_EQ(m_identityRequests, 1);
  EXPECT_EQ(m_sent, std::vector<ML::Bytes>{kIdentityRequest});
  EXPECT_EQ(m_ui.m_shown, std::vector<std::string>{"#4"});
  EXPECT_EQ(Ports().m_inputs.front().GetRequester(), nullptr);
}

TEST_F(ManagePatchATransferTest, WithoutAConnectionNothingIsSent) {
  m_setup.CloseAll(Ports());
  EXPECT_EQ(Invoke("sendTemp"), "");
  EXPECT_EQ(m_identityRequests, 0);
  EXPECT_TRUE(m_sent.empty());
  EXPECT_EQ(m_ui.m_shown, std::vector<std::string>{"#4"});
}
