#include "instance/event_scheduler.h"

#include <algorithm>
#include <cstring>

#include "engine/render/denormal_guard.h"
#include "instance/cc_assign_table.h"
#include "toolkit/processor_count.h"
#include "toolkit/value_types.h"

namespace {

// The engine sizes its workers by the processors this process may run on and gives them
// the render thread's priority; both are platform services the engine does not link.
std::unique_ptr<AWaveGen> MakeProductEngine() {
  SEngineThreads threads;
  threads.usableProcessors = &GT::UsableProcessorCount;
  threads.currentPriority = [] { return GT::CurrentThreadPriority().Packed(); };
  threads.setPriority = [](uint64_t packed) {
    return GT::SetCurrentThreadPriority(GT::ThreadPriority::Unpack(packed));
  };
  return CWaveGen::Create(threads);
}

bool IsNoteOn(uint8_t status) { return (status & 0xF0) == 0x90; }
bool IsNoteOff(uint8_t status) { return (status & 0xF0) == 0x80; }

}  // namespace

CEventScheduler::CEventScheduler(const CCcAssignTable& rows, EngineFactory factory)
    : m_table(rows),
      m_engineFactory(factory ? std::move(factory) : EngineFactory(&MakeProductEngine)) {
  // Fixed capacities: no queue grows afterwards, so no producer allocates and the audio thread
  // does not either. A block's list holds the merged rows, the deferred events and both queues.
  m_audioIncoming.reserve(kQueueCapacity);
  m_audioHost.reserve(kQueueCapacity);
  m_audioCurrent.reserve(2 * kQueueCapacity + kTrackedRows);
  m_audioDeferred.reserve(2 * kQueueCapacity + kTrackedRows);
}

CEventScheduler::~CEventScheduler() {
  if (m_engine) m_engine->Stop();
}

int32_t CEventScheduler::EngineRateOfIndex(int32_t index) {
  static const int32_t kRates[] = {96000, 88200, 48000, 44100};
  // The script keeps the index in 0..3; anything else from outside is held to the table.
  return kRates[std::clamp<int32_t>(index, 0, 3)];
}

void CEventScheduler::StartEngine(std::optional<int32_t> rateIndex) {
  if (m_engine) m_engine->Stop();
  m_engine = m_engineFactory();
  if (m_engine) m_engine->Start();

  int32_t rate = m_engineRate;
  if (m_engine) rate = static_cast<int32_t>(GT::RoundToNearest(m_engine->SampleRate()));
  if (rateIndex) rate = EngineRateOfIndex(*rateIndex);
  m_engineRate = rate;
  m_requestedRate = rate;
  m_converter.SetSourceRate(rate);
  m_converterSourceRate = rate;
  if (m_engine) m_engine->SetSampleRate(static_cast<float>(rate));
}

void CEventScheduler::StopEngine() {
  if (m_engine) {
    m_engine->Stop();
    m_engine.reset();
  }
}

void CEventScheduler::ClearPending() {
  for (auto& pending : m_enginePending) pending = false;
  m_anyEnginePending = false;
}

void CEventScheduler::ClearQueues() {
  std::lock_guard<std::mutex> lock(m_audioMutex);
  m_audioIncoming.clear();
  m_audioHost.clear();
  m_audioCurrent.clear();
  m_audioDeferred.clear();
}

void CEventScheduler::MergeRow(int entry, int32_t number) {
  if (entry < 0 || entry >= kTrackedRows) {
    if (entry >= 0) QueueIntegerParameter(m_table.GetCode(entry), number, 0);
    return;
  }
  // Counted first: a block that takes this value sees every event it supersedes as superseded.
  // Merges take turns through the conductor's gate, so a plain increment is enough.
  m_mergeCount[entry].store(m_mergeCount[entry].load(std::memory_order_relaxed) + 1,
                            std::memory_order_release);
  m_engineValue[entry].store(number, std::memory_order_relaxed);
  m_enginePending[entry].store(true, std::memory_order_release);
  m_anyEnginePending.store(true, std::memory_order_release);
}

