#include "engine/render/wave_gen.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>

#include "engine/params/generated/param_ids.h"
#include "engine/params/param_code_map.h"
#include "engine/params/param_db.h"
#include "engine/params/part_parameter.h"
#include "engine/render/denormal_guard.h"
#include "engine/resample/sample_rate_converter.h"
#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/voice_lanes.h"
#include "engine/sim/vt6_sim.h"
#include "toolkit/value_types.h"

static_assert(CRenderWorkers::kWorkerCount == CWaveGen::kVoiceCount, "one worker a voice");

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

float AWaveGen::TakePeakLevel(int32_t channel) { return m_peakMeter.Take(channel); }

// ---------------------------------------------------------------- CWaveGen

std::unique_ptr<CWaveGen> CWaveGen::Create(const SEngineThreads& threads) {
  return Create(DefaultPartChainFactory(), threads);
}

std::unique_ptr<CWaveGen> CWaveGen::Create(const IPartChainFactory& factory,
                                           const SEngineThreads& threads) {
  return std::make_unique<CWaveGen>(factory, threads);
}

CWaveGen::CWaveGen(const IPartChainFactory& factory, const SEngineThreads& threads)
    : AWaveGen(96000.0f),
      m_factory(factory),
      m_appliedRate(96000.0f),
      m_threads(threads),
      m_workers(*this, threads) {
  // Room for the longest pass, so that rendering never allocates.
  for (auto& buffer : m_voiceBuffers) buffer.assign(kMaxBlock, 0.0f);
  for (auto& buffer : m_scratch) buffer.assign(kMaxBlock, 0.0f);
  for (auto& buffer : m_ledSeen) buffer.assign(kMaxBlock, 0.0f);
  m_laneBlock = std::make_unique<VoiceLaneBlock>();
  m_voiceLanes = CVt6Sim::VoiceLanesSupported();
}

void CWaveGen::SetVoiceLanes(bool on) { m_voiceLanes = on && CVt6Sim::VoiceLanesSupported(); }

CWaveGen::~CWaveGen() { Stop(); }

bool CWaveGen::BuildParts() {
  // Requests so far are met by building at the rate asked for last.
  m_rateHandled.store(m_rateRequests.load(std::memory_order_acquire), std::memory_order_release);
  const float rate = SampleRate();
  for (int p = 0; p < kPartCount; ++p) {
    Part& part = m_parts[p];
    // Release a previous run's part in teardown order: chain, handle, simulator.
    { PartChain old = std::move(part.chain); }
    part.chain = PartChain{};
    part.handle.reset();
    part.sim.reset();

    const bool voicePart = p < kVoiceCount;
    part.sim = std::make_unique<CVt6Sim>(
        rate, voicePart ? CVt6Sim::Role::Voice : CVt6Sim::Role::Common, voicePart ? p : 0);
    part.handle = std::make_unique<CDspSimHandle>(part.sim.get());
    part.chain = m_factory.Create(*part.handle);
    if (!part.chain.Complete()) return false;

    PartChain& c = part.chain;
    part.handle->SetSampleRate(rate);
    part.handle->Activate();
    part.sim->Setup();
    c.layer->SetDefaults();
    c.layer->Reset();
    c.assigner->Init();
    c.settings->Reset();
    c.arpeggiator->Init();
    c.arpeggiator->SetPlayOrder(true);
    // Defaults go straight to the layer: no code mapping, conversion or range test.
    for (int32_t id = 0; id < kPrmDbCount; ++id)
      c.layer->ApplyById(id, false, PrmDbGetEntry(id).defaultValue);
    c.layer->FinishRateChange();
  }
  m_appliedRate.store(rate, std::memory_order_release);
  WarmUpParts();
  return true;
}

