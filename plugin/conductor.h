#pragma once
// The conductor of one plug-in instance: the only road from the host (and the panel) to the
// render engine. Producers on any thread append events to its queues; the host's audio thread
// takes them at the start of each block, puts them in a playable order and applies each at
// its sample offset between rendered stretches. The same loop derives the MIDI clock, 24 ticks
// per quarter note, from the host tempo.
//
// Attached to an application instance it also carries the instance's model: every 50 ms the UI
// thread's step writes host changes and received MIDI into the model, and every model edit
// comes back through the buffer handler to be queued for the engine (and, in the plug-in, sent
// to the host as automation). The state chunk is the model's table of parameters and every other
// value of the patch.
//
// Real time: the audio thread never allocates and never waits for a lock another thread holds.
// Every queue has a fixed capacity taken when the conductor attaches; what goes beyond it is
// dropped and counted. Host parameter changes are not queued at all: each table row keeps the
// last value the host set, for the engine and for the model, so a burst costs one write per
// row. The UI queue carries MIDI only; when it overflows (or its lock is busy when the audio
// thread appends), the next UI step rebuilds the MIDI state from the held keys and controllers
// instead of replaying.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/control/wave_gen.h"
#include "engine/resample/sample_rate_converter.h"
#include "plugin/buffer_handler.h"
#include "plugin/cc_assign_table.h"
#include "toolkit/timer.h"

class CQelBufferObject;
class CQelMidiStruct;
class CQelSystemObject;
class CQelValue;

// One queued event.
struct ConductorEvent {
  enum Kind : int32_t { kMidi = 0, kNormalized = 1, kInteger = 2 };

  int32_t kind = kMidi;
  int32_t offset = 0;  // sample offset in the host block; 0 unless it came with the host's events
  uint8_t status = 0, data1 = 0, data2 = 0;
  int32_t id = 0;            // parameter code (kinds 1 and 2)
  float normalized = 0.0f;   // kind 1
  int32_t integer = 0;       // kind 2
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

class AConductor : public GT::ITimerHandler {
 public:
  using EngineFactory = std::function<std::unique_ptr<AWaveGen>()>;

  // Events the engine queue takes between two blocks, from the host's event lists and from
  // the other producers each; more are dropped and counted.
  static constexpr size_t kQueueCapacity = 8192;
  // MIDI messages the UI queue takes between two UI steps; more make the next step resync.
  static constexpr size_t kUiQueueCapacity = 4096;
  // Table rows whose host changes are merged; the table has fewer.
  static constexpr int kTrackedRows = 256;
  // Channels a block may have; further channels are cleared.
  static constexpr int32_t kMaxChannels = 16;
  // Clock positions count in 1e-8 host samples.
  static constexpr int64_t kClockUnit = 100000000;

  // The render engine comes from `factory` when the conductor attaches (the product's engine
  // when none is given).
  explicit AConductor(EngineFactory factory = nullptr);
  ~AConductor() override;
  AConductor(const AConductor&) = delete;
  AConductor& operator=(const AConductor&) = delete;

  // Makes the engine and readies the queues. `instance` is the application instance whose
  // model the conductor serves: the table is rebuilt from it, the engine gets its whole state,
  // the handler and the UI step are registered. Without one the engine runs alone. UI thread.
  virtual bool Attach(CQelSystemObject* instance);
  virtual void Detach(CQelSystemObject* instance);
  // The UI thread's step: host changes and received MIDI into the model.
  void OnTimer(const GT::CTimerInfo& info) override;
  // A host parameter change for the model, taken by the next UI step (or the next state
  // save); any thread, no lock.
  virtual void OnHostParameter(int32_t id, float value);
  // A host parameter change for the engine, applied at the start of the next block; only the
  // last change of a row between two blocks is applied. Any thread, no lock.
  void MergeHostParameter(int32_t id, float value);
  // Host changes still waiting for the UI step, written into the model now. Any thread but the
  // audio thread.
  void FlushHostChanges();
  // A value the model changed; called by the buffer handler on the UI thread.
  virtual void OnBufferChanged(CQelValue* value, bool final);
  // The normalized value of a host parameter: the host's own while the model has not taken it
  // yet; false for an id that is not one. Any thread, no lock.
  bool GetNormalizedParameter(int32_t id, float& out) const;
  // The number of a row as the host sees it (the host's pending value converted); false for a
  // row without value. Any thread, no lock.
  bool GetRowNumber(int entry, int32_t& out) const;

  // The instance's state: one record per stored parameter, one per other value of the patch,
  // then one per controller. Host changes still queued are brought into the model first.
  // False while no instance is attached. Any thread but the audio thread.
  bool SaveChunk(std::vector<uint8_t>& chunk);
  // Reads the records back into the model; records it does not know are skipped, and a chunk
  // that holds no record of ours changes nothing. Any thread but the audio thread.
  virtual void RestoreChunk(const std::vector<uint8_t>& chunk);