bool CEventScheduler::AppendBounded(std::vector<ConductorEvent>& queue, const ConductorEvent& event,
                                    size_t limit) {
  if (queue.size() >= std::min(limit, queue.capacity())) {
    m_droppedEvents.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  queue.push_back(event);
  return true;
}

void CEventScheduler::Append(const ConductorEvent& event) {
  std::lock_guard<std::mutex> lock(m_audioMutex);
  AppendBounded(m_audioIncoming, event, kQueueCapacity);
}

void CEventScheduler::QueueEvent(const ConductorEvent& event, bool fromAudioThread) {
  if (fromAudioThread)
    AppendBounded(m_audioHost, event, kQueueCapacity);
  else
    Append(event);
}

void CEventScheduler::QueueHostChange(ConductorEvent event, bool fromAudioThread) {
  const int entry = m_table.FindByCode(event.code);
  if (entry >= 0 && entry < kTrackedRows) {
    event.hostChange = true;
    event.mergeCount = m_mergeCount[entry].load(std::memory_order_acquire);
  }
  QueueEvent(event, fromAudioThread);
}

bool CEventScheduler::IsSuperseded(const ConductorEvent& event) const {
  if (!event.hostChange) return false;
  const int entry = m_table.FindByCode(event.code);
  return entry >= 0 && entry < kTrackedRows &&
         m_mergeCount[entry].load(std::memory_order_acquire) != event.mergeCount;
}

void CEventScheduler::QueueEngineMidi(uint8_t status, uint8_t data1, uint8_t data2) {
  ConductorEvent event;
  event.kind = ConductorEvent::kMidi;
  event.status = status;
  event.data1 = std::min<uint8_t>(data1, 0x7F);
  event.data2 = std::min<uint8_t>(data2, 0x7F);
  NormalizeMidiEvent(event);
  Append(event);
}

void CEventScheduler::QueueIntegerParameter(int32_t code, int32_t value, int32_t offset) {
  ConductorEvent event;
  event.kind = ConductorEvent::kInteger;
  event.offset = std::max(offset, 0);
  event.code = code;
  event.integer = value;
  Append(event);
}

void CEventScheduler::QueueAllSoundOff() {
  ConductorEvent event;
  event.status = 0xB0;
  event.data1 = 120;
  event.data2 = 0;
  NormalizeMidiEvent(event);
  Append(event);
}

bool CEventScheduler::NormalizedToEngineValue(int32_t code, float normalized,
                                              int32_t& value) const {
  const int entry = m_table.FindByCode(code);
  if (entry < 0 || !m_table.GetValue(entry)) return false;
  value = m_table.NormalizedToInteger(entry, normalized);
  return true;
}

void CEventScheduler::NormalizeMidiEvent(ConductorEvent& event) const {
  if (IsNoteOn(event.status)) {
    if (event.data2 == 0) {
      event.status = static_cast<uint8_t>(0x80 | (event.status & 0x0F));
      event.data2 = 64;
    }
    if (!m_velocitySense) event.data2 = 100;
  } else if (IsNoteOff(event.status)) {
    if (!m_velocitySense) event.data2 = 64;
  }
}

bool CEventScheduler::SetHostSampleRate(int32_t rate) {
  m_converterHostRate = rate;
  const bool ok = m_converter.SetHostRate(rate);
  if (ok) {
    m_clockPosition = 0;
    m_noteCount = 0;
  }
  return ok;
}

int32_t CEventScheduler::TempoTimes10(double tempo) {
  const double rounded = GT::RoundToNearest(tempo * 10.0);
  if (rounded > 2147483647.0) return 2147483647;
  if (!(rounded >= -2147483647.0)) return -2147483647;  // also not a number
  return static_cast<int32_t>(rounded);
}

int64_t CEventScheduler::TickInterval(int32_t hostRate, int32_t tempo10) {
  if (tempo10 <= 0 || hostRate <= 0) return 0;
  // hostRate x 60e9 / tempo10 / 24, with both truncations folded into one division
  // (60e9 / 24 is whole), which cannot overflow for any 32-bit rate.
  const int64_t interval = static_cast<int64_t>(hostRate) * 2500000000LL / tempo10;
  return std::max(interval, kClockUnit);
}

void CEventScheduler::RenderStretch(float** outputs, int32_t channels, int32_t begin, int32_t end) {
  if (!m_engine || end <= begin) return;
  float* pointers[kMaxChannels];
  const int32_t count = std::min(channels, kMaxChannels);
  for (int32_t c = 0; c < count; ++c) pointers[c] = outputs[c] + begin;
  m_engine->ProcessResampled(pointers, count, end - begin, m_converter);
}

void CEventScheduler::Tick(int32_t sample) {
  if (m_engine) m_engine->ClockTick(sample);
}

void CEventScheduler::Dispatch(const ConductorEvent& event) {
  switch (event.kind) {
    case ConductorEvent::kMidi:
      switch (event.status & 0xF0) {
        case 0x80:
          --m_noteCount;
          if (m_engine) m_engine->NoteOff(event.data1, event.data2);
          break;
        case 0x90:
          ++m_noteCount;
          if (m_engine) m_engine->NoteOn(event.data1, event.data2);
          break;
        case 0xA0:
          if (m_engine) m_engine->PolyPressure(event.data1, event.data2);
          break;
        case 0xB0:
          if (m_engine) m_engine->ControlChange(event.data1, event.data2);
          break;
        case 0xC0:
          if (m_engine) m_engine->ProgramChange(event.data1);
          break;
        case 0xD0:
          if (m_engine) m_engine->ChannelPressure(event.data1);
          break;
        case 0xE0:
          if (m_engine) m_engine->PitchBend((event.data2 - 64) * 128 + event.data1);
          break;
        default: break;  // system messages and stray data bytes
      }
      break;
    case ConductorEvent::kNormalized: {
      int32_t value = 0;
      if (m_engine && !IsSuperseded(event) &&
          NormalizedToEngineValue(event.code, event.normalized, value))
        m_engine->SetParameter(static_cast<uint32_t>(event.code), value);
      break;
    }
    case ConductorEvent::kInteger:
      if (m_engine && !IsSuperseded(event))
        m_engine->SetParameter(static_cast<uint32_t>(event.code), event.integer);
      break;
    default: break;
  }
}

void CEventScheduler::FollowEngineRate() {
  const int32_t wantedRate = m_engineRate;
  int32_t renderRate = wantedRate;
  if (m_engine) {
    // The engine keeps its old rate until the new one's constants are ready (an engine that
    // needs none switches at once), and switches only here, between two host blocks; the
    // converter switches with it.
    if (wantedRate != m_requestedRate) {
      m_requestedRate = wantedRate;
      m_engine->SetSampleRate(static_cast<float>(wantedRate));
    }
    renderRate = static_cast<int32_t>(GT::RoundToNearest(m_engine->AdoptPreparedRate()));
  }
  if (renderRate == m_converterSourceRate) return;
  m_converterSourceRate = renderRate;
  if (m_converter.SetSourceRate(renderRate)) {
    m_clockPosition = 0;
    m_noteCount = 0;
  }
}

int32_t CEventScheduler::ApplyTransport(const TransportInfo& transport) {
  const int32_t tempo10 = TempoTimes10(transport.tempo);
  if (m_engine) {
    m_engine->SetTransportFlags(transport.playing);
    if (tempo10 != m_lastTempo && transport.tempoValid) {
      m_lastTempo = tempo10;
      m_engine->SetTempo(tempo10);
    }
    m_engine->SetSongPosition(transport.ppqPosition);
    m_engine->SetCycle(transport.cycleValid, transport.cycleStart, transport.cycleEnd);
  } else if (tempo10 != m_lastTempo && transport.tempoValid) {
    m_lastTempo = tempo10;
  }
  return tempo10;
}

size_t CEventScheduler::GatherAndOrder(int32_t n) {
  // This block's events: those deferred from the last block, the other producers' (a producer
  // holds the lock only to append; when one holds it now, its events wait for the next block),
  // the host's merged parameter changes, then the host's own event list.
  m_audioCurrent.clear();
  for (const ConductorEvent& event : m_audioDeferred)
    AppendBounded(m_audioCurrent, event, m_audioCurrent.capacity());
  {
    std::unique_lock<std::mutex> lock(m_audioMutex, std::try_to_lock);
    if (lock.owns_lock()) {
      for (const ConductorEvent& event : m_audioIncoming)
        AppendBounded(m_audioCurrent, event, m_audioCurrent.capacity());
      m_audioIncoming.clear();
    }
  }
  // In table order: a level pair's source comes before its level, which sets the sound last.
  const int rows = m_anyEnginePending.exchange(false, std::memory_order_acq_rel)
                       ? std::min(m_table.GetCount(), kTrackedRows)
                       : 0;
  for (int entry = 0; entry < rows; ++entry) {
    if (!m_enginePending[entry].exchange(false, std::memory_order_acq_rel)) continue;
    ConductorEvent parameter;
    parameter.kind = ConductorEvent::kInteger;
    parameter.code = m_table.GetCode(entry);
    parameter.integer = m_engineValue[entry].load(std::memory_order_relaxed);
    AppendBounded(m_audioCurrent, parameter, m_audioCurrent.capacity());
  }
  for (const ConductorEvent& event : m_audioHost)
    AppendBounded(m_audioCurrent, event, m_audioCurrent.capacity());
  m_audioHost.clear();

  // Ordering: offsets become non-decreasing and a note-on comes at least one sample after a
  // note-off listed ahead of it; events only ever move later.
  const size_t count = m_audioCurrent.size();
  size_t stop = count;
  int32_t prev = -1, lastOff = -1;
  for (size_t i = 0; i < count; ++i) {
    ConductorEvent& event = m_audioCurrent[i];
    int32_t t = event.offset;
    if (event.kind == ConductorEvent::kMidi) {
      if (IsNoteOn(event.status)) {
        if (t <= lastOff) t = lastOff + 1;
      } else if (IsNoteOff(event.status)) {
        lastOff = t;
      }
    }
    if (t <= prev) t = prev;
    event.offset = t;
    prev = t;
    if (t >= n) {
      stop = i;
      break;
    }
  }
  // Whatever falls past the block waits for the next one.
  m_audioDeferred.clear();
  for (size_t i = stop; i < count; ++i) {
    ConductorEvent event = m_audioCurrent[i];
    event.offset = 0;
    AppendBounded(m_audioDeferred, event, m_audioDeferred.capacity());
  }
  return stop;
}

void CEventScheduler::ProcessBlock(float** outputs, int32_t channels, int32_t n,
                                   const TransportInfo& transport) {
  if (n <= 0) return;
  CDenormalGuard guard;
  channels = std::max(channels, 0);
  // Without an engine nothing writes the outputs, and channels past the last the engine
  // fills would keep whatever the host left in them.
  for (int32_t c = m_engine ? std::min(channels, kMaxChannels) : 0; c < channels; ++c)
    if (outputs[c]) std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(n));

  FollowEngineRate();
  const int32_t tempo10 = ApplyTransport(transport);
  // A tempo that gives no interval gives no clock in this block.
  const int64_t interval = TickInterval(m_converterHostRate, tempo10);
  const bool ticking = interval > 0;
  const size_t stop = GatherAndOrder(n);

  // Render up to each event, then apply it; ticks due at or before an event come first.
  int32_t pos = 0;
  size_t i = 0;
  while (i < stop) {
    const int32_t t = m_audioCurrent[i].offset;
    const int64_t eventPosition = static_cast<int64_t>(t) * kClockUnit;
    while (ticking && m_clockPosition <= eventPosition) {
      const int32_t q = static_cast<int32_t>(m_clockPosition / kClockUnit);
      RenderStretch(outputs, channels, pos, q);
      pos = q;
      m_clockPosition += interval;
      Tick(q);
    }
    RenderStretch(outputs, channels, pos, t);
    pos = t;
    const int32_t before = m_noteCount;
    do {
      Dispatch(m_audioCurrent[i]);
      ++i;
    } while (i < stop && m_audioCurrent[i].offset == t);
    if (ticking && before == 0 && m_noteCount > 0) {
      // The first note after silence restarts the tick grid at itself.
      m_clockPosition = eventPosition + interval;
      Tick(t);
    }
  }
  // Ticks to the end of the block (one due exactly at n belongs to the next).
  const int64_t blockEnd = static_cast<int64_t>(n) * kClockUnit;
  while (ticking && m_clockPosition < blockEnd) {
    const int32_t q = static_cast<int32_t>(m_clockPosition / kClockUnit);
    RenderStretch(outputs, channels, pos, q);
    pos = q;
    m_clockPosition += interval;
    Tick(q);
  }
  RenderStretch(outputs, channels, pos, n);
  // A block without a clock must not leave the next tick before the next block's start.
  m_clockPosition = std::max<int64_t>(m_clockPosition - blockEnd, 0);
}