void CWaveGen::WarmUpParts() {
  // Nothing of it is heard: the moves of the start stand on their targets at once.
  CDenormalGuard guard;
  for (Part& part : m_parts) part.sim->LandRamps();
  float left = 0.0f, right = 0.0f;
  const float* silence[2 * kVoiceCount] = {};
  for (int p = 0; p < kVoiceCount; ++p) {
    for (int32_t j = 0; j < CVt6Sim::kStartupMuteSamples; ++j)
      m_parts[p].sim->RenderVoice(p, &left, &right);
  }
  for (int32_t j = 0; j < CVt6Sim::kStartupMuteSamples; ++j)
    m_parts[kVoiceCount].sim->RenderCommon(silence, &left, &right);
}

void CWaveGen::StartWorkerThread(int index) { m_workers.StartThread(index); }

int32_t CWaveGen::UsableProcessors() const {
  if (m_threads.usableProcessors) return m_threads.usableProcessors();
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int32_t>(n) : 1;
}

bool CWaveGen::Start() {
  std::lock_guard<std::mutex> life(m_lifecycleMutex);
  // Held while the parts are built: a render meanwhile is silent, events wait.
  std::lock_guard<std::mutex> lock(m_engineMutex);
  if (Running()) return true;
  DropDeferred();
  try {
    if (!BuildParts()) {
      m_state = State::Stopped;
      return false;
    }
    if (!m_preparedSim) {
      m_preparedSim = std::make_unique<CVt6Sim>(SampleRate(), CVt6Sim::Role::Voice, 0);
      m_preparedSim->Setup();
    }
    // The calling thread renders too: one processor is its own.
    m_workers.Reset(UsableProcessors() - 1);
    {
      std::lock_guard<std::mutex> rateLock(m_rateMutex);
      m_rateQuit = false;
    }
    m_rateThread = std::thread([this] { RateMain(); });
    for (int i = 0; i < kVoiceCount; ++i) StartWorkerThread(i);
  } catch (const std::exception&) {
    // A thread that cannot be started (or memory that runs out) must not reach
    // the host: end the threads that did start and report failure.
    StopWorkers();
    m_state = State::Stopped;
    return false;
  }
  m_rendered.store(false, std::memory_order_relaxed);
  m_state = State::Started;
  m_started.store(true, std::memory_order_release);
  return true;
}

void CWaveGen::StopWorkers() {
  {
    std::lock_guard<std::mutex> lock(m_rateMutex);
    m_rateQuit = true;
  }
  m_rateCond.notify_all();
  m_workers.Stop();
  if (m_rateThread.joinable()) m_rateThread.join();
}

bool CWaveGen::Stop() {
  std::lock_guard<std::mutex> life(m_lifecycleMutex);
  {
    // A render in flight ends first; later ones find the engine stopped and
    // leave the workers alone, so they are joined without the engine mutex.
    std::lock_guard<std::mutex> lock(m_engineMutex);
    for (Part& part : m_parts)
      if (part.handle) part.handle->Deactivate();
    if (m_state == State::Started) m_state = State::Stopped;
    m_started.store(false, std::memory_order_release);
    DropDeferred();
  }
  StopWorkers();
  return true;
}

void CWaveGen::SetSampleRate(float rate) {
  // A rate that is not a positive number would make every rate correction divide by it.
  if (!(rate > 0.0f) || !std::isfinite(rate)) return;
  if (rate == SampleRate()) return;
  if (!m_rendered.load(std::memory_order_acquire)) {
    // No stream runs yet (the engine was just started, or is not): the parts
    // follow at once, so that the first render is at this rate. The caller may
    // be the audio thread before its first block: while Start or Stop holds the
    // engine, the change goes the way of a running stream's instead.
    std::unique_lock<std::mutex> lock(m_engineMutex, std::try_to_lock);
    if (lock.owns_lock() && !m_rendered.load(std::memory_order_relaxed)) {
      CDenormalGuard guard;
      m_sampleRate.store(rate, std::memory_order_release);
      const uint32_t request = m_rateRequests.fetch_add(1, std::memory_order_acq_rel) + 1;
      if (Running()) {
        ChangePartsRate(rate, nullptr);
        WarmUpParts();  // the change cleared the program's state
      }
      m_rateHandled.store(request, std::memory_order_release);
      return;
    }
  }
  // Parts built later take this rate; started parts switch once the rate
  // thread has made its constants.
  m_sampleRate.store(rate, std::memory_order_release);
  m_rateRequests.fetch_add(1, std::memory_order_release);
  WakeRateThread();
}

