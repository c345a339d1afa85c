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
    messages.push_back(bytes);
    return true;
  }
  std::vector<ML::Bytes> messages;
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
    base = IpcMidi::MakeBaseName();
    ASSERT_TRUE(plugin.Connect(base));
  }
  void TearDown() override {
    if (relay.joinable()) {
      EXPECT_TRUE(plugin.Stop());
      relay.join();
    }
    CIpcMidiChannelPair::RemoveNames(base);
  }
  void StartRelay() {
    relay = std::thread([this] { relayOpened = broker.Run(base); });
  }

  std::string base;
  CLoopbackFactory factory;
  CIpcMidiBroker broker{factory};
  CIpcMidiPlugin plugin;
  std::thread relay;
  bool relayOpened = false;
};
