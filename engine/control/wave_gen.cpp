#include "engine/control/wave_gen.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <exception>

#include "engine/control/denormal_guard.h"
#include "engine/control/param_code_map.h"
#include "engine/control/param_db.h"
#include "engine/resample/sample_rate_converter.h"
#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/vt6_sim.h"
#include "toolkit/processor_count.h"
#include "toolkit/value_types.h"

#include <immintrin.h>

namespace {

// Engine parameter ids the engine itself handles.
constexpr int32_t kIdMasterTune = 20;
constexpr int32_t kIdVolume = 373;
constexpr int32_t kIdTempo = 375;
constexpr int32_t kIdPitchBend = 493;
constexpr int32_t kIdModulation = 495;
constexpr int32_t kIdExpression = 498;
constexpr int32_t kIdLfoKeyTrig = 756;
constexpr int32_t kIdVco2SubRange = 769;
constexpr int32_t kIdArpeggioSw = 831;
constexpr int32_t kIdArpeggioMode = 832;
constexpr int32_t kIdArpeggioRange = 833;
constexpr int32_t kIdDriftexType = 834;
constexpr int32_t kIdDriftexDepth = 835;
constexpr int32_t kIdVco1Mod = 864;
constexpr int32_t kIdVco2Mod = 867;
constexpr int32_t kIdVcfEnvModSource = 871;

constexpr int32_t kRefreshAssignModeAndLegato = 4;

// Registers of voice 0 that its program writes from the LFO state every sample.
constexpr int kLfoMarkerRegister = 28;
constexpr int kLfoLevelRegister = 29;

float PeakOf(const float* samples, int32_t frames) {
  float peak = 0.0f;
  for (int32_t j = 0; j < frames; ++j) peak = std::max(peak, std::fabs(samples[j]));
  return peak;
}

}  // namespace

// ---------------------------------------------------------------- AWaveGen

void AWaveGen::Render(float** outputs, int32_t channels, int32_t frames) {
  float* left = channels >= 1 && outputs ? outputs[0] : nullptr;
  float* right = channels >= 2 && outputs ? outputs[1] : nullptr;
  float peakLeft = 0.0f, peakRight = 0.0f;
  for (int32_t j = 0; j < frames; ++j) {
    // A channel the caller did not give is rendered into a local sample.
    float l = 0.0f, r = 0.0f;
    RenderFrame(left ? left + j : &l, right ? right + j : &r);
    SampleLfoLed();
    peakLeft = std::max(peakLeft, std::fabs(left ? left[j] : l));
    peakRight = std::max(peakRight, std::fabs(right ? right[j] : r));
  }
  MergePeaks(peakLeft, peakRight);
}

void AWaveGen::ProcessResampled(float** outputs, int32_t channels, int32_t frames,
                                CSampleRateConverter& converter) {
  if (channels < 1 || frames < 1) return;
  converter.Process(outputs, channels, frames, *this);
}

void AWaveGen::ControlChange(int32_t controller, int32_t value) {
  const int32_t v = value & 0xFF;
  switch (controller & 0xFF) {
    case 1: Modulation(v); break;
    case 10: Pan(v); break;
    case 11: Expression(v); break;
    case 64: Hold(v); break;
    case 123: AllNotesOff(); break;
    default: break;
  }
}

float AWaveGen::TakePeakLevel(int32_t channel) {
  if (channel < 0 || channel > 1) return 0.0f;
  std::lock_guard<std::mutex> lock(m_meterMutex);
  const float peak = m_peaks[channel];
  m_peaks[channel] = 0.0f;
  return peak;
}

void AWaveGen::MergePeaks(float left, float right) {
  std::lock_guard<std::mutex> lock(m_meterMutex);
  m_peaks[0] = std::max(m_peaks[0], left);
  m_peaks[1] = std::max(m_peaks[1], right);
}

// ---------------------------------------------------------------- CWaveGen

std::unique_ptr<CWaveGen> CWaveGen::Create() { return Create(DefaultPartChainFactory()); }

std::unique_ptr<CWaveGen> CWaveGen::Create(const IPartChainFactory& factory) {
  return std::make_unique<CWaveGen>(factory);
}

CWaveGen::CWaveGen(const IPartChainFactory& factory) : AWaveGen(96000.0f), m_factory(factory) {
  // Room for the longest pass, so that rendering never allocates.
  for (auto& buffer : m_voiceBuffers) buffer.assign(kMaxBlock, 0.0f);
  for (auto& buffer : m_scratch) buffer.assign(kMaxBlock, 0.0f);
}

