#include "midi/functors.h"

#include <gtest/gtest.h>

#include "midi/tests/hex_text.h"
#include "midi/tests/midi_exchange_fixture.h"
#include "qel/model/struct.h"

namespace {

using ML::Bytes;

// Logs every call with its argument.
class CLogFunctor : public IQelFunctor {
 public:
  CLogFunctor(std::vector<std::string>& log, std::string result = "done")
      : m_log(log), m_result(std::move(result)) {}
  std::string Invoke(const std::string& argument, CQelSystemObject*) override {
    m_log.push_back(argument);
    if (onInvoke) onInvoke();
    return m_result;
  }
  std::function<void()> onInvoke;

 private:
  std::vector<std::string>& m_log;
  std::string m_result;
};

class FunctorQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager.clock = [this] { return now; };
    manager.Register("Log", &functor);
  }
  CQelFunctorManager manager;
  std::vector<std::string> log;
  CLogFunctor functor{log};
  uint32_t now = 0;
};

TEST_F(FunctorQueueTest, RegistrationAndCallsNowOrLater) {
  std::vector<std::string> otherLog;
  CLogFunctor other(otherLog);
  EXPECT_TRUE(manager.Register("About", &functor));
  EXPECT_FALSE(manager.Register("About", &other));
  EXPECT_EQ(manager.Invoke("About", "x", -1, nullptr), "done");
  EXPECT_TRUE(otherLog.empty()) << "the first registration stays";
  EXPECT_EQ(manager.Invoke("about", "x", -1, nullptr), "");
  EXPECT_EQ(manager.Invoke("Log", "later", 0, nullptr), "");
  EXPECT_EQ(log, (std::vector<std::string>{"x"}));
  manager.RunDueCalls();
  EXPECT_EQ(log, (std::vector<std::string>{"x", "later"}));
  EXPECT_EQ(manager.GetPendingCount(), 0u);

  // The built-ins replace whatever was registered.
  manager.RegisterBuiltIns();
  EXPECT_EQ(manager.Invoke("Log", "", -1, nullptr), "");
  EXPECT_EQ(manager.Invoke("SendDt1", "", -1, nullptr), "1");
  EXPECT_EQ(manager.Invoke("SendRq1", "", -1, nullptr), "1");
  EXPECT_EQ(manager.Invoke("RequestRq1Dt1", "", -1, nullptr), "1");
}

TEST_F(FunctorQueueTest, DueCallsRunInQueueOrderAcrossTheCounterWrap) {
  now = 0xFFFFFFF0u;
  manager.Invoke("Log", "late", 0x60, nullptr);  // due 0x50, after the wrap
  manager.Invoke("Log", "soon", 5, nullptr);  // due FFFFFFF5
  manager.Invoke("Log", "now", 0, nullptr);
  functor.onInvoke = [&] {
    if (log.back() == "now") manager.Invoke("Log", "queued meanwhile", 0, nullptr);
  };
  manager.RunDueCalls();
  EXPECT_EQ(log, (std::vector<std::string>{"now"}));
  now = 2;
  manager.RunDueCalls();
  EXPECT_EQ(log, (std::vector<std::string>{"now", "soon", "queued meanwhile"}));
  now = 0x4F;
  manager.RunDueCalls();
  EXPECT_EQ(log.size(), 3u);
  now = 0x50;
  manager.RunDueCalls();
  EXPECT_EQ(log.back(), "late");

  // Every due call runs in queueing order, whatever its due tick; one not due yet keeps its place
  // ahead of calls queued later.
  log.clear();
  functor.onInvoke = nullptr;
  now = 100;
  manager.Invoke("Log", "a", 10, nullptr);
  manager.Invoke("Log", "b", 2, nullptr);
  manager.Invoke("Log", "c", 50, nullptr);
  now = 111;
  manager.Invoke("Log", "d", 0, nullptr);
  manager.RunDueCalls();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "d"}));
  now = 150;
  manager.Invoke("Log", "e", 0, nullptr);
  manager.RunDueCalls();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "d", "c", "e"}));
}

