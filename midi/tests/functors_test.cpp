/*
 * Checks the functor manager, where functors are registered by exact name. Invoke either runs a
 * call at once (delay -1) or queues it with a delay in ticks of an injected clock. RunDueCalls
 * then runs the queued calls that are due, across the wrap of the 32-bit tick counter, and
 * CancelCalls drops the calls queued for one instance. The tests for AQelBufferFunctor and the
 * built-ins run on the MIDI exchange fixture. There the named structs and values go out as data
 * sets or requests and are checked byte for byte.
 */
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
  // Returns m_result for every call. m_onInvoke lets a test act from inside a running call, for
  // example to queue or cancel more calls.
  CLogFunctor(std::vector<std::string>& log, std::string result = "done")
      : m_log(log), m_result(std::move(result)) {}
  std::string Invoke(const std::string& argument, CQelSystemObject*) override {
    m_log.push_back(argument);
    if (m_onInvoke) m_onInvoke();
    return m_result;
  }
  std::function<void()> m_onInvoke;

 private:
  std::vector<std::string>& m_log;
  std::string m_result;
};

class FunctorQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock reads m_now, so each test sets the current tick directly.
    m_manager.m_clock = [this] { return m_now; };
    m_manager.Register("Log", &m_functor);
  }
  CQelFunctorManager m_manager;
  std::vector<std::string> m_log;
  CLogFunctor m_functor{m_log};
  uint32_t m_now = 0;
};

TEST_F(FunctorQueueTest, RegistrationAndCallsNowOrLater) {
  std::vector<std::string> otherLog;
  CLogFunctor other(otherLog);
  EXPECT_TRUE(m_manager.Register("About", &m_functor));
  // A second registration under the same name is refused, and the first functor stays.
  EXPECT_FALSE(m_manager.Register("About", &other));
  EXPECT_EQ(m_manager.Invoke("About", "x", -1, nullptr), "done");
  EXPECT_TRUE(otherLog.empty()) << "the first registration stays";
  // Names are case-sensitive: "about" finds nothing, so Invoke returns an empty string.
  EXPECT_EQ(m_manager.Invoke("about", "x", -1, nullptr), "");
  // Delay 0 queues the call instead of running it. Invoke returns an empty string and the log is
  // unchanged until RunDueCalls.
  EXPECT_EQ(m_manager.Invoke("Log", "later", 0, nullptr), "");
  EXPECT_EQ(m_log, (std::vector<std::string>{"x"}));
  m_manager.RunDueCalls();
  EXPECT_EQ(m_log, (std::vector<std::string>{"x", "later"}));
  EXPECT_EQ(m_manager.GetPendingCount(), 0u);

  // The built-ins replace whatever was registered.
  m_manager.RegisterBuiltIns();
  // After RegisterBuiltIns, "Log" no longer reaches the test functor.
  EXPECT_EQ(m_manager.Invoke("Log", "", -1, nullptr), "");
  EXPECT_EQ(m_manager.Invoke("SendDt1", "", -1, nullptr), "1");
  EXPECT_EQ(m_manager.Invoke("SendRq1", "", -1, nullptr), "1");
  EXPECT_EQ(m_manager.Invoke("RequestRq1Dt1", "", -1, nullptr), "1");
}

