#pragma once
// The audio-thread side of a conductor: the engine, its converter and the queues that feed it.
// Producers on any thread append events; the host's audio thread takes them at the start of
// each block, puts them in a playable order and applies each at its sample offset between
// rendered stretches. The same loop derives the MIDI clock, 24 ticks per quarter note, from the
// host tempo, and hands the host's transport to the engine.
//
// Real time: the audio thread never allocates and never waits for a lock another thread holds.
// Every queue has a fixed capacity taken when the scheduler is made; what goes beyond it is
// dropped and counted. Host parameter changes are not queued at all: each table row keeps the
// last value the host set, so a burst costs one write per row. Merged rows go before the queued
// events of a block, so a host change queued before a value was merged into its row (a
// controller's, with its offset) is dropped: the merged value is the newer.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/render/wave_gen.h"
#include "engine/resample/sample_rate_converter.h"

class CCcAssignTable;

// One queued event.
struct ConductorEvent {
  enum Kind : int32_t { kMidi = 0, kNormalized = 1, kInteger = 2 };

  int32_t kind = kMidi;
  int32_t offset = 0;  // sample offset in the host block; 0 unless it came with the host's events
  uint8_t status = 0, data1 = 0, data2 = 0;
  int32_t code = 0;  // parameter code (kinds 1 and 2)
  float normalized = 0.0f;  // kind 1
  int32_t integer = 0;  // kind 2
  // A host change of a table row (kinds 1 and 2): the row's merge count when it was queued. A
  // value merged into the row since is newer, and the event is dropped.
  bool hostChange = false;
  uint32_t mergeCount = 0;
};

// The host's transport at the start of a block.
struct TransportInfo {
  int32_t playing = 0;
  int32_t ppqValid = 0;
  double ppqPosition = 0.0;
  int32_t tempoValid = 0;
  double tempo = 120.0;  // 120 when the host gives none
  int32_t cycleValid = 0;
  double cycleStart = 0.0;
  double cycleEnd = 0.0;
};

class CEventScheduler {
 public:
  using EngineFactory = std::function<std::unique_ptr<AWaveGen>()>;

  // Events the engine queue takes between two blocks, from the host's event lists and from
  // the other producers each; more are dropped and counted.
  static constexpr size_t kQueueCapacity = 8192;
  // Table rows whose host changes are merged; the table has fewer.
  static constexpr int kTrackedRows = 256;
  // Channels a block may have; further channels are cleared.
  static constexpr int32_t kMaxChannels = 16;
  // Clock positions count in 1e-8 host samples.
  static constexpr int64_t kClockUnit = 100000000;

  // `table` turns parameter codes into rows and normalized values into numbers; it outlives
  // the scheduler. The engine comes from `factory` (the product's engine when none is given).
  CEventScheduler(const CCcAssignTable& table, EngineFactory factory);
  ~CEventScheduler();
  CEventScheduler(const CEventScheduler&) = delete;
  CEventScheduler& operator=(const CEventScheduler&) = delete;

  // A new engine from the factory, started (the old one stopped first), and its rate: the
  // engine's own, or the rate of `rateIndex` when the model has one. UI thread, not while
  // the host renders.
  void StartEngine(std::optional<int32_t> rateIndex);
  void StopEngine();
  AWaveGen* Engine() const { return m_engine.get(); }

  // Forgets the merged host changes; UI thread, before the instance renders.
  void ClearPending();
  // Empties every audio queue; UI thread, not while the host renders.
  void ClearQueues();

  // Turns a received note message into what the engine plays: a note-on of velocity 0 is a
  // note-off, and without velocity sensitivity velocities are fixed. Any thread.
  void NormalizeMidiEvent(ConductorEvent& event) const;
  // Set by the model on the UI thread, read by every producer.
  void SetVelocitySense(bool on) { m_velocitySense = on; }

  // Queue operations; any thread but where said. Offsets below 0 are taken as 0.
  // A MIDI event as it stands (already normalized); `fromAudioThread` for the host's event
  // list, which takes no lock the other threads hold.
  void QueueEvent(const ConductorEvent& event, bool fromAudioThread);
  // A host change of a parameter (kinds 1 and 2), the same way; it gives way to a value merged
  // into its row after it.
  void QueueHostChange(ConductorEvent event, bool fromAudioThread);
  // A MIDI message for the engine only (the panel keyboard's notes).
  void QueueEngineMidi(uint8_t status, uint8_t data1, uint8_t data2);
  void QueueIntegerParameter(int32_t code, int32_t value, int32_t offset);
  // Controller 120 for the engine only (suspend and resume).
  void QueueAllSoundOff();
  // A number for a table row, applied at the start of the next block; only the last number of a
  // row between two blocks is applied, and host changes of the row queued before it are
  // dropped. Any thread, one at a time (the conductor's gate), no lock.
  void MergeRow(int entry, int32_t number);

