#include "engine/sim/dsp_sim.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

bool IsFinite(float x) { return std::isfinite(x); }

}  // namespace

// ---- Ramp ----

void CDspSim::Ramp::Init(float* valueWord, float rate, int32_t samplesPerStep) {
  value = valueWord;
  sampleRate = rate;
  interval = samplesPerStep;
  step = offset = start = end = 0.0f;
  active = false;
  counter = 0;
  listed = false;
}

bool CDspSim::Ramp::Start(float target, float timeMs, int32_t samplesPerStep) {
  if (target == end) return false;
  const bool wasIdle = !active;
  end = target;
  const float c = *value;
  start = c;
  interval = samplesPerStep;
  counter = 0;
  // Single precision in this order: the step, and so the arrival sample, depends on it.
  const float a = 1000.0f / timeMs;
  float d = target - c;
  d = d * a;
  const float r = sampleRate / static_cast<float>(interval);
  step = d / r;
  if (!IsFinite(step)) {
    // A rate that yields no finite step still must arrive: go there in one step.
    step = target - c;
    if (!IsFinite(step)) step = target > c ? FLT_MAX : -FLT_MAX;
  }
  if (step == 0.0f) {
    if (c < target)
      step = 0x1p-64f;
    else if (c > target)
      step = -0x1p-64f;
  }
  offset = 0.0f;
  active = true;
  return wasIdle;
}

bool CDspSim::Ramp::Advance() {
  if (!active) return false;
  ++counter;
  if (counter < interval) return true;
  counter = 0;
  offset = offset + step;
  const float v = start + offset;
  *value = v;
  // A NaN never compares as arrived, so treat it as arrival: the target is finite.
  const bool arrived = step > 0.0f ? !(v < end) : !(v > end);
  if (arrived) {
    *value = end;
    offset = 0.0f;
    active = false;
    return false;
  }
  return true;
}

void CDspSim::Ramp::Reset() {
  *value = end;
  counter = 0;
  offset = 0.0f;
  active = false;
}

void CDspSim::Ramp::Stop(float target) {
  end = target;
  counter = 0;
  offset = 0.0f;
  active = false;
}

// ---- CDspSim ----

CDspSim::CDspSim(float sampleRate) : m_sampleRate(sampleRate) {}

CDspSim::~CDspSim() = default;

void CDspSim::Setup() {
  BuildRegisterTable();
  AllocateRamps();
  BuildProgramTable();
  ClearState();
  SetupConstants();
  ResetRegisters();
  ClearProgramSelections();
  ClearReverbMemory();
}

void CDspSim::AllocateRamps() {
  int32_t nextIndex[2] = {0, 0};
  int32_t nextOffset[2] = {0, 0};
  for (Register& r : m_registers) {
    const int k = r.kind == 1 ? 1 : 0;
    r.indexInKind = nextIndex[k];
    r.offsetInKind = nextOffset[k];
    nextIndex[k] += 1;
    nextOffset[k] += r.size;
  }
  m_ramps.clear();
  m_ramps.reserve(static_cast<size_t>(nextIndex[1]));
  for (Register& r : m_registers) {
    if (r.kind != 1) continue;
    Ramp ramp;
    ramp.Init(r.value, m_sampleRate, kRampInterval);
    m_ramps.push_back(ramp);
  }
  // Every ramp stands in the list at most once, so appending never reallocates.
  m_activeRamps.clear();
  m_activeRamps.reserve(m_ramps.size());
  m_pendingSamples = 0;
  m_nextRampPass = 0;
}

void CDspSim::PassRamps() {
  // Nobody was due in the samples counted before this one: add them, then
  // advance by this sample. One pass keeps, in order, the ramps still moving.
  const int32_t counted = m_pendingSamples - 1;
  m_pendingSamples = 0;
  ++m_writeSerial;
  int32_t nextPass = INT32_MAX;
  int* list = m_activeRamps.data();
  const size_t n = m_activeRamps.size();
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    Ramp& ramp = m_ramps[static_cast<size_t>(list[i])];
    if (ramp.active) ramp.counter += counted;
    if (ramp.Advance()) {
      list[kept++] = list[i];
      nextPass = std::min(nextPass, ramp.interval - ramp.counter);
    } else {
      ramp.listed = false;
    }
  }
  m_activeRamps.resize(kept);
  m_nextRampPass = nextPass;
}