void CWaveGen::WakeRateThread() {
  // Taking the lock orders the request before the rate thread's test of it, so
  // that the wake cannot fall between its test and its sleep. Whoever holds the
  // lock now (the rate thread testing, Start or Stop), the caller does not wait
  // for it: the wake is owed, and the next block's AdoptPreparedRate tries again.
  std::unique_lock<std::mutex> lock(m_rateMutex, std::try_to_lock);
  if (!lock.owns_lock()) {
    m_rateWakeOwed.store(true, std::memory_order_release);
    return;
  }
  lock.unlock();
  m_rateCond.notify_one();
}

void CWaveGen::RateMain() {
  std::unique_lock<std::mutex> wait(m_rateMutex);
  for (;;) {
    const uint32_t seen = m_rateRequests.load(std::memory_order_acquire);
    if (seen != m_rateHandled.load(std::memory_order_acquire) &&
        seen != m_preparedRequest.load(std::memory_order_acquire)) {
      wait.unlock();
      PrepareRate();
      wait.lock();
      continue;
    }
    m_rateCond.wait(
        wait, [&] { return m_rateQuit || m_rateRequests.load(std::memory_order_acquire) != seen; });
    if (m_rateQuit) return;
  }
}

void CWaveGen::PrepareRate() {
  std::lock_guard<std::mutex> lock(m_prepareMutex);
  // The count is read before the rate: constants made for a later rate than the
  // count says are made again for that count, never adopted for an older one.
  const uint32_t request = m_rateRequests.load(std::memory_order_acquire);
  if (!m_preparedSim || request == m_preparedRequest.load(std::memory_order_acquire)) return;
  const float rate = SampleRate();
  // A switch reading the simulator takes a few microseconds at a block boundary.
  for (int32_t free = 0; !m_preparedUse.compare_exchange_weak(free, 1, std::memory_order_acq_rel);
       free = 0)
    std::this_thread::yield();
  {
    CDenormalGuard guard;  // the audio thread's modes: the same constants as a change in place
    m_preparedSim->SetSampleRate(rate);
  }
  m_preparedRequest.store(request, std::memory_order_release);
  m_preparedUse.store(0, std::memory_order_release);
}

float CWaveGen::AdoptPreparedRate() {
  if (m_rateWakeOwed.exchange(false, std::memory_order_acq_rel)) WakeRateThread();
  const uint32_t wanted = m_rateRequests.load(std::memory_order_acquire);
  // A rate asked for since the last call waits for the next one at least: where a
  // change lands must not hang on how quickly the rate thread got to it.
  const bool askedBefore = wanted == m_requestsSeenBySwitch;
  m_requestsSeenBySwitch = wanted;
  if (askedBefore && m_rateHandled.load(std::memory_order_acquire) != wanted &&
      m_preparedRequest.load(std::memory_order_acquire) == wanted) {
    // Start or Stop holding the engine, or the rate thread writing the
    // constants again, make the switch wait for a later block.
    std::unique_lock<std::mutex> lock(m_engineMutex, std::try_to_lock);
    int32_t free = 0;
    if (lock.owns_lock() && Running() &&
        m_preparedUse.compare_exchange_strong(free, 2, std::memory_order_acq_rel)) {
      if (m_preparedRequest.load(std::memory_order_acquire) == wanted) {
        ChangePartsRate(m_preparedSim->SampleRate(), m_preparedSim.get());
        m_rateHandled.store(wanted, std::memory_order_release);
      }
      m_preparedUse.store(0, std::memory_order_release);
    }
  }
  return m_appliedRate.load(std::memory_order_acquire);
}