TEST_F(FunctorQueueTest, DueTicksAroundTheSignBoundary) {
  const struct {
    uint32_t queuedAt;
    int32_t delay;
    uint32_t runAt;
    bool runs;
    // clang-format off
  } cases[] = {
      {0x7FFFFFF0u, 5, 0x80000001u, true},    // a signed comparison would wait about 25 days
      {0x7FFFFFF0u, 0x20, 0x7FFFFFF8u, false},  // nor may it run early
      {0x7FFFFFF0u, 0x20, 0x80000010u, true},
      {0xFFFFFFFFu, 1, 0u, true},
      {0xFFFFFFFFu, 2, 0u, false},
  };
  // clang-format on
  for (const auto& c : cases) {
    log.clear();
    now = c.queuedAt;
    manager.Invoke("Log", "x", c.delay, nullptr);
    now = c.runAt;
    manager.RunDueCalls();
    EXPECT_EQ(log.size(), c.runs ? 1u : 0u)
        << std::hex << c.queuedAt << "+" << c.delay << " at " << c.runAt;
    manager.CancelCalls(nullptr);
  }
}

TEST_F(FunctorQueueTest, AClosedInstanceLosesItsQueuedCalls) {
  CQelSystemObject a, b;
  manager.Invoke("Log", "a1", 0, &a);
  manager.Invoke("Log", "b1", 0, &b);
  manager.Invoke("Log", "a2", 0, &a);
  manager.CancelCalls(&a);
  // A call that closes an instance during the step keeps that instance's later calls from running.
  manager.Invoke("Log", "b2", 0, &b);
  functor.onInvoke = [&] {
    if (log.back() == "b1") manager.CancelCalls(&b);
  };
  manager.RunDueCalls();
  EXPECT_EQ(log, (std::vector<std::string>{"b1"}));
  EXPECT_EQ(manager.GetPendingCount(), 0u);
}

// Logs what the buffer functor is handed.
class CBufferLog : public AQelBufferFunctor {
 public:
  bool OnStruct(CQelStruct& s, CQelSystemObject*) override {
    log.push_back("struct " + s.GetAbsoluteName());
    return s.GetName() != "b";  // b falls through to the value search
  }
  bool OnValue(CQelValue& value, CQelSystemObject*) override {
    log.push_back("value " + value.GetAbsoluteName());
    return false;
  }
  std::vector<std::string> log;
};

class BufferFunctorTest : public MidiExchangeTest {
 protected:
  std::vector<Bytes>& Sent() { return factory.sent["Synth"]; }
};

TEST_F(BufferFunctorTest, TheArgumentNamesStructsThenValues) {
  CBufferLog functor;
  EXPECT_EQ(functor.Invoke(" fm.a , ,fm.a.w,nothing,fm.b", instance), "1");
  EXPECT_EQ(functor.log, (std::vector<std::string>{"struct fm.a", "value fm.a.w", "struct fm.b"}));
  EXPECT_EQ(functor.Invoke("fm.a", nullptr), "1");
}

TEST_F(BufferFunctorTest, BuiltInsSendAndRequestTheNamedParts) {
  CQelFunctorManager& functors = CQelFunctorManager::GetInstance();
  functors.RegisterBuiltIns();
  silent = true;
  EXPECT_EQ(functors.Invoke("SendDt1", "fm", -1, instance), "1");
  ASSERT_EQ(Sent().size(), 2u) << "one data set per leaf";
  EXPECT_EQ(functors.Invoke("SendDt1", "fm.a.w", -1, instance), "1");
  ASSERT_EQ(Sent().size(), 3u);
  EXPECT_EQ(Hex(Sent().back()), "F0 41 10 00 6A 12 01 00 00 02 00 02 7B F7");

  EXPECT_EQ(functors.Invoke("SendRq1", "fm.b", -1, instance), "1");
  EXPECT_EQ(Hex(Sent().back()), "F0 41 10 00 6A 11 01 00 01 00 00 00 00 04 7A F7");
  EXPECT_EQ(requester.GetState(), CQelMidiRequester::StateIdle) << "no wait";

  // The request goes through the requester of the first input port bound to the root struct.
  silent = false;
  sentCount = 0;
  EXPECT_EQ(functors.Invoke("RequestRq1Dt1", "fm.b", -1, instance), "1");
  EXPECT_EQ(sentCount, 1);
  EXPECT_EQ(Value(instance, "fm.b.v0")->GetNumber(), 0x20);
  // The incoming MIDI state is bound to no port as a root struct: nothing is requested.
  sentCount = 0;
  EXPECT_EQ(functors.Invoke("RequestRq1Dt1", "ms", -1, instance), "1");
  requester.Detach();
  EXPECT_EQ(functors.Invoke("RequestRq1Dt1", "fm.b", -1, instance), "1");
  EXPECT_EQ(sentCount, 0);
  EXPECT_EQ(monitor, "");
}

}  // namespace