TEST_F(FunctorQueueTest, DueCallsRunInQueueOrderAcrossTheCounterWrap) {
  m_now = 0xFFFFFFF0u;
  m_manager.Invoke("Log", "late", 0x60, nullptr);  // due 0x50, after the wrap
  m_manager.Invoke("Log", "soon", 5, nullptr);  // due FFFFFFF5
  m_manager.Invoke("Log", "now", 0, nullptr);
  // A call queued while RunDueCalls is running is not run in that same pass. Only "now" is logged,
  // although "queued meanwhile" is due at once.
  m_functor.m_onInvoke = [&] {
    if (m_log.back() == "now") m_manager.Invoke("Log", "queued meanwhile", 0, nullptr);
  };
  m_manager.RunDueCalls();
  EXPECT_EQ(m_log, (std::vector<std::string>{"now"}));
  m_now = 2;
  m_manager.RunDueCalls();
  // At tick 2, "soon" (due 0xFFFFFFF5) and "queued meanwhile" (due 0xFFFFFFF0) are both past,
  // across the wrap.
  EXPECT_EQ(m_log, (std::vector<std::string>{"now", "soon", "queued meanwhile"}));
  // At 0x4F, "late" is one tick short of its due tick 0x50.
  m_now = 0x4F;
  m_manager.RunDueCalls();
  EXPECT_EQ(m_log.size(), 3u);
  m_now = 0x50;
  m_manager.RunDueCalls();
  EXPECT_EQ(m_log.back(), "late");

  // Every due call runs in queueing order, whatever its due tick; one not due yet keeps its place
  // ahead of calls queued later.
  m_log.clear();
  m_functor.m_onInvoke = nullptr;
  m_now = 100;
  // At 100: a is due at 110, b at 102 and c at 150; d, queued at 111, is due at 111. At 111, a, b
  // and d run in queueing order and c waits. At 150, c runs before e.
  m_manager.Invoke("Log", "a", 10, nullptr);
  m_manager.Invoke("Log", "b", 2, nullptr);
  m_manager.Invoke("Log", "c", 50, nullptr);
  m_now = 111;
  m_manager.Invoke("Log", "d", 0, nullptr);
  m_manager.RunDueCalls();
  EXPECT_EQ(m_log, (std::vector<std::string>{"a", "b", "d"}));
  m_now = 150;
  m_manager.Invoke("Log", "e", 0, nullptr);
  m_manager.RunDueCalls();
  EXPECT_EQ(m_log, (std::vector<std::string>{"a", "b", "d", "c", "e"}));
}

TEST_F(FunctorQueueTest, DueTicksAroundTheSignBoundary) {
  // First case: 0x7FFFFFF0 + 5 is due at 0x7FFFFFF5, and 0x80000001 is twelve ticks later. Second
  // case: due at 0x80000010, not yet reached at 0x7FFFFFF8. Last two cases: 0xFFFFFFFF + 1 wraps
  // to 0 and runs at 0, while + 2 is due at 1 and waits. Every case needs the tick distance taken
  // modulo 2^32.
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
    m_log.clear();
    m_now = c.queuedAt;
    m_manager.Invoke("Log", "x", c.delay, nullptr);
    m_now = c.runAt;
    m_manager.RunDueCalls();
    EXPECT_EQ(m_log.size(), c.runs ? 1u : 0u)
        << std::hex << c.queuedAt << "+" << c.delay << " at " << c.runAt;
    // Cancels the calls queued for no instance, so a case whose call did not run leaves nothing
    // behind for the next case.
    m_manager.CancelCalls(nullptr);
  }
}

TEST_F(FunctorQueueTest, AClosedInstanceLosesItsQueuedCalls) {
  CQelSystemObject a, b;
  m_manager.Invoke("Log", "a1", 0, &a);
  m_manager.Invoke("Log", "b1", 0, &b);
  m_manager.Invoke("Log", "a2", 0, &a);
  // Removes a1 and a2 before anything runs.
  m_manager.CancelCalls(&a);
  // A call that closes an instance during the step keeps that instance's later calls from running.
  m_manager.Invoke("Log", "b2", 0, &b);
  // Cancelling b while b1 runs drops b2 from the same RunDueCalls pass, and the queue ends empty.
  m_functor.m_onInvoke = [&] {
    if (m_log.back() == "b1") m_manager.CancelCalls(&b);
  };
  m_manager.RunDueCalls();
  EXPECT_EQ(m_log, (std::vector<std::string>{"b1"}));
  EXPECT_EQ(m_manager.GetPendingCount(), 0u);
}

