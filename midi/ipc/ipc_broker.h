#pragma once
// The relay's side of the inter-process MIDI link: carries out the plug-in's requests on the
// function channel with the system's devices, and forwards every maker's exclusive message its
// input device receives on the MIDI channel.
//
// Threads: Run occupies its thread until the plug-in sends the stop command. The function
// channel's mutex is held the whole time except inside the waits; received messages are
// forwarded from within the loop (the input device is polled there), so HandleBytes runs on
// the loop's thread.
#include <functional>
#include <memory>
#include <string>

#include "midi/ipc/ipc_channel.h"
#include "midi/ipc/ipc_devices.h"

class CIpcMidiBroker : public ML::IMessageHandler {
 public:
  // How long the loop waits for a request, and a forwarded message for the plug-in to take it.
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
  // Forwards one received message on the MIDI channel; a message the channel cannot hold, or
  // that the plug-in does not take in time, is dropped.
  bool HandleBytes(const ML::Bytes& bytes) override;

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
  void PollInput();

  CIpcMidiChannelPair m_channels;
  IIpcDeviceFactory& m_factory;
  std::unique_ptr<ML::AInDevice> m_input;
  std::unique_ptr<ML::AOutDevice> m_output;
  CFilter m_filter;
  std::function<void()> m_roundHook;
};
