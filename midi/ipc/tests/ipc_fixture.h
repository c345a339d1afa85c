#pragma once
// A link whose relay runs on a thread of the test: the plug-in's side connects to the channels
// of a fresh base name, the broker serves them with loopback devices.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "midi/ipc/ipc_broker.h"
#include "midi/ipc/ipc_plugin.h"
#include "midi/ipc/tests/loopback_devices.h"

// Collects what an input device hands to its handlers.
class CRecorder : public ML::IMessageHandler {
 public:
  bool HandleBytes(const ML::Bytes& bytes) override {
    m_messages.push_back(bytes);
    return true;
  }
  std::vector<ML::Bytes> m_messages;
};

// Runs step until it answers true or the time is up; true when it did.
inline bool Within(int milliseconds, const std::function<bool()>& step) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (step()) return true;
    std::this_thread::yield();
  }
  return step();
}

// Holds a loop at the start of a round (the relay's request loop, with the function channel
// free, or the plug-in's service thread, with the MIDI channel free) from Hold until Release.
// The loop waits at most kHoldMs, so a test that never releases it does not keep it forever.
class CRoundGate {
 public:
  static constexpr int kHoldMs = 20000;

  void Hold() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_closed = true;
  }
  // True once the relay's thread waits at the gate.
  bool WaitUntilHeld(int milliseconds) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [&] { return m_held; });
  }
  void Release() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_closed = false;
    m_changed.notify_all();
  }
  // How many rounds the loop has begun.
  int Rounds() const { return m_rounds.load(); }
  // On the held loop's thread.
  void Pass() {
    ++m_rounds;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_closed) return;
    m_held = true;
    m_changed.notify_all();
    m_changed.wait_for(lock, std::chrono::milliseconds(kHoldMs), [&] { return !m_closed; });
    m_held = false;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_closed = false;
  bool m_held = false;
  std::atomic<int> m_rounds{0};
};

class IpcLinkTest : public ::testing::Test {
 protected:
  // What the relay's thread uses. A relay that does not end is left running on it, so it is
  // shared with that thread and outlives the test.
  struct CRelaySide {
    CLoopbackFactory m_factory;
    CIpcMidiBroker m_broker{m_factory};
    CRoundGate m_gate;
  };

  // Requests wait this long for the relay, as long as a busy machine may keep the relay's thread
  // from running; the tests about the reply wait itself use the link's own.
  static constexpr int kPatientWaitMs = 5000;

  void SetUp() override {
    m_base = IpcMidi::MakeBaseName();
    m_plugin.SetRequestWait(kPatientWaitMs);
    m_plugin.SetServiceHook([gate = &m_serviceGate] { gate->Pass(); });
    ASSERT_TRUE(m_plugin.Connect(m_base));
  }
  void TearDown() override {
    m_gate.Release();
    m_serviceGate.Release();
    if (m_relay.joinable()) {
      if (!m_stopped) {
        EXPECT_TRUE(m_plugin.Stop());
      }
      ExpectRelayEnds();
    }
    CIpcMidiChannelPair::RemoveNames(m_base);
  }
  // Returns once the relay serves requests: a request sent before its thread has opened the
  // channels is withdrawn after the link's short reply wait, which a loaded machine can exceed.
  void StartRelay() {
    std::promise<bool> ran;
    m_relayRan = ran.get_future();
    m_relay = std::thread([side = m_side, base = m_base, ran = std::move(ran)]() mutable {
      ran.set_value(side->m_broker.Run(base));
    });
    const int before = m_factory.m_inputListings.load();
    ASSERT_TRUE(Within(10000, [&] {
      m_plugin.GetInputNames();
      return m_factory.m_inputListings.load() > before;
    }));
  }
  // Holds the relay at the start of its next round (its round hook must pass m_gate) with the
  // link's own reply wait, so that a request made meanwhile is withdrawn after that wait.
  void HoldRelay() {
    m_plugin.SetRequestWait(CIpcMidiPlugin::kRequestWaitMs);
    m_gate.Hold();
    ASSERT_TRUE(m_gate.WaitUntilHeld(5000));
  }
  void ReleaseRelay() {
    m_gate.Release();
    m_plugin.SetRequestWait(kPatientWaitMs);
  }
  void StopLink(bool answered) {
    m_stopped = true;
    EXPECT_EQ(m_plugin.Stop(), answered);
  }
  // The relay's thread must end within the time the product gives the relay program after the
  // stop. One that does not is reported and left behind, so the run goes on.
  void ExpectRelayEnds() {
    if (!m_relay.joinable()) return;
    if (m_relayRan.wait_for(std::chrono::milliseconds(CIpcMidiPlugin::kRelayExitMs)) !=
        std::future_status::ready) {
      ADD_FAILURE() << "the relay did not end within " << CIpcMidiPlugin::kRelayExitMs
                    << " ms of the stop; its thread is left running";
      m_relay.detach();
      return;
    }
    EXPECT_TRUE(m_relayRan.get()) << "the relay could not open the channels";
    m_relay.join();
  }

  std::string m_base;
  std::shared_ptr<CRelaySide> m_side = std::make_shared<CRelaySide>();
  CLoopbackFactory& m_factory = m_side->m_factory;
  CIpcMidiBroker& m_broker = m_side->m_broker;
  CRoundGate& m_gate = m_side->m_gate;
  // Stalls the plug-in's service thread; outlives the plug-in's side.
  CRoundGate m_serviceGate;
  CIpcMidiPlugin m_plugin;
  std::thread m_relay;
  std::future<bool> m_relayRan;
  bool m_stopped = false;
};
