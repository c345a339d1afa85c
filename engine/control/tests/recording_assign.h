#pragma once
// A stand-in assigner that logs the key events it receives, each with the
// clock tick the test set before it.
#include <string>

#include "engine/control/assign.h"

class RecordingAssign final : public CAssign {
 public:
  void Init() override {}
  void Refresh(int32_t) override {}
  void NoteOn(int32_t key, int32_t velocity) override {
    Log((velocity ? "+" : "-") + std::to_string(key) + (velocity ? "/" + std::to_string(velocity) : ""));
  }
  void NoteOff(int32_t key, int32_t velocity) override {
    Log("-" + std::to_string(key) + (velocity == 64 ? "" : "/" + std::to_string(velocity)));
  }
  void ControlChange(int32_t controller, int32_t value) override {
    Log("cc" + std::to_string(controller) + "=" + std::to_string(value));
  }
  void PitchBend(int32_t) override {}

  std::string Take() {
    std::string s = log;
    log.clear();
    return s;
  }

  int tick = -1;  // -1: events are logged without a tick
  std::string log;

 private:
  void Log(const std::string& event) {
    if (!log.empty()) log += ' ';
    if (tick >= 0) log += std::to_string(tick) + ':';
    log += event;
  }
};