void CWaveGen::ChangePartsRate(float rate, const CVt6Sim* prepared) {
  if (rate == m_appliedRate.load(std::memory_order_relaxed)) return;
  const int32_t rounded = GT::RoundToNearest(rate);
  for (Part& part : m_parts) {
    part.chain.layer->PrepareRateChange();
    part.chain.layer->SetSampleRate(rounded);
    if (prepared)
      part.sim->AdoptRate(*prepared);
    else
      part.sim->SetSampleRate(rate);
    part.chain.layer->FinishRateChange();
  }
  m_appliedRate.store(rate, std::memory_order_release);
}

void CWaveGen::WriteSilence(float** outputs, int32_t channels, int32_t frames) {
  if (!outputs) return;
  for (int32_t c = 0; c < std::min<int32_t>(channels, 2); ++c)
    if (outputs[c]) std::fill(outputs[c], outputs[c] + frames, 0.0f);
}

void CWaveGen::Render(float** outputs, int32_t channels, int32_t frames) {
  if (frames < 0) frames = 0;
  std::unique_lock<std::mutex> lock(m_engineMutex, std::try_to_lock);
  if (!lock.owns_lock() || !Running()) {
    // Another thread rebuilds the engine.
    WriteSilence(outputs, channels, frames);
    return;
  }
  ApplyDeferred();
  if (!m_rendered.load(std::memory_order_relaxed)) {
    // Nothing has been heard yet of what the start and the events before this first render
    // set moving: it stands where it was going, and the first block sounds like any other.
    for (Part& part : m_parts) part.sim->LandRamps();
    m_rendered.store(true, std::memory_order_relaxed);
  }
  m_workers.FollowCallerPriority();
  float* left = channels >= 1 && outputs ? outputs[0] : nullptr;
  float* right = channels >= 2 && outputs ? outputs[1] : nullptr;
  // Passes of at most kMaxBlock frames: the buffers never grow on this thread.
  int32_t done = 0;
  do {
    const int32_t n = std::min(frames - done, kMaxBlock);
    RenderPass(left ? left + done : m_scratch[0].data(), right ? right + done : m_scratch[1].data(),
               n);
    done += n;
  } while (done < frames);
}

