#pragma once
// A link whose relay runs on a thread of the test: the plug-in's side connects to the channels
// of a fresh base name, the broker serves them with loopback devices.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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

class IpcLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_base = IpcMidi::MakeBaseName();
    ASSERT_TRUE(m_plugin.Connect(m_base));
  }
  void TearDown() override {
    if (m_relay.joinable()) {
      EXPECT_TRUE(m_plugin.Stop());
      m_relay.join();
    }
    CIpcMidiChannelPair::RemoveNames(m_base);
  }
  // Returns once the relay serves requests: a request sent before its thread has opened the
  // channels is withdrawn after the link's short reply wait, which a loaded machine can exceed.
  void StartRelay() {
    m_relay = std::thread([this] { m_relayOpened = m_broker.Run(m_base); });
    const int before = m_factory.m_inputListings.load();
    ASSERT_TRUE(Within(10000, [&] {
      m_plugin.GetInputNames();
      return m_factory.m_inputListings.load() > before;
    }));
  }

  std::string m_base;
  CLoopbackFactory m_factory;
  CIpcMidiBroker m_broker{m_factory};
  CIpcMidiPlugin m_plugin;
  std::thread m_relay;
  bool m_relayOpened = false;
};