CWaveGen::~CWaveGen() { Stop(); }

int32_t CWaveGen::ActiveVoiceCount() {
  std::lock_guard<std::mutex> lock(m_engineMutex);
  return m_activeVoiceCount;
}

bool CWaveGen::IsStarted() {
  std::lock_guard<std::mutex> lock(m_engineMutex);
  return Running();
}

bool CWaveGen::BuildParts() {
  for (int p = 0; p < kPartCount; ++p) {
    Part& part = m_parts[p];
    // Release a previous run's part in teardown order: chain, handle, simulator.
    { PartChain old = std::move(part.chain); }
    part.chain = PartChain{};
    part.handle.reset();
    part.sim.reset();

    const bool voicePart = p < kVoiceCount;
    part.sim = std::make_unique<CVt6Sim>(m_sampleRate, voicePart ? CVt6Sim::Role::Voice : CVt6Sim::Role::Common,
                                         voicePart ? p : 0);
    part.handle = std::make_unique<CDspSimHandle>(part.sim.get());
    part.chain = m_factory.Create(*part.handle);
    if (!part.chain.Complete()) return false;

    PartChain& c = part.chain;
    part.handle->SetSampleRate(m_sampleRate);
    part.handle->Activate();
    part.sim->Setup();
    c.layer->SetDefaults();
    c.layer->Reset();
    c.assigner->Init();
    c.settings->Reset();
    c.arpeggiator->Init();
    c.arpeggiator->SetPlayOrder(true);
    // Defaults go straight to the layer: no code mapping, conversion or range test.
    for (int32_t id = 0; id < kPrmDbCount; ++id) c.layer->ApplyById(id, false, PrmDbGetEntry(id).defaultValue);
    c.layer->FinishRateChange();
    part.sim->StartMuteCountdown();
  }
  return true;
}

void CWaveGen::StartWorkerThread(int index) {
  m_workers[index].thread = std::thread([this, index] { WorkerMain(index); });
}

int32_t CWaveGen::UsableProcessors() const { return GT::UsableProcessorCount(); }

bool CWaveGen::Start() {
  std::lock_guard<std::mutex> lock(m_engineMutex);
  if (Running()) return true;
  try {
    if (!BuildParts()) {
      m_state = State::Stopped;
      return false;
    }
    // The calling thread renders too: one processor is its own.
    m_helpers = std::clamp<int32_t>(UsableProcessors() - 1, 0, kVoiceCount - 1);
    m_unclaimed.store(0, std::memory_order_relaxed);
    m_finished.store(0, std::memory_order_relaxed);
    {
      std::lock_guard<std::mutex> wakeLock(m_wakeMutex);
      m_quit = false;
    }
    for (int i = 0; i < kVoiceCount; ++i) {
      m_workers[i].spinMicroseconds = kWorkerSpinMicroseconds;
      StartWorkerThread(i);
    }
  } catch (const std::exception&) {
    // A thread that cannot be started (or memory that runs out) must not reach
    // the host: end the workers that did start and report failure.
    StopWorkers();
    m_state = State::Stopped;
    return false;
  }
  m_state = State::Started;
  return true;
}

void CWaveGen::StopWorkers() {
  {
    std::lock_guard<std::mutex> lock(m_wakeMutex);
    m_quit = true;
  }
  m_wakeCond.notify_all();
  for (CExec& worker : m_workers)
    if (worker.thread.joinable()) worker.thread.join();
}

bool CWaveGen::Stop() {
  // Under the engine mutex: a render in flight ends first, none starts meanwhile.
  std::lock_guard<std::mutex> lock(m_engineMutex);
  StopWorkers();
  for (Part& part : m_parts)
    if (part.handle) part.handle->Deactivate();
  if (m_state == State::Started) m_state = State::Stopped;
  return true;
}

void CWaveGen::SetSampleRate(float rate) {
  std::lock_guard<std::mutex> lock(m_engineMutex);
  // A rate that is not a positive number would make every rate correction divide by it.
  if (!(rate > 0.0f) || !std::isfinite(rate)) return;
  if (rate == m_sampleRate) return;
  if (Running()) {
    const int32_t rounded = GT::RoundToNearest(rate);
    for (Part& part : m_parts) {
      part.chain.layer->PrepareRateChange();
      part.chain.layer->SetSampleRate(rounded);
      part.sim->SetSampleRate(rate);
      part.chain.layer->FinishRateChange();
    }
  }
  // Parts built later take the stored rate.
  m_sampleRate = rate;
}

