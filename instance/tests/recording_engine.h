/*
 * Implements AWaveGen so that each override writes no sound and instead appends an EngineCall to a
 * shared EngineLog. Each call is stamped with EngineLog::rendered, the count of frames
 * ProcessResampled has written so far. Tests pass RecordingFactory to the code under test, then
 * filter EngineLog::calls with Only or Count. Every engine holds a reference to the log, so the
 * log must outlive them all, and engines made by one factory share its calls and counters.
 */
#pragma once
// A render engine that writes no sound but records every call with the host frame it
// arrived at: the frames rendered through it so far.
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/wave_gen.h"

// Arguments a call does not use stay zero; the defaulted == lets tests compare whole call lists
// with EXPECT_EQ.
struct EngineCall {
  std::string what;
  int64_t frame;
  int32_t a = 0, b = 0;
  bool operator==(const EngineCall&) const = default;
};

// Prints, for example, SetParameter(21, 200)@128, so a failed list comparison reads plainly.
inline std::ostream& operator<<(std::ostream& out, const EngineCall& c) {
  return out << c.what << "(" << c.a << ", " << c.b << ")@" << c.frame;
}

// Outlives the engines made for it.
struct EngineLog {
  std::vector<EngineCall> calls;
  int64_t rendered = 0;  // host frames rendered so far
  int32_t largestStretch = 0;
  int32_t engines = 0;  // engines made
  int32_t starts = 0, stops = 0;
  float lastRate = 0.0f;

  // Keeps the order of the calls, not of the kinds; a kind listed twice copies each matching call
  // twice.
  std::vector<EngineCall> Only(const std::vector<std::string>& kinds) const {
    std::vector<EngineCall> out;
    for (const EngineCall& c : calls)
      for (const std::string& k : kinds)
        if (c.what == k) out.push_back(c);
    return out;
  }
  int64_t Count(const std::string& kind) const {
    int64_t n = 0;
    for (const EngineCall& c : calls) n += c.what == kind;
    return n;
  }
};

class RecordingEngine : public AWaveGen {
 public:
  explicit RecordingEngine(EngineLog& log) : AWaveGen(96000.0f), m_log(log) { ++m_log.engines; }

  bool Start() override { return ++m_log.starts, true; }
  bool Stop() override { return ++m_log.stops, true; }
  void SetSampleRate(float rate) override {
    AWaveGen::SetSampleRate(rate);
    m_log.lastRate = rate;
    // Truncated to an int: 48000.0f is recorded as a = 48000, while lastRate keeps the float.
    Add("SetSampleRate", static_cast<int32_t>(rate));
  }
  // Marks each rendered frame with 0.25 so that tests see which frames were written.
  void ProcessResampled(float** outputs, int32_t channels, int32_t frames,
                        CSampleRateConverter&) override {
    // Empty blocks are neither written nor counted, so rendered and largestStretch reflect only
    // real work.
    if (channels < 1 || frames < 1) return;
    for (int32_t c = 0; c < channels; ++c)
      for (int32_t i = 0; i < frames; ++i) outputs[c][i] = 0.25f;
    m_log.rendered += frames;
    if (frames > m_log.largestStretch) m_log.largestStretch = frames;
  }
  void SetParameter(uint32_t code, int32_t value) override {
    Add("SetParameter", static_cast<int32_t>(code), value);
  }
  void NoteOff(int32_t key, int32_t velocity) override { Add("NoteOff", key, velocity); }
  void NoteOn(int32_t key, int32_t velocity) override { Add("NoteOn", key, velocity); }
  void ControlChange(int32_t controller, int32_t value) override {
    Add("ControlChange", controller, value);
  }
  void ProgramChange(int32_t program) override { Add("ProgramChange", program); }
  void PitchBend(int32_t value) override { Add("PitchBend", value); }
  void PolyPressure(int32_t key, int32_t pressure) override { Add("PolyPressure", key, pressure); }
  void ChannelPressure(int32_t pressure) override { Add("ChannelPressure", pressure); }
  void SetTempo(int32_t tempo10) override { Add("SetTempo", tempo10); }
  void ClockTick(int32_t) override { Add("ClockTick"); }
  void SetTransportFlags(int32_t playing) override { Add("SetTransportFlags", playing); }
  void SetSongPosition(double quarters) override {
    // Kept to thousandths of a quarter: 2.5 quarters is recorded as 2500.
    Add("SetSongPosition", static_cast<int32_t>(std::lround(quarters * 1000)));
  }
  void SetCycle(int32_t on, double start, double end) override {
    // Only the rounded length survives: start 4.0 and end 12.0 give b = 8.
    Add("SetCycle", on, static_cast<int32_t>(std::lround(end - start)));
  }

 private:
  void Add(const char* what, int32_t a = 0, int32_t b = 0) {
    m_log.calls.push_back({what, m_log.rendered, a, b});
  }
  EngineLog& m_log;
};

// A factory that makes recording engines for `log`.
inline std::function<std::unique_ptr<AWaveGen>()> RecordingFactory(EngineLog& log) {
  // Captures log by reference, so the log must outlive this function and every engine it makes.
  return [&log]() -> std::unique_ptr<AWaveGen> { return std::make_unique<RecordingEngine>(log); };
}
