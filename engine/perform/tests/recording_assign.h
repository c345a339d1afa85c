#pragma once
// A stand-in assigner that logs the key events it receives, each with the
// clock tick the test set before it.
#include <string>

#include "engine/perform/assign.h"

class RecordingAssign final : public CAssign {
 public:
  void Init() override {}
  void Refresh(int32_t) override {}
  void NoteOn(int32_t key, int32_t velocity) override {
    std::string e(1, velocity ? '+' : '-');
    e += std::to_string(key);
    if (velocity) e += '/' + std::to_string(velocity);
    Log(e);
  }
  void NoteOff(int32_t key, int32_t velocity) override {
    std::string e = std::to_string(key);
    e.insert(e.begin(), '-');
    if (velocity != 64) e += '/' + std::to_string(velocity);
    Log(e);
  }
  void ControlChange(int32_t controller, int32_t value) override {
    std::string e = std::to_string(controller);
    e.insert(0, "cc");
    e += '=' + std::to_string(value);
    Log(e);
  }
  void PitchBend(int32_t) override {}

  std::string Take() {
    std::string s = m_log;
    m_log.clear();
    return s;
  }

  int m_tick = -1;  // -1: events are logged without a tick
  std::string m_log;

 private:
  void Log(const std::string& event) {
    if (!m_log.empty()) m_log += ' ';
    if (m_tick >= 0) m_log += std::to_string(m_tick) + ':';
    m_log += event;
  }
};