// Logs what the buffer functor is handed.
class CBufferLog : public AQelBufferFunctor {
 public:
  bool OnStruct(CQelStruct& s, CQelSystemObject*) override {
    m_log.push_back("struct " + s.GetAbsoluteName());
    return s.GetName() != "b";  // b falls through to the value search
  }
  bool OnValue(CQelValue& value, CQelSystemObject*) override {
    m_log.push_back("value " + value.GetAbsoluteName());
    return false;
  }
  std::vector<std::string> m_log;
};

class BufferFunctorTest : public MidiExchangeTest {
 protected:
  std::vector<Bytes>& Sent() { return m_factory.m_sent["Synth"]; }
};

TEST_F(BufferFunctorTest, TheArgumentNamesStructsThenValues) {
  CBufferLog functor;
  // Blanks are trimmed and the empty item is skipped. fm.a.w is not a struct, so it reaches
  // OnValue. "nothing" matches neither and is passed over. fm.b goes to OnStruct, is refused
  // there, and the value search finds nothing. The result is still "1".
  EXPECT_EQ(functor.Invoke(" fm.a , ,fm.a.w,nothing,fm.b", m_instance), "1");
  EXPECT_EQ(functor.m_log,
            (std::vector<std::string>{"struct fm.a", "value fm.a.w", "struct fm.b"}));
  // Without an instance the call still returns "1".
  EXPECT_EQ(functor.Invoke("fm.a", nullptr), "1");
}

TEST_F(BufferFunctorTest, BuiltInsSendAndRequestTheNamedParts) {
  CQelFunctorManager& functors = CQelFunctorManager::GetInstance();
  functors.RegisterBuiltIns();
  // SendDt1 and SendRq1 only send, so they are run with m_silent set.
  m_silent = true;
  EXPECT_EQ(functors.Invoke("SendDt1", "fm", -1, m_instance), "1");
  // fm has two leaves, a and b, so one data set is sent for each.
  ASSERT_EQ(Sent().size(), 2u) << "one data set per leaf";
  EXPECT_EQ(functors.Invoke("SendDt1", "fm.a.w", -1, m_instance), "1");
  ASSERT_EQ(Sent().size(), 3u);
  // The checksum makes the sum of address and data a multiple of 128: 1 + 2 + 2 = 5, and 5 + 0x7B
  // = 128.
  EXPECT_EQ(Hex(Sent().back()), "F0 41 10 00 6A 12 01 00 00 02 00 02 7B F7");

  EXPECT_EQ(functors.Invoke("SendRq1", "fm.b", -1, m_instance), "1");
  // Command 11 requests four bytes at 01 00 01 00. The sum is 1 + 1 + 4 = 6, and 6 + 0x7A = 128.
  EXPECT_EQ(Hex(Sent().back()), "F0 41 10 00 6A 11 01 00 01 00 00 00 00 04 7A F7");
  EXPECT_EQ(m_requester.GetState(), CQelMidiRequester::StateIdle) << "no wait";

  // The request goes through the requester of the first input port bound to the root struct.
  m_silent = false;
  m_sentCount = 0;
  EXPECT_EQ(functors.Invoke("RequestRq1Dt1", "fm.b", -1, m_instance), "1");
  EXPECT_EQ(m_sentCount, 1);
  // The reply is applied before Invoke returns, so fm.b.v0 already reads 0x20.
  EXPECT_EQ(Value(m_instance, "fm.b.v0")->GetNumber(), 0x20);
  // The incoming MIDI state is bound to no port as a root struct: nothing is requested.
  m_sentCount = 0;
  EXPECT_EQ(functors.Invoke("RequestRq1Dt1", "ms", -1, m_instance), "1");
  m_requester.Detach();
  // After Detach there is no requester, so nothing is sent, yet the call still returns "1".
  EXPECT_EQ(functors.Invoke("RequestRq1Dt1", "fm.b", -1, m_instance), "1");
  EXPECT_EQ(m_sentCount, 0);
  // An empty monitor shows no error was reported along the way.
  EXPECT_EQ(m_monitor, "");
}

}  // namespace