  // The host's rate for the converter; the clock restarts when the converter accepts it.
  bool SetHostSampleRate(int32_t rate);
  // The engine rate wanted; the engine and converter follow at the start of the next block.
  void SetEngineRate(int32_t rate) { m_engineRate = rate; }
  // The engine rate of a "vm.vs.sampleRate" index; indexes outside the table are held to it.
  static int32_t EngineRateOfIndex(int32_t index);

  // One host block of n > 0 frames; host audio thread.
  void ProcessBlock(float** outputs, int32_t channels, int32_t n, const TransportInfo& transport);

  // Events dropped because a queue was full, since the scheduler was made.
  int64_t DroppedEvents() const { return m_droppedEvents.load(std::memory_order_relaxed); }

  // Host samples per clock tick in 1e-8 samples at this host rate and tempo x 10; 0 when
  // the pair gives no clock (tempo x 10 or the rate not above 0). Never below one sample,
  // so that an absurd tempo cannot tick more than once a sample.
  static int64_t TickInterval(int32_t hostRate, int32_t tempo10);
  // Tempo x 10 rounded half away from zero, saturated to +-2147483647 (not a number gives
  // -2147483647).
  static int32_t TempoTimes10(double tempo);

 private:
  void Append(const ConductorEvent& event);
  // Appends when the queue has room (its capacity is never raised here); counts a drop else.
  bool AppendBounded(std::vector<ConductorEvent>& queue, const ConductorEvent& event, size_t limit);
  // The engine value of a normalized parameter; false for a code the table does not hold.
  bool NormalizedToEngineValue(int32_t code, float normalized, int32_t& value) const;
  // Steps of the block: the engine's rate, the transport, this block's list in order.
  void FollowEngineRate();
  int32_t ApplyTransport(const TransportInfo& transport);
  size_t GatherAndOrder(int32_t n);
  void RenderStretch(float** outputs, int32_t channels, int32_t begin, int32_t end);
  void Dispatch(const ConductorEvent& event);
  // A queued host change whose row took a merged value after it was queued.
  bool IsSuperseded(const ConductorEvent& event) const;
  void Tick(int32_t sample);

  const CCcAssignTable& m_table;
  CSampleRateConverter m_converter;
  std::unique_ptr<AWaveGen> m_engine;
  EngineFactory m_engineFactory;

  std::mutex m_audioMutex;
  std::vector<ConductorEvent> m_audioIncoming;  // guarded by audioMutex
  std::vector<ConductorEvent> m_audioHost;  // audio thread only: the host's event lists
  std::vector<ConductorEvent> m_audioCurrent;  // audio thread only
  std::vector<ConductorEvent> m_audioDeferred;  // audio thread only
  std::atomic<int64_t> m_droppedEvents{0};

  // Per table row: the last number for the engine, with a flag that it waits.
  std::array<std::atomic<int32_t>, kTrackedRows> m_engineValue{};
  std::array<std::atomic<bool>, kTrackedRows> m_enginePending{};
  // Set after any row's flag: a block with nothing waiting does not test every row.
  std::atomic<bool> m_anyEnginePending{false};
  // Per table row: values merged into it so far (wrapping).
  std::array<std::atomic<uint32_t>, kTrackedRows> m_mergeCount{};

  int64_t m_clockPosition = 0;  // next tick, from the start of the current block
  int32_t m_noteCount = 0;  // note-ons minus note-offs since the clock restarted
  // Both are changed by the model on the UI thread and read on the audio thread.
  std::atomic<bool> m_velocitySense{false};
  std::atomic<int32_t> m_engineRate{96000};
  int32_t m_lastTempo = -1;
  int32_t m_requestedRate = 96000;  // the engine rate last asked of the engine
  // The rates last handed to the converter, which does not tell them back.
  int32_t m_converterSourceRate = 96000;
  int32_t m_converterHostRate = 96000;
};
