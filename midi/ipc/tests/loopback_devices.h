#pragma once
// Devices for the relay in tests: a message sent to the output device arrives at the input
// device. The factory counts what the relay asks of it; a test thread reads the counts while
// the relay's thread runs.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "midi/ipc/ipc_devices.h"

class CLoopbackFactory : public IIpcDeviceFactory {
 public:
  // Before the relay runs.
  void SetNames(std::vector<std::string> inputs, std::vector<std::string> outputs);

  std::vector<std::string> GetInputNames() override;
  std::vector<std::string> GetOutputNames() override;
  std::unique_ptr<ML::AInDevice> NewInDevice(const std::string& name) override;
  std::unique_ptr<ML::AOutDevice> NewOutDevice(const std::string& name) override;

  // As if the input device's driver received the bytes (false: no input device or refused).
  bool Receive(const ML::Bytes& bytes);
  std::string InputName();
  std::string OutputName();
  std::vector<ML::Bytes> Sent();

  std::atomic<int> m_inputListings{0};
  std::atomic<int> m_outputListings{0};
  std::atomic<int> m_inputsMade{0};
  std::atomic<int> m_inputsDeleted{0};
  std::atomic<int> m_outputsDeleted{0};
  std::atomic<int> m_polls{0};

 private:
  friend class CLoopIn;
  friend class CLoopOut;
  class CLoopIn* m_in = nullptr;
  class CLoopOut* m_out = nullptr;
  std::vector<std::string> m_inputs = {"Loop In"};
  std::vector<std::string> m_outputs = {"Loop Out"};
  std::vector<ML::Bytes> m_sent;
  std::recursive_mutex m_mutex;
};
