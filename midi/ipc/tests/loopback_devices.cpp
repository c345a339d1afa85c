/*
 * Loopback devices for tests, made by a factory that keeps one current input and one current
 * output. A device opens only when its name is in the lists given to SetNames, and what an open
 * output sends is recorded and handed through Receive to the current input. The factory's
 * recursive mutex guards the current devices and the sent list; it must be recursive because the
 * output's HandleBytes holds it while calling Receive, which locks it again. Counters of listings,
 * polls, makes and deletes let tests check what the relay did.
 */
#include "midi/ipc/tests/loopback_devices.h"

#include <algorithm>

namespace {

bool Listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

class CLoopIn : public ML::AInDevice {
 public:
  CLoopIn(const std::string& name, CLoopbackFactory& factory)
      : ML::AInDevice(name), m_factory(factory) {}
  // Only the factory's current pointer is cleared, so deleting a replaced device leaves the newer
  // current one alone, and Receive never stores into a deleted input.
  ~CLoopIn() override {
    std::lock_guard<std::recursive_mutex> guard(m_factory.m_mutex);
    if (m_factory.m_in == this) m_factory.m_in = nullptr;
    ++m_factory.m_inputsDeleted;
  }
  bool Open() override { return true; }
  bool Close() override { return true; }
  // An unlisted name, such as "Nowhere", leaves the device closed.
  bool Reopen() override {
    m_open = Listed(m_factory.m_inputs, m_name);
    return m_open;
  }
  bool IsOpen() override { return m_open; }
  void Poll() override {
    ++m_factory.m_polls;
    ML::AInDevice::Poll();
  }
  // Public and atomic because the factory's Receive reads it, possibly on another thread than the
  // one calling Reopen.
  std::atomic<bool> m_open{false};

 private:
  CLoopbackFactory& m_factory;
};

class CLoopOut : public ML::AOutDevice {
 public:
  CLoopOut(const std::string& name, CLoopbackFactory& factory)
      : ML::AOutDevice(name), m_factory(factory) {}
  ~CLoopOut() override {
    std::lock_guard<std::recursive_mutex> guard(m_factory.m_mutex);
    if (m_factory.m_out == this) m_factory.m_out = nullptr;
    ++m_factory.m_outputsDeleted;
  }
  bool HandleBytes(const ML::Bytes& bytes) override {
    // A refusal by the base class, such as a filter, or a closed device sends nothing and records
    // nothing.
    if (!ML::AOutDevice::HandleBytes(bytes) || !m_open) return false;
    std::lock_guard<std::recursive_mutex> guard(m_factory.m_mutex);
    m_factory.m_sent.push_back(bytes);
    // The result is ignored: a message with no open input to take it still counts as sent.
    m_factory.Receive(bytes);
    return true;
  }
  bool Reopen() override {
    m_open = Listed(m_factory.m_outputs, m_name);
    return m_open;
  }
  bool IsOpen() override { return m_open; }

 private:
  bool m_open = false;
  CLoopbackFactory& m_factory;
};

void CLoopbackFactory::SetNames(std::vector<std::string> inputs, std::vector<std::string> outputs) {
  m_inputs = std::move(inputs);
  m_outputs = std::move(outputs);
}

std::vector<std::string> CLoopbackFactory::GetInputNames() {
  ++m_inputListings;
  return m_inputs;
}

std::vector<std::string> CLoopbackFactory::GetOutputNames() {
  ++m_outputListings;
  return m_outputs;
}

std::unique_ptr<ML::AInDevice> CLoopbackFactory::NewInDevice(const std::string& name) {
  auto device = std::make_unique<CLoopIn>(name, *this);
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  // Each new input replaces the current one; the earlier device lives on with its owner and is
  // counted deleted only when destroyed.
  m_in = device.get();
  ++m_inputsMade;
  return device;
}

std::unique_ptr<ML::AOutDevice> CLoopbackFactory::NewOutDevice(const std::string& name) {
  auto device = std::make_unique<CLoopOut>(name, *this);
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  // Unlike NewInDevice, no make counter is raised here.
  m_out = device.get();
  return device;
}

bool CLoopbackFactory::Receive(const ML::Bytes& bytes) {
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  // False when no input is current, when it is closed, or when its StoreMessage refuses the
  // message.
  return m_in && m_in->m_open && m_in->StoreMessage(bytes);
}

std::string CLoopbackFactory::InputName() {
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  return m_in ? m_in->GetName() : std::string();
}

std::string CLoopbackFactory::OutputName() {
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  return m_out ? m_out->GetName() : std::string();
}

// A copy, taken under the lock, so tests can read it while the relay's thread keeps sending.
std::vector<ML::Bytes> CLoopbackFactory::Sent() {
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  return m_sent;
}