void CWaveGen::WriteSilence(float** outputs, int32_t channels, int32_t frames) {
  if (!outputs) return;
  for (int32_t c = 0; c < std::min<int32_t>(channels, 2); ++c)
    if (outputs[c]) std::fill(outputs[c], outputs[c] + frames, 0.0f);
}

void CWaveGen::Render(float** outputs, int32_t channels, int32_t frames) {
  if (frames < 0) frames = 0;
  std::lock_guard<std::mutex> lock(m_engineMutex);
  if (!Running()) {
    WriteSilence(outputs, channels, frames);
    return;
  }
  float* left = channels >= 1 && outputs ? outputs[0] : nullptr;
  float* right = channels >= 2 && outputs ? outputs[1] : nullptr;
  // Passes of at most kMaxBlock frames: the buffers never grow on this thread.
  int32_t done = 0;
  do {
    const int32_t n = std::min(frames - done, kMaxBlock);
    RenderPass(left ? left + done : m_scratch[0].data(), right ? right + done : m_scratch[1].data(), n);
    done += n;
  } while (done < frames);
}

void CWaveGen::RenderPass(float* left, float* right, int32_t frames) {
  const int32_t voices = m_activeVoiceCount;
  for (int i = 0; i < kVoiceCount; ++i) {
    IPartAssigner& assigner = *m_parts[i].chain.assigner;
    if (assigner.GetVoiceCount() != voices) assigner.ResetVoiceCount(voices);
    assigner.AdvanceClock(frames);
    if (i >= voices) {
      std::fill_n(m_voiceBuffers[2 * i].data(), frames, 0.0f);
      std::fill_n(m_voiceBuffers[2 * i + 1].data(), frames, 0.0f);
    }
  }

  // Publish the pass: a worker that claims a voice sees everything written before.
  m_passFrames = frames;
  m_passVoices = voices;
  m_finished.store(0, std::memory_order_relaxed);
  m_unclaimed.store((1u << voices) - 1u, std::memory_order_release);
  const int32_t helpers = std::min(voices - 1, m_helpers);
  if (helpers > 0 && frames >= kOfferFrames) {
    m_passCount.fetch_add(1, std::memory_order_seq_cst);
    // Workers waiting awake take part at once; a short pass is over before a
    // sleeping one could be scheduled.
    const int32_t asleep = helpers - m_spinning.load(std::memory_order_seq_cst);
    if (asleep > 0 && frames >= kWakeFrames) {
      // The lock orders the new count before a sleeper's test of it.
      { std::lock_guard<std::mutex> lock(m_wakeMutex); }
      if (asleep >= kVoiceCount - 1) {
        m_wakeCond.notify_all();
      } else {
        for (int32_t k = 0; k < asleep; ++k) m_wakeCond.notify_one();
      }
    }
  }
  {
    CDenormalGuard guard;  // voices render in the workers' floating-point modes wherever they run
    RenderClaimedVoices(voices - 1, true);
  }
  if (m_finished.load(std::memory_order_acquire) < voices) {
    // A worker is rendering the last voices: it is at work, so wait awake a little.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kCallerSpinMicroseconds);
    for (uint32_t i = 1; m_finished.load(std::memory_order_acquire) < voices; ++i) {
      if (i % 64 != 0) {
        _mm_pause();
      } else if (std::chrono::steady_clock::now() >= until) {
        std::unique_lock<std::mutex> lock(m_doneMutex);
        m_doneCond.wait(lock, [&] { return m_finished.load(std::memory_order_acquire) >= voices; });
        break;
      }
    }
  }

  CVt6Sim& common = *m_parts[kVoiceCount].sim;
  const float* inputs[2 * kVoiceCount];
  for (int32_t j = 0; j < frames; ++j) {
    for (int k = 0; k < 2 * kVoiceCount; ++k) inputs[k] = m_voiceBuffers[k].data() + j;
    common.RenderCommon(inputs, left + j, right + j);
  }
  if (frames > 0) MergePeaks(PeakOf(left, frames), PeakOf(right, frames));
}