void CWaveGen::RenderPass(float* left, float* right, int32_t frames) {
  const int32_t voices = m_activeVoiceCount.load(std::memory_order_relaxed);
  for (int i = 0; i < kVoiceCount; ++i) {
    IPartAssigner& assigner = *m_parts[i].chain.assigner;
    if (assigner.GetVoiceCount() != voices) assigner.ResetVoiceCount(voices);
    assigner.AdvanceClock(frames);
    if (i >= voices) {
      std::fill_n(m_voiceBuffers[2 * i].data(), frames, 0.0f);
      std::fill_n(m_voiceBuffers[2 * i + 1].data(), frames, 0.0f);
    }
  }

  // A voice at rest is skipped for the whole pass here and only the others are claimed.
  // A skipped voice's samples are 0 and its buffers unused: voice 0's two take the
  // indicator's registers, frame by frame, as its LFO runs on at rest while the
  // indicator is read (not at all when no editor shows it). A claimed voice
  // may still rest (it costs a few nanoseconds a frame): only sounding voices are work
  // worth waking a worker for.
  const uint32_t readings = m_ledReadings.load(std::memory_order_relaxed);
  if (readings != m_ledReadingsSeen) {
    m_ledReadingsSeen = readings;
    m_framesSinceLedReading = 0;
  }
  const bool ledWatched = m_framesSinceLedReading < kLedWatchFrames;
  m_framesSinceLedReading += frames;
  uint32_t claim = 0;
  int32_t sounding = 0;
  CVt6Sim* resting[kVoiceCount];
  int restingVoices[kVoiceCount];
  int restingCount = 0;
  for (int i = 0; i < voices; ++i) {
    CVt6Sim& sim = *m_parts[i].sim;
    static constexpr int kLedRegisters[2] = {CLfoLedMeter::kMarkerRegister,
                                             CLfoLedMeter::kLevelRegister};
    float* const led[2] = {m_voiceBuffers[0].data(), m_voiceBuffers[1].data()};
    const bool watch = i == 0 && ledWatched;
    if (sim.SkipVoiceAtRest(i, frames, watch ? kLedRegisters : nullptr, watch ? led : nullptr)) {
      if (watch) {
        for (int32_t j = 0; j < frames; ++j) m_lfoLedMeter.Accumulate(led[0][j], led[1][j]);
      }
      resting[restingCount] = &sim;
      restingVoices[restingCount++] = i;
      continue;
    }
    claim |= 1u << i;
    sounding += sim.VoiceAtRest(i) ? 0 : 1;
  }

  // What a resting voice's wake would step alone, all of them together once they owe enough.
  if (restingCount > 0) {
    CDenormalGuard guard;
    CVt6Sim::CatchUpResting(resting, restingVoices, restingCount);
  }

  uint32_t alone = claim;
  if (m_voiceLanes) {
    alone = RenderLanes(claim, frames);
    sounding -= std::popcount(claim & ~alone);
  }
  m_workers.RunPass(alone, frames, sounding);

  CVt6Sim& common = *m_parts[kVoiceCount].sim;
  // The stage reads the first sample of each voice's pair; skipped voices gave zeros.
  bool silent = true;
  for (int i = 0; i < voices && silent; ++i) {
    if (!(claim & (1u << i))) continue;
    const float* samples = m_voiceBuffers[2 * i].data();
    for (int32_t j = 0; j < frames && silent; ++j) silent = samples[j] == 0.0f;
  }
  if (silent && common.RenderCommonAtRest(frames, left, right)) {
    m_peakMeter.MergeBlock(left, right, frames);
    return;
  }
  // A skipped voice has no samples in its buffers: the stage takes 0 for it.
  const float* buffers[2 * kVoiceCount];
  for (int k = 0; k < 2 * kVoiceCount; ++k) {
    const bool rendered = k / 2 >= voices || (claim & (1u << (k / 2))) != 0;
    buffers[k] = rendered ? m_voiceBuffers[k].data() : nullptr;
  }
  const float* inputs[2 * kVoiceCount];
  for (int32_t j = 0; j < frames; ++j) {
    for (int k = 0; k < 2 * kVoiceCount; ++k) inputs[k] = buffers[k] ? buffers[k] + j : nullptr;
    common.RenderCommon(inputs, left + j, right + j);
  }
  m_peakMeter.MergeBlock(left, right, frames);
}

uint32_t CWaveGen::RenderLanes(uint32_t claim, int32_t frames) {
  CVt6Sim* sims[kVoiceCount];
  int voices[kVoiceCount];
  float* out0[kVoiceCount];
  float* out1[kVoiceCount];
  int count = 0, watchLane = -1;
  uint32_t lanes = 0;
  for (int i = 0; i < kVoiceCount; ++i) {
    if (!(claim & (1u << i))) continue;
    CVt6Sim& sim = *m_parts[i].sim;
    if (!sim.VoiceReadyForLanes(i)) continue;
    // The lanes share one program per oscillator.
    if (count > 0 &&
        (sim.programSelection[CVt6Sim::kProgOsc1] !=
             sims[0]->programSelection[CVt6Sim::kProgOsc1] ||
         sim.programSelection[CVt6Sim::kProgOsc2] != sims[0]->programSelection[CVt6Sim::kProgOsc2]))
      continue;
    if (i == 0) watchLane = count;
    sims[count] = &sim;
    voices[count] = i;
    out0[count] = m_voiceBuffers[2 * i].data();
    out1[count] = m_voiceBuffers[2 * i + 1].data();
    lanes |= 1u << i;
    ++count;
  }
  if (count < kMinLaneVoices) return claim;
  static constexpr int kLedRegisters[2] = {CLfoLedMeter::kMarkerRegister,
                                           CLfoLedMeter::kLevelRegister};
  float* const seen[2] = {m_ledSeen[0].data(), m_ledSeen[1].data()};
  CDenormalGuard guard;
  CVt6Sim::RenderVoicesInLanes(*m_laneBlock, sims, voices, count, frames, out0, out1, watchLane,
                               kLedRegisters, seen);
  // Voice 0 carries the LFO the indicator shows.
  if (watchLane >= 0) {
    for (int32_t j = 0; j < frames; ++j) m_lfoLedMeter.Accumulate(seen[0][j], seen[1][j]);
  }
  return claim & ~lanes;
}

