#pragma once
// The relay's side of the inter-process MIDI link: carries out the plug-in's requests on the
// function channel with the system's devices, and forwards every maker's exclusive message its
// input device receives on the MIDI channel.
//
// Threads: Run occupies its thread until the plug-in sends the stop command. The function
// channel's mutex is held the whole time except inside the waits; received messages are
// forwarded from within the loop (the input device is polled there every round), so
// HandleBytes runs on the loop's thread.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "midi/ipc/ipc_channel.h"
#include "midi/ipc/ipc_devices.h"

class CIpcMidiBroker : public ML::IMessageHandler {
 public:
  // How long the loop waits for a request, and a message to be forwarded for the plug-in to
  // take the one before it.
  static constexpr int kLoopWaitMs = 10;
  static constexpr int kForwardWaitMs = 200;

  // The factory is not owned and outlives the broker.
  explicit CIpcMidiBroker(IIpcDeviceFactory& factory);
  ~CIpcMidiBroker();

  // Opens the channels of the base name, runs the request loop and closes them. False when the
  // channels cannot be opened.
  bool Run(const std::string& baseName);
  // The request loop on open channels; returns after the stop command.
  void ProcessFunction();
  // Forwards one received message on the MIDI channel once the plug-in has taken the one
  // before. A message the plug-in's side is not ready for is held, with those after it, and goes
  // first at the next round; one too large for the channel is dropped and counted.
  bool HandleBytes(const ML::Bytes& bytes) override;
  // Received messages that never reached the plug-in's side: refused by a full input ring,
  // too large for the channel, or still held when their input device went. Any thread may ask;
  // the loop brings it up to date every round.
  uint32_t GetLostCount() const { return m_lost.load(std::memory_order_relaxed); }

  // For tests: runs at the start of every round of the request loop, with the function
  // channel's mutex released, so that a test can hold the relay back while the plug-in's side
  // goes on. Set before Run.
  void SetRoundHook(std::function<void()> hook) { m_roundHook = std::move(hook); }

 private:
  // Passes the maker's exclusive messages only.
  class CFilter : public ML::IMessageHandler {
   public:
    bool HandleBytes(const ML::Bytes& bytes) override;
  };

  // Carries out one command; true when it replies with the bytes in reply.
  bool Carry(uint8_t command, const ML::Bytes& payload, ML::Bytes& reply);
  // The held messages first, then what the input device has received.
  void PollInput();
  // Puts the message on the MIDI channel once the channel is empty; false when the plug-in's
  // side has not emptied it within kForwardWaitMs.
  bool Forward(const ML::Bytes& bytes);
  // The input device goes (and device, when given, takes its place); what it held goes with it.
  void ReplaceInput(std::unique_ptr<ML::AInDevice> device);
  void PublishLost();

  CIpcMidiChannelPair m_channels;
  IIpcDeviceFactory& m_factory;
  std::unique_ptr<ML::AInDevice> m_input;
  std::unique_ptr<ML::AOutDevice> m_output;
  CFilter m_filter;
  std::function<void()> m_roundHook;
  // Taken from the input, not yet taken by the plug-in's side; oldest first. At most one poll's
  // worth, as nothing more is taken from the input while it holds any.
  std::deque<ML::Bytes> m_held;
  // On the loop's thread: the losses of the input devices that have gone, and the messages
  // dropped here.
  uint32_t m_lostBefore = 0;
  std::atomic<uint32_t> m_lost{0};
};