bool CWaveGen::RenderClaimedVoices(int first, bool fromTop) {
  uint32_t bit = 1u << first;
  bool rendered = false;
  for (;;) {
    if (m_unclaimed.fetch_and(~bit, std::memory_order_acq_rel) & bit) {
      // The pass's fields are read before the voice counts as finished: the
      // calling thread may write the next pass's right after.
      const int32_t voices = m_passVoices;
      RenderVoice(std::countr_zero(bit), m_passFrames);
      rendered = true;
      const bool last = m_finished.fetch_add(1, std::memory_order_acq_rel) + 1 == voices;
      // Only the calling thread (the one claiming from the top) waits for the
      // last voice, so it never needs to wake itself.
      if (last && !fromTop) {
        // The calling thread may sleep waiting for this voice; the lock orders
        // the count before its test of it.
        { std::lock_guard<std::mutex> lock(m_doneMutex); }
        m_doneCond.notify_one();
      }
    }
    const uint32_t left = m_unclaimed.load(std::memory_order_relaxed);
    if (left == 0) return rendered;
    bit = fromTop ? std::bit_floor(left) : left & (~left + 1u);
  }
}

void CWaveGen::RenderVoice(int voice, int32_t frames) {
  CVt6Sim& sim = *m_parts[voice].sim;
  float* out0 = m_voiceBuffers[2 * voice].data();
  float* out1 = m_voiceBuffers[2 * voice + 1].data();
  if (voice == 0) {
    // Voice 0 carries the LFO the indicator shows.
    for (int32_t j = 0; j < frames; ++j) {
      sim.RenderVoice(voice, out0 + j, out1 + j);
      SampleLfoLed();
    }
  } else {
    for (int32_t j = 0; j < frames; ++j) sim.RenderVoice(voice, out0 + j, out1 + j);
  }
}

void CWaveGen::WorkerMain(int index) {
  CDenormalGuard guard;
  CExec& worker = m_workers[index];
  uint32_t seen = m_passCount.load(std::memory_order_acquire);
  // A worker waits awake for the next pass while passes come in quick
  // succession and need it: a wait that catches a pass, or a sleep that a pass
  // soon ends, restores the whole wait; a wait that ends empty or a pass with
  // no voice left for it halves the next, so a worker that is not needed (one
  // pass per host block, or more workers than voices) soon sleeps at once.
  for (;;) {
    if (SpinForPass(worker, seen)) {
      worker.spinMicroseconds = kWorkerSpinMicroseconds;
    } else {
      worker.spinMicroseconds /= 2;
      const auto asleep = std::chrono::steady_clock::now();
      {
        std::unique_lock<std::mutex> lock(m_wakeMutex);
        m_wakeCond.wait(lock, [&] { return m_quit || m_passCount.load(std::memory_order_acquire) != seen; });
        if (m_quit) return;
      }
      if (std::chrono::steady_clock::now() - asleep < std::chrono::microseconds(2 * kWorkerSpinMicroseconds))
        worker.spinMicroseconds = kWorkerSpinMicroseconds;
    }
    seen = m_passCount.load(std::memory_order_acquire);
    // Its own voice first: a voice that stays on one thread keeps its state in that cache.
    if (!RenderClaimedVoices(index, false)) worker.spinMicroseconds /= 2;
  }
}

bool CWaveGen::SpinForPass(const CExec& worker, uint32_t seen) {
  if (worker.spinMicroseconds <= 0) return false;
  m_spinning.fetch_add(1, std::memory_order_seq_cst);
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(worker.spinMicroseconds);
  bool arrived = false;
  for (uint32_t i = 1;; ++i) {
    if (m_passCount.load(std::memory_order_acquire) != seen) {
      arrived = true;
      break;
    }
    if (i % 64 != 0) {
      _mm_pause();
    } else if (std::chrono::steady_clock::now() >= until) {
      break;
    } else {
      std::this_thread::yield();  // a thread with work on this processor goes first
    }
  }
  m_spinning.fetch_sub(1, std::memory_order_seq_cst);
  return arrived;
}

float CWaveGen::GetLfoLedLevel(int32_t) {
  std::lock_guard<std::mutex> lock(m_ledMutex);
  return m_lfoLedMeter.GetLevel();
}

void CWaveGen::SampleLfoLed() {
  CDspSimHandle& handle = *m_parts[0].handle;
  const float marker = handle.ReadValue(0, kLfoMarkerRegister);
  const float level = handle.ReadValue(0, kLfoLevelRegister);
  std::lock_guard<std::mutex> lock(m_ledMutex);
  m_lfoLedMeter.Accumulate(marker, level);
}

