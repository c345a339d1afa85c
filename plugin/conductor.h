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
// to the host as automation). The state chunk is the model's table of parameters.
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

  // Room each queue gets when the conductor attaches. A host block rarely carries more; a
  // larger burst grows a queue once and the capacity stays.
  static constexpr size_t kQueueReserve = 2048;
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
  // A host parameter change for the model, taken by the next UI step; any thread.
  virtual void OnHostParameter(int32_t id, float value);
  // A value the model changed; called by the buffer handler on the UI thread.
  virtual void OnBufferChanged(CQelValue* value, bool final);
  // The normalized value of a host parameter; false for an id that is not one.
  bool GetNormalizedParameter(int32_t id, float& out) const;

  // The instance's state: one record per stored parameter, then one per controller. False
  // while no instance is attached.
  bool SaveChunk(std::vector<uint8_t>& chunk) const;
  // Reads the records back into the model; a chunk that holds no record of ours changes
  // nothing. UI thread.
  virtual void RestoreChunk(const std::vector<uint8_t>& chunk);

  // Queue operations; any thread. Offsets below 0 are taken as 0.
  void QueueMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset);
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
  std::vector<ConductorEvent> audioCurrent;   // audio thread only
  std::vector<ConductorEvent> audioDeferred;  // audio thread only
  std::mutex uiMutex;
  std::vector<ConductorEvent> uiIncoming;  // guarded by uiMutex
  std::vector<ConductorEvent> uiWorking;   // UI thread only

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
  void Append(std::mutex& mutex, std::vector<ConductorEvent>& queue, const ConductorEvent& event);
  // The parameter a controller is assigned to and its normalized value.
  bool FindControllerParameter(uint8_t controller, uint8_t value, int32_t& id, float& normalized);
  // The engine value of a normalized parameter; false for an id the table does not hold.
  bool NormalizedToEngineValue(int32_t id, float normalized, int32_t& value);
  void RenderStretch(float** outputs, int32_t channels, int32_t begin, int32_t end);
  void Dispatch(const ConductorEvent& event);
  void Tick(int32_t sample);
};