  // Queue operations; any thread. Offsets below 0 are taken as 0.
  void QueueMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset);
  // The same for the host's event list, on the audio thread only: it takes no lock the other
  // threads hold.
  void QueueHostMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset);
  void QueueNormalizedParameter(int32_t id, float value, int32_t offset);
  void QueueIntegerParameter(int32_t id, int32_t value, int32_t offset);
  // Controller 120 for the engine only (suspend and resume).
  void QueueAllSoundOff();

  // The host's rate for the converter; the clock restarts when the converter accepts it.
  bool SetHostSampleRate(int32_t rate);
  // The engine rate wanted; the engine and converter follow at the start of the next block.
  void SetEngineRate(int32_t rate) { engineRate = rate; }
  // The engine rate of a "vm.vs.sampleRate" index; indexes outside the table are held to it.
  static int32_t EngineRateOfIndex(int32_t index);

  // One host block of n > 0 frames; host audio thread.
  void ProcessBlock(float** outputs, int32_t channels, int32_t n, const TransportInfo& transport);

  // The patch's values the chunk carries besides the table's rows, by parameter code.
  const std::vector<std::pair<int32_t, CQelValue*>>& ExtraValues() const { return extraValues; }
  // Events dropped because a queue was full, since the conductor was made.
  int64_t DroppedEvents() const { return droppedEvents.load(std::memory_order_relaxed); }

  AWaveGen* Engine() const { return engine.get(); }
  CQelSystemObject* Instance() const { return systemObject; }
  CQelBufferObject* GetBufferObject() const;
  CCcAssignTable& GetTable() { return table; }
  const CCcAssignTable& GetTable() const { return table; }
  CBufferHandler& GetHandler() { return handler; }

  // Host samples per clock tick in 1e-8 samples at this host rate and tempo x 10; 0 when
  // the pair gives no clock (tempo x 10 or the rate not above 0). Never below one sample,
  // so that an absurd tempo cannot tick more than once a sample.
  static int64_t TickInterval(int32_t hostRate, int32_t tempo10);
  // Tempo x 10 rounded half away from zero, saturated to +-2147483647 (not a number gives
  // -2147483647).
  static int32_t TempoTimes10(double tempo);

 protected:
  // Turns a received note message into what the engine plays: a note-on of velocity 0 is a
  // note-off, and without velocity sensitivity velocities are fixed.
  void NormalizeMidiEvent(ConductorEvent& event) const;

  // Appends a MIDI message for the engine only (the panel keyboard's notes).
  void QueueEngineMidi(uint8_t status, uint8_t data1, uint8_t data2);

  CQelSystemObject* systemObject = nullptr;
  CBufferHandler handler;
  CCcAssignTable table;
  CSampleRateConverter converter;
  std::unique_ptr<AWaveGen> engine;
  EngineFactory engineFactory;

  std::mutex audioMutex;
  std::vector<ConductorEvent> audioIncoming;  // guarded by audioMutex
  std::vector<ConductorEvent> audioHost;      // audio thread only: the host's event lists
  std::vector<ConductorEvent> audioCurrent;   // audio thread only
  std::vector<ConductorEvent> audioDeferred;  // audio thread only
  std::mutex uiMutex;
  std::vector<ConductorEvent> uiIncoming;  // guarded by uiMutex
  std::vector<ConductorEvent> uiWorking;   // UI thread only
  std::atomic<bool> uiResync{false};
  std::atomic<int64_t> droppedEvents{0};

  // Per table row: the host's last value for the engine and for the model, each with a flag
  // that it waits, and the row's number as the model last had it.
  std::array<std::atomic<float>, kTrackedRows> engineValue{};
  std::array<std::atomic<bool>, kTrackedRows> enginePending{};
  std::array<std::atomic<float>, kTrackedRows> modelValue{};
  std::array<std::atomic<bool>, kTrackedRows> modelPending{};
  std::array<std::atomic<int32_t>, kTrackedRows> rowNumber{};
  // The MIDI state the UI step rebuilds from after an overflow: velocity of each held key (0:
  // up), each controller's last value (-1: none), the last bend (-1: none).
  std::array<std::atomic<int16_t>, 128> heldKeys{};
  std::array<std::atomic<int16_t>, 128> controllerValues{};
  std::atomic<int32_t> lastBend{-1};
  // The patch's values outside the table, with their parameter codes; built at attach.
  std::vector<std::pair<int32_t, CQelValue*>> extraValues;

  int64_t clockPosition = 0;  // next tick, from the start of the current block
  int32_t noteCount = 0;      // note-ons minus note-offs since the clock restarted
  // Both are changed by the model on the UI thread and read on the audio thread.
  std::atomic<bool> velocitySense{false};
  int32_t lastTempo = -1;
  std::atomic<int32_t> engineRate{96000};
  // The rates last handed to the converter, which does not tell them back.
  int32_t converterSourceRate = 96000;
  int32_t converterHostRate = 96000;

 private:
  // The patch library's current patch into a newly attached instance.
  void LoadCurrentPatch(CQelSystemObject* instance);
  // The values of the patch's blocks that the table does not hold, for the state chunk.
  void CollectExtraValues(CQelSystemObject* instance);
  void Append(std::mutex& mutex, std::vector<ConductorEvent>& queue, const ConductorEvent& event);
  // Appends when the queue has room (its capacity is never raised here); counts a drop else.
  bool AppendBounded(std::vector<ConductorEvent>& queue, const ConductorEvent& event, size_t limit);
  // Kind-0 UI event: through a try-lock from the audio thread, else under the lock; a full
  // queue or a busy lock makes the next UI step resync.
  void AppendUi(const ConductorEvent& event, bool fromAudioThread);
  void RememberMidi(const ConductorEvent& event);
  void BuildMidiEvents(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset,
                       bool fromAudioThread);
  // Host changes waiting for the model into it; the caller holds the model's lock.
  void ApplyModelPending(CQelBufferObject& buffers);
  // The rows' numbers as the model has them now; the caller holds the model's lock.
  void RefreshRowNumbers();
  void ResyncMidi(CQelMidiStruct* midi);
  // The parameter a controller is assigned to and its normalized value.
  bool FindControllerParameter(uint8_t controller, uint8_t value, int32_t& id, float& normalized);
  // The engine value of a normalized parameter; false for an id the table does not hold.
  bool NormalizedToEngineValue(int32_t id, float normalized, int32_t& value);
  void RenderStretch(float** outputs, int32_t channels, int32_t begin, int32_t end);
  void Dispatch(const ConductorEvent& event);
  void Tick(int32_t sample);
};