void CWaveGen::SetParameter(uint32_t code, int32_t value) {
  if (code == kVoiceCountCode) {
    std::lock_guard<std::mutex> lock(m_engineMutex);
    // Only 1..8 voices exist; a count outside would make a render wait for
    // workers that are not there (0 would leave every gate open forever).
    m_activeVoiceCount = std::clamp<int32_t>(value, 1, kVoiceCount);
    return;
  }
  const std::optional<int32_t> found = ParamCodeMap::Lookup(code);
  if (!found) return;
  const int32_t id = *found;
  std::lock_guard<std::mutex> lock(m_engineMutex);
  if (!Running()) return;
  const PrmDbEntry& entry = PrmDbGetEntry(id);
  for (Part& part : m_parts) {
    PartChain& c = part.chain;
    int64_t apply = value;  // wide, so that an offset cannot overflow before the range test
    switch (id) {
      case kIdMasterTune: apply = int64_t{value} - 100; break;
      case kIdVco2SubRange: apply = int64_t{value} - 36; break;
      case kIdVco1Mod:
      case kIdVco2Mod:
      case kIdVcfEnvModSource: apply = std::min<int32_t>(value, 1); break;
      case kIdLfoKeyTrig: c.settings->SetKeyMode(value); break;
      case kIdArpeggioSw: c.settings->SetSwitch(value != 0, false); continue;
      case kIdArpeggioMode: c.settings->SetMode(value); continue;
      case kIdArpeggioRange: c.settings->SetRange(value); continue;
      case kIdDriftexType: c.settings->SetType(value, false); continue;
      case kIdDriftexDepth: c.settings->SetDepth(value, false); continue;
      default: break;
    }
    if (apply < entry.minimum || apply > entry.maximum) continue;
    c.layer->ApplyById(id, false, static_cast<int32_t>(apply));
    c.assigner->Refresh(kRefreshAssignModeAndLegato);
  }
}

void CWaveGen::ApplyToLayers(int32_t id, int32_t value) {
  for (Part& part : m_parts) part.chain.layer->ApplyById(id, false, value);
}

void CWaveGen::NoteOn(int32_t key, int32_t velocity) {
  std::lock_guard<std::mutex> lock(m_engineMutex);
  if (!Running()) return;
  for (Part& part : m_parts)
    part.chain.keyboard->NoteOn(static_cast<uint8_t>(key), static_cast<uint8_t>(velocity));
}

void CWaveGen::NoteOff(int32_t key, int32_t velocity) {
  std::lock_guard<std::mutex> lock(m_engineMutex);
  if (!Running()) return;
  for (Part& part : m_parts)
    part.chain.keyboard->NoteOff(static_cast<uint8_t>(key), static_cast<uint8_t>(velocity));
}

void CWaveGen::PitchBend(int32_t value) {
  std::lock_guard<std::mutex> lock(m_engineMutex);
  if (!Running()) return;
  const int32_t bend = static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
  ApplyToLayers(kIdPitchBend, std::clamp<int32_t>(bend, -8192, 8191));
}

void CWaveGen::Modulation(int32_t value) {
  std::lock_guard<std::mutex> lock(m_engineMutex);
  if (!Running() || value < 0 || value > 127) return;
  ApplyToLayers(kIdModulation, value);
}

void CWaveGen::Expression(int32_t value) {
  std::lock_guard<std::mutex> lock(m_engineMutex);
  if (!Running() || value < 0 || value > 127) return;
  ApplyToLayers(kIdExpression, value);
}

void CWaveGen::SetVolume(int32_t value) {
  std::lock_guard<std::mutex> lock(m_engineMutex);
  if (!Running() || value < 0 || value > 255) return;
  ApplyToLayers(kIdVolume, value);
}

void CWaveGen::SetTempo(int32_t tempoTimes10) {
  std::lock_guard<std::mutex> lock(m_engineMutex);
  if (!Running() || tempoTimes10 < 400 || tempoTimes10 > 3000) return;
  ApplyToLayers(kIdTempo, tempoTimes10);
}

void CWaveGen::Hold(int32_t flag) {
  std::lock_guard<std::mutex> lock(m_engineMutex);
  if (!Running()) return;
  for (Part& part : m_parts) part.chain.settings->SetHold(flag != 0, false);
}

void CWaveGen::AllNotesOff() {
  std::lock_guard<std::mutex> lock(m_engineMutex);
  if (!Running()) return;
  for (Part& part : m_parts) part.chain.keyboard->AllNotesOff();
}

void CWaveGen::ClockTick(int32_t) {
  std::lock_guard<std::mutex> lock(m_engineMutex);
  if (!Running()) return;
  for (Part& part : m_parts) {
    part.chain.keyboard->CountTick();
    part.chain.keyboard->ClockTick();
    part.chain.arpeggiator->Tick();
  }
}
