#pragma once
// The plug-in's side of the inter-process MIDI link: starts the relay program on a fresh base
// name, sends requests on the function channel and, on its service thread, moves the messages
// the relay forwards on the MIDI channel into the ring of the current input device.
//
// Threads: requests come from the threads that operate the devices (the UI thread) and are
// serialised here and, across the processes, by the function channel's mutex. The service
// thread is the only producer of the current input device's ring; the current device is
// changed under a lock that the service thread also takes, so a device that stops being
// current never receives another message.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "midi/ipc/ipc_channel.h"

namespace ML {
class AInDevice;
}

class CRelayProcess;

class CIpcMidiPlugin {
 public:
  static constexpr int kRequestWaitMs = 200;
  static constexpr int kServiceWaitMs = 200;
  // How soon the service thread looks again at a message that found the input's ring full.
  static constexpr int kFullRingWaitMs = 2;
  // The longest a request waits for the function channel's mutex (the relay may hold it while
  // a forwarded message waits on the MIDI channel).
  static constexpr int kLockWaitMs = 4000;
  // How long Start waits for the new relay's first answer, and Stop for the relay's exit.
  static constexpr int kRelayStartMs = 10000;
  static constexpr int kRelayExitMs = 5000;

  CIpcMidiPlugin();
  ~CIpcMidiPlugin();
  CIpcMidiPlugin(const CIpcMidiPlugin&) = delete;
  CIpcMidiPlugin& operator=(const CIpcMidiPlugin&) = delete;

  // The process-wide link. It is never destroyed, so a service thread that was not stopped
  // cannot outlive its channels at process exit.
  static CIpcMidiPlugin& GetInstance();
  // The relay program beside the plug-in: <plug-in folder>/../Resources/Script/PortRelay.exe.
  static std::string DefaultRelayPath();

  // The first user starts the link with the relay at relayPath; the last user stops it, and
  // RemoveUser then answers what Stop answered.
  bool AddUser(const std::string& relayPath);
  bool RemoveUser();

  // Opens the channels on a fresh base name, starts the relay program with it and waits until
  // the relay answers. False, with nothing left open, when the relay cannot be started or does
  // not answer in time.
  bool Start(const std::string& relayPath);
  // Opens the channels on the given base name and starts the service thread, for a relay that
  // some other party runs on those names.
  bool Connect(const std::string& baseName);
  // Ends the service thread, tells the relay to end, closes the channels and, when Start ran
  // the relay, waits for it to exit. True when the relay answered (and exited). A relay that
  // answers late still ends: the stop stays on its channel.
  bool Stop();
  bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
  const std::string& GetBaseName() const { return m_baseName; }

  // One exchange: request = command byte and payload. True when the relay took the request;
  // reply holds what the relay answered to it (empty for the commands without a reply, a
  // time-out, a request too large for the channel, or a link that is not open). A request the
  // relay has not taken within kRequestWaitMs is withdrawn (false), except the stop, which
  // stays for the relay to take later.
  bool Exchange(const IpcMidi::Bytes& request, IpcMidi::Bytes& reply);
  IpcMidi::Bytes Request(const IpcMidi::Bytes& request);

  // The relay's one input device follows the first local input device that asks for it.
  // False when the relay did not take the request: the device is then not current, and
  // neither side has changed. True when another device is current (nothing is asked).
  bool OpenInput(const std::string& name, ML::AInDevice* device);
  // False when the relay did not take the request; the current device then stays current.
  bool CloseInput();
  // Whether the device is the one that receives the relay's messages.
  bool IsCurrentInput(const ML::AInDevice* device) const;
  // The device stops being current, whatever the relay says.
  void ForgetInput(const ML::AInDevice* device);
  // False when the relay did not take the request; its output device is then as before.
  bool OpenOutput(const std::string& name);
  bool CloseOutput();
  std::vector<std::string> GetInputNames();
  std::vector<std::string> GetOutputNames();
  bool ReopenInput();
  bool ReopenOutput();
  bool IsInputOpen();
  bool IsOutputOpen();
  // False when the message did not reach the relay (no link, or too large for the channel).
  bool Send(const IpcMidi::Bytes& message);

  // For tests: how long a request waits for the relay to take it (kRequestWaitMs unless set), so
  // that tests not about that wait do not fail where a busy machine keeps the relay's thread
  // from running for longer. On the thread that makes the requests.
  void SetRequestWait(int milliseconds) { m_requestWaitMs = milliseconds; }

  // For tests: runs at the start of every round of the service thread, with the MIDI channel's
  // mutex released, so that a test can stall the plug-in's side. Set before Connect or Start.
  void SetServiceHook(std::function<void()> hook) { m_serviceHook = std::move(hook); }

 private:
  bool FirstByte(uint8_t command);
  void ServiceThread();

  CIpcMidiChannelPair m_channels;
  std::atomic<bool> m_running{false};
  std::thread m_thread;
  mutable std::mutex m_inputMutex;
  ML::AInDevice* m_currentInput = nullptr;

  std::mutex m_requestMutex;
  uint8_t m_sequence = 0;
  int m_requestWaitMs = kRequestWaitMs;
  std::string m_baseName;
  std::function<void()> m_serviceHook;
  std::unique_ptr<CRelayProcess> m_relay;

  std::mutex m_userMutex;
  int m_users = 0;
};