void CDspSim::SettleRampCounters() const {
  if (m_pendingSamples == 0) return;
  for (int index : m_activeRamps) {
    Ramp& ramp = m_ramps[static_cast<size_t>(index)];
    if (ramp.active) ramp.counter += m_pendingSamples;
  }
  m_nextRampPass -= m_pendingSamples;
  m_pendingSamples = 0;
}

void CDspSim::StopRamp(int rampIndex, float target) {
  Ramp& ramp = m_ramps[static_cast<size_t>(rampIndex)];
  ramp.Stop(target);
  // An idle ramp leaves the list on the next advance.
  if (ramp.listed) m_nextRampPass = 0;
}

void CDspSim::Activate() {
  ClearState();
  for (Ramp& ramp : m_ramps) ramp.sampleRate = m_sampleRate;
  m_running = true;
}

void CDspSim::Deactivate() {
  m_running = false;
  ++m_writeSerial;
  for (Ramp& ramp : m_ramps) {
    ramp.Reset();
    ramp.listed = false;
  }
  m_activeRamps.clear();
  m_pendingSamples = 0;
}

void CDspSim::SetSampleRate(float sampleRate) {
  if (!IsFinite(sampleRate) || sampleRate <= 0.0f) return;
  if (sampleRate == m_sampleRate) return;
  m_sampleRate = sampleRate;
  for (Ramp& ramp : m_ramps) ramp.sampleRate = sampleRate;
  SetupConstants();
  ClearState();
}

void CDspSim::LandRamps() {
  for (int index : m_activeRamps) {
    Ramp& ramp = m_ramps[static_cast<size_t>(index)];
    ramp.Reset();
    ramp.listed = false;
  }
  m_activeRamps.clear();
  m_pendingSamples = 0;
  m_nextRampPass = 0;
  ++m_writeSerial;
}

void CDspSim::WriteValue(int index, float value) {
  if (index < 0 || index >= m_registerCount || !IsFinite(value)) return;
  Register& r = m_registers[static_cast<size_t>(index)];
  *r.value = value;
  ++m_writeSerial;
  if (r.kind == 1 && static_cast<size_t>(r.indexInKind) < m_ramps.size()) {
    // The list entry, if any, leaves on the next advance: an idle ramp reports done.
    StopRamp(r.indexInKind, value);
  }
}

float CDspSim::ReadValue(int index) const {
  if (index < 0 || index >= m_registerCount) return 0.0f;
  const Register& r = m_registers[static_cast<size_t>(index)];
  if (r.kind != 0 && r.kind != 1) return 0.0f;
  return *r.value;
}

void CDspSim::WriteSmoothed(int index, int rampTimeIndex, float value) {
  if (index < 0 || index >= m_registerCount || !IsFinite(value)) return;
  Register& r = m_registers[static_cast<size_t>(index)];
  if (r.kind != 1 || static_cast<size_t>(r.indexInKind) >= m_ramps.size()) return;
  Ramp& ramp = m_ramps[static_cast<size_t>(r.indexInKind)];
  if (index < m_readFirst || index > m_readLast) {
    // Nothing here reads the register: land at once, as the ramp would in the end.
    if (value == ramp.end) return;
    *r.value = value;
    ++m_writeSerial;
    StopRamp(r.indexInKind, value);
    return;
  }
  if (rampTimeIndex < 0) rampTimeIndex = 0;
  if (rampTimeIndex >= kRampTimeCount) rampTimeIndex = kRampTimeCount - 1;
  // A (re)started ramp counts from 0, so the others' counters must hold every sample so far.
  SettleRampCounters();
  if (!ramp.Start(value, kRampTimesMs[rampTimeIndex], kRampInterval) && !ramp.active) return;
  ++m_writeSerial;
  m_nextRampPass = std::min(m_nextRampPass, ramp.interval - ramp.counter);
  if (!ramp.listed) {
    ramp.listed = true;
    m_activeRamps.push_back(r.indexInKind);
  }
}

void CDspSim::SetReadRange(int first, int last) {
  m_readFirst = first;
  m_readLast = last;
}