void CWaveGen::RenderPassVoice(int voice, int32_t frames) {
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

float CWaveGen::GetLfoLedLevel(int32_t) {
  m_ledReadings.fetch_add(1, std::memory_order_relaxed);
  return m_lfoLedMeter.GetLevel();
}

void CWaveGen::SampleLfoLed() {
  CDspSimHandle& handle = *m_parts[0].handle;
  const float marker = handle.ReadValue(0, CLfoLedMeter::kMarkerRegister);
  const float level = handle.ReadValue(0, CLfoLedMeter::kLevelRegister);
  m_lfoLedMeter.Accumulate(marker, level);
}

// ---------------------------------------------------------------- events

void CWaveGen::Post(const Event& event) {
  std::unique_lock<std::mutex> lock(m_engineMutex, std::try_to_lock);
  if (lock.owns_lock()) {
    if (Running()) {
      ApplyDeferred();  // what waited goes first
      Apply(event);
      return;
    }
    if (!Running()) {
      // Nothing reaches the parts of an engine that is not started; the voice
      // count is kept for the next start.
      if (event.op == Event::Op::Parameter && event.code == kVoiceCountCode)
        m_activeVoiceCount.store(std::clamp<int32_t>(event.a, 1, kVoiceCount),
                                 std::memory_order_release);
      return;
    }
  }
  std::lock_guard<std::mutex> ring(m_deferredMutex);
  if (m_deferredCount == kDeferredEvents) {
    m_droppedEvents.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  m_deferred[static_cast<size_t>((m_deferredFirst + m_deferredCount) % kDeferredEvents)] = event;
  ++m_deferredCount;
  m_anyDeferred.store(true, std::memory_order_release);
}

void CWaveGen::ApplyDeferred() {
  if (!m_anyDeferred.load(std::memory_order_acquire)) return;
  for (;;) {
    Event event;
    {
      std::lock_guard<std::mutex> ring(m_deferredMutex);
      if (m_deferredCount == 0) {
        m_anyDeferred.store(false, std::memory_order_relaxed);
        return;
      }
      event = m_deferred[static_cast<size_t>(m_deferredFirst)];
      m_deferredFirst = (m_deferredFirst + 1) % kDeferredEvents;
      --m_deferredCount;
    }
    Apply(event);
  }
}

void CWaveGen::DropDeferred() {
  std::lock_guard<std::mutex> ring(m_deferredMutex);
  m_deferredFirst = 0;
  m_deferredCount = 0;
  m_anyDeferred.store(false, std::memory_order_relaxed);
}

void CWaveGen::Apply(const Event& event) {
  switch (event.op) {
    case Event::Op::Parameter: SetParameterNow(event.code, event.a); break;
    case Event::Op::NoteOff:
      for (Part& part : m_parts)
        part.chain.keyboard->NoteOff(static_cast<uint8_t>(event.a), static_cast<uint8_t>(event.b));
      break;
    case Event::Op::NoteOn:
      for (Part& part : m_parts)
        part.chain.keyboard->NoteOn(static_cast<uint8_t>(event.a), static_cast<uint8_t>(event.b));
      break;
    case Event::Op::PitchBend: ApplyToLayers(PrmId::kPitchBend, event.a); break;
    case Event::Op::Tempo: ApplyToLayers(PrmId::kTempo, event.a); break;
    case Event::Op::ClockTick:
      for (Part& part : m_parts) {
        part.chain.keyboard->CountTick();
        part.chain.keyboard->ClockTick();
        part.chain.arpeggiator->Tick();
      }
      break;
    case Event::Op::Modulation: ApplyToLayers(PrmId::kModulationCc1, event.a); break;
    case Event::Op::Volume: ApplyToLayers(PrmId::kVolume, event.a); break;
    case Event::Op::Expression: ApplyToLayers(PrmId::kExpressionCc11, event.a); break;
    case Event::Op::Hold:
      for (Part& part : m_parts) part.chain.settings->SetHold(event.a != 0, false);
      break;
    case Event::Op::AllNotesOff:
      for (Part& part : m_parts) part.chain.keyboard->AllNotesOff();
      break;
  }
}

void CWaveGen::SetParameter(uint32_t code, int32_t value) {
  // A code the map does not hold changes nothing, now or later.
  if (code != kVoiceCountCode && !ParamCodeMap::Lookup(code)) return;
  Post({Event::Op::Parameter, code, value, 0});
}

void CWaveGen::SetParameterNow(uint32_t code, int32_t value) {
  if (code == kVoiceCountCode) {
    // Only 1..8 voices exist; a count outside would make a render wait for
    // workers that are not there (0 would leave every gate open forever).
    const int32_t voices = std::clamp<int32_t>(value, 1, kVoiceCount);
    m_activeVoiceCount.store(voices, std::memory_order_release);
    // The assigners follow at once, so that a note right after the change is
    // assigned among the new voices and not lost to a later reset.
    for (int i = 0; i < kVoiceCount; ++i) {
      IPartAssigner& assigner = *m_parts[i].chain.assigner;
      if (assigner.GetVoiceCount() != voices) assigner.ResetVoiceCount(voices);
    }
    return;
  }
  const std::optional<int32_t> found = ParamCodeMap::Lookup(code);
  if (!found) return;
  for (Part& part : m_parts) ApplyPartParameter(part.chain, *found, value);
}

void CWaveGen::ApplyToLayers(int32_t id, int32_t value) {
  for (Part& part : m_parts) part.chain.layer->ApplyById(id, false, value);
}

void CWaveGen::NoteOn(int32_t key, int32_t velocity) {
  Post({Event::Op::NoteOn, 0, key, velocity});
}

void CWaveGen::NoteOff(int32_t key, int32_t velocity) {
  Post({Event::Op::NoteOff, 0, key, velocity});
}

void CWaveGen::PitchBend(int32_t value) {
  const int32_t bend = static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
  Post({Event::Op::PitchBend, 0, std::clamp<int32_t>(bend, -8192, 8191), 0});
}

void CWaveGen::Modulation(int32_t value) {
  if (value < 0 || value > 127) return;
  Post({Event::Op::Modulation, 0, value, 0});
}

void CWaveGen::Expression(int32_t value) {
  if (value < 0 || value > 127) return;
  Post({Event::Op::Expression, 0, value, 0});
}

void CWaveGen::SetVolume(int32_t value) {
  if (value < 0 || value > 255) return;
  Post({Event::Op::Volume, 0, value, 0});
}

void CWaveGen::SetTempo(int32_t tempoTimes10) {
  if (tempoTimes10 < 400 || tempoTimes10 > 3000) return;
  Post({Event::Op::Tempo, 0, tempoTimes10, 0});
}

void CWaveGen::Hold(int32_t flag) { Post({Event::Op::Hold, 0, flag, 0}); }

void CWaveGen::AllNotesOff() { Post({Event::Op::AllNotesOff, 0, 0, 0}); }

void CWaveGen::ClockTick(int32_t) { Post({Event::Op::ClockTick, 0, 0, 0}); }
