#pragma once
// The conductor of one plug-in instance: the only road from the host (and the panel) to the
// render engine and the instance's model. It owns the parameter table and two parts that meet
// here:
// - the event scheduler (audio-thread side): the engine, its converter, the queues, their
//   order within a block, the MIDI clock and the host's transport;
// - the model bridge (UI-thread side): the 50 ms UI step that writes host changes and received
//   MIDI into the model, MIDI learn, the current patch at attach and the state chunk.
// The conductor itself attaches them to an application instance (registration, buffer handler,
// UI timer), routes received MIDI and host parameter changes to both, and takes every model
// edit that comes back through the buffer handler: it queues the edit's number for the engine
// itself and tells the host notifier of it, as a gesture (begin, value, end) for a step of an
// edit, or once at the next UI step for a load. The notifier never calls back; a host's echo of
// a parameter whose gesture is open is not taken into the model.
//
// Real time: the audio thread never allocates and never waits for a lock another thread holds
// (see the two parts for how).
//
// A host change of a parameter writes three places that the host reads or hears: the model's
// slot of the row, the engine's and, for a level pair, the partner's, whose number it reads
// first. The model's own writes of rows (edits, loads, a restored state, the UI step taking the
// host's waiting values) write the model and the engine's slot. So that each ends on one value
// whatever the threads' order, the two take turns through a gate that nobody waits on where it
// counts: a host change only tries it, and one that finds it taken leaves its value in the row's
// "arrived meanwhile" slot, which the gate's holder applies, as host changes newer than what it
// wrote, before it lets go (and again if one came as it let go). A host change that takes the
// gate applies those waiting first, as they came before it; the host's last value of a row is
// the one that stays. The model's writers run with the model's lock and take the gate after it,
// waiting only for a host change in progress. For the host a parameter is what it sent last: a
// read answers from a change waiting for the gate, which is cleared only once it is applied.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "instance/buffer_handler.h"
#include "instance/cc_assign_table.h"
#include "instance/edit_target.h"
#include "instance/event_scheduler.h"
#include "instance/host_notifier.h"
#include "instance/model_bridge.h"
#include "instance/parameter_display.h"
#include "toolkit/timer.h"

class CQelBufferObject;
class CQelSystemObject;
class CQelValue;

class AConductor : public GT::ITimerHandler, public IEditTarget, private IRowGate {
 public:
  using EngineFactory = CEventScheduler::EngineFactory;

  static constexpr size_t kQueueCapacity = CEventScheduler::kQueueCapacity;
  static constexpr size_t kUiQueueCapacity = CModelBridge::kUiQueueCapacity;
  static constexpr int kTrackedRows = CEventScheduler::kTrackedRows;
  static constexpr int32_t kMaxChannels = CEventScheduler::kMaxChannels;
  static constexpr int64_t kClockUnit = CEventScheduler::kClockUnit;

  // How the engine takes a host parameter change: merged per row at the start of the next
  // block, or as an event at its offset, from the host's event list (audio thread) or from
  // any other thread.
  enum class EngineRoute { kMerged, kHostEvents, kQueued };

  // Host parameters whose gestures are tracked; the table has fewer.
  static constexpr int32_t kMaxHostParameters = 128;

  // The render engine comes from `factory` when the conductor attaches (the product's engine
  // when none is given). `notifier` is told of edits of host parameters; it outlives the
  // conductor. Without one the host hears nothing, and the engine still takes every edit.
  explicit AConductor(EngineFactory factory = nullptr, IHostNotifier* notifier = nullptr);
  ~AConductor() override;
  AConductor(const AConductor&) = delete;
  AConductor& operator=(const AConductor&) = delete;

  // Makes the engine and readies the queues. `instance` is the application instance whose
  // model the conductor serves: the table is rebuilt from it, the engine gets its whole state,
  // the handler and the UI step are registered. Without one the engine runs alone. UI thread.
  bool Attach(CQelSystemObject* instance);
  void Detach(CQelSystemObject* instance);
  // The UI thread's step: host changes and received MIDI into the model.
  void OnTimer(const GT::CTimerInfo& info) override;

  // The host's parameters by host index; a host index without a row (or whose row has no
  // value) is no parameter: changes to it are ignored and it reads as 0 and without texts.
  // Setting the number a parameter holds already changes nothing.
  int32_t HostParameterCount() const { return m_table.GetHostCount(); }
  void SetHostParameter(int32_t hostIndex, float value);
  float GetHostParameter(int32_t hostIndex) const;
  // Null for no parameter.
  const std::string* GetHostParameterName(int32_t hostIndex) const;
  // What the editor shows for the value: its name or number, and its unit. UI thread.
  bool GetHostParameterDisplay(int32_t hostIndex, std::string& text) const;
  bool GetHostParameterLabel(int32_t hostIndex, std::string& text) const;

  // The one entry of a host-side parameter change (the host's own, through SetHostParameter, or
  // an assigned controller's): the value is held to 0..1 (not a number counts as 0), the model
  // takes it through OnHostParameter and the engine by `route`. The partner of a level pair moves
  // with it, in the model, the read-back and the engine alike. Any thread; the audio thread only
  // with kHostEvents or kMerged. A change that arrives while the model writes rows is applied
  // when the writer is done, merged.
  void ChangeHostParameter(int32_t code, float normalized, EngineRoute route, int32_t offset = 0);
  // Host changes still waiting for the UI step, written into the model now. Any thread but the
  // audio thread.
  void FlushHostChanges() { m_bridge.FlushHostChanges(GetBufferObject()); }
  // A value the model changed; called by the buffer handler, under the model's lock. `load`
  // when it came with many others at once (a patch, a restored state) rather than as a step
  // of an edit.
  void OnBufferChanged(CQelValue* value, bool final, bool load) override;
  // A restored state is being written into the model; read under the model's lock.
  bool IsRestoring() const override { return m_bridge.IsRestoring(); }
  // The normalized value of a host parameter: the host's own while the model has not taken it
  // yet; false for a code that is not one. Any thread, no lock.
  bool GetNormalizedParameter(int32_t code, float& out) const;
  // The number of a row as the host sees it: its last change, one still waiting for the gate
  // included (for a level pair, the pair as the last changes of its halves left it); false for a
  // row without value. Any thread, no lock.
  bool GetRowNumber(int entry, int32_t& out) const;

  // For tests, the places where another thread's call meets a writer's turn: a writer of the
  // model has taken the gate (kHeld); a host change found it taken (kFoundTaken) and has left its
  // value for the holder, before it tries the gate again (kLeftForHolder). Set while no other
  // thread calls the conductor.
  enum class GateStage { kHeld, kFoundTaken, kLeftForHolder };
  void SetGateHook(std::function<void(GateStage)> hook) { m_gateHook = std::move(hook); }

  // The instance's state: one record per stored parameter, one per other value of the patch,
  // then one per controller. Host changes still queued are brought into the model first.
  // False while no instance is attached. Any thread but the audio thread.
  bool SaveChunk(std::vector<uint8_t>& chunk) {
    return m_bridge.SaveChunk(GetBufferObject(), chunk);
  }
  // Reads the records back into the model; records it does not know are skipped, and a chunk
  // that holds no record of ours changes nothing (false). Host changes made before it that the
  // model has not taken yet go in first, so that the state's records overwrite those it holds;
  // host changes made while it writes are newer and applied after it. Any thread but the audio
  // thread.
  bool RestoreChunk(const std::vector<uint8_t>& chunk);

  // Queue operations; any thread. Offsets below 0 are taken as 0.
  void QueueMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset);
  // The same for the host's event list, on the audio thread only: it takes no lock the other
  // threads hold.
  void QueueHostMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset);
  void QueueIntegerParameter(int32_t code, int32_t value, int32_t offset) {
    m_scheduler.QueueIntegerParameter(code, value, offset);
  }
  // Controller 120 for the engine only (suspend and resume).
  void QueueAllSoundOff() { m_scheduler.QueueAllSoundOff(); }

  // The host's rate for the converter; the clock restarts when the converter accepts it.
  bool SetHostSampleRate(int32_t rate) { return m_scheduler.SetHostSampleRate(rate); }
  // The engine rate wanted; the engine and converter follow at the start of the next block.
  void SetEngineRate(int32_t rate) { m_scheduler.SetEngineRate(rate); }
  // The engine rate of a "vm.vs.sampleRate" index; indexes outside the table are held to it.
  static int32_t EngineRateOfIndex(int32_t index) {
    return CEventScheduler::EngineRateOfIndex(index);
  }

  // One host block of n > 0 frames; host audio thread.
  void ProcessBlock(float** outputs, int32_t channels, int32_t n, const TransportInfo& transport) {
    m_scheduler.ProcessBlock(outputs, channels, n, transport);
  }

  // The patch's values the chunk carries besides the table's rows, by parameter code.
  const std::vector<std::pair<int32_t, CQelValue*>>& ExtraValues() const {
    return m_bridge.ExtraValues();
  }
  // Events dropped because a queue was full, since the conductor was made.
  int64_t DroppedEvents() const { return m_scheduler.DroppedEvents(); }

  AWaveGen* Engine() const { return m_scheduler.Engine(); }
  CQelSystemObject* Instance() const override { return m_systemObject; }
  CQelBufferObject* GetBufferObject() const;
  CCcAssignTable& GetTable() { return m_table; }
  const CCcAssignTable& GetTable() const { return m_table; }
  CBufferHandler& GetHandler() { return m_handler; }
  // A gesture of the host parameter is open: begun and not yet ended. Any thread.
  bool IsGestureOpen(int32_t hostIndex) const;

  // Host samples per clock tick in 1e-8 samples at this host rate and tempo x 10; 0 when
  // the pair gives no clock. Never below one sample.
  static int64_t TickInterval(int32_t hostRate, int32_t tempo10) {
    return CEventScheduler::TickInterval(hostRate, tempo10);
  }
  // Tempo x 10 rounded half away from zero, saturated to +-2147483647 (not a number gives
  // -2147483647).
  static int32_t TempoTimes10(double tempo) { return CEventScheduler::TempoTimes10(tempo); }

 protected:
  // The table's row of a host index; -1 for no parameter.
  int HostEntry(int32_t hostIndex) const;
  bool DescribeHostParameter(int32_t hostIndex, ParameterText& described) const;
  // The engine takes the model's number of a row, and of its partner in a level pair.
  void MergeModelValue(int entry);

  CQelSystemObject* m_systemObject = nullptr;
  CBufferHandler m_handler;
  CCcAssignTable m_table;
  CEventScheduler m_scheduler;
  CModelBridge m_bridge;

 private:
  // The row numbers, key events, engine rate and velocity sense an edited value carries.
  void TakeModelEdit(CQelValue* value);
  // What the notifier hears of a model edit of a host parameter: the gesture's steps, or the
  // word that a load changed values.
  struct HostEdit {
    int32_t hostIndex = -1;
    float value = 0.0f;
    bool begin = false, end = false;
  };
  // The gesture flags of a model edit of the host parameter of `entry` (under the gate, which
  // host changes read them under) and what the notifier is to hear of it.
  HostEdit TakeHostEdit(int entry, int32_t hostIndex, bool final, bool load);
  void NotifyHostEdit(const HostEdit& edit);

  // The gate between host changes and the model's writes of rows (see the opening comment).
  bool TryEnterGate();
  // Waits for a host change in progress; never on the audio thread.
  void EnterGate() override;
  // Applies the changes that arrived meanwhile, then opens the gate.
  void LeaveGate() override;
  class CGateHold;
  // A host change of a row, held to 0..1; with `unchangedIsNothing` a value whose number the row
  // holds already (as every change before it left it) changes nothing.
  void ChangeRow(int entry, float normalized, EngineRoute route, int32_t offset,
                 bool unchangedIsNothing);
  // A host change that found the gate taken, for its holder.
  void PostHostChange(int entry, float normalized);
  void ApplyArrivedChanges();
  void ApplyArrived(int entry);
  // The place in the order of arrival of the change of `entry` that waits; 0: none waits.
  uint32_t ArrivedOrder(int entry) const;
  // The host change itself, with the gate held; `number` is the row's number of `normalized`.
  void ApplyHostChange(int entry, float normalized, int32_t number, EngineRoute route,
                       int32_t offset);
  // The model's half: taken by the next UI step (or the next state save); any thread, no lock.
  // While the model holds a gesture of this row (or of its level pair's other half) open, the
  // host's echo of it is not taken into the model.
  void OnHostParameter(int entry, float value);

  IHostNotifier* const m_notifier;
  // One flag per host parameter, so that one parameter's end never closes another's gesture.
  // Set on the UI thread, read on whichever thread the host sets parameters from.
  std::array<std::atomic<bool>, kMaxHostParameters> m_gestureOpen{};
  // A load changed host parameters since the last UI step.
  std::atomic<bool> m_displayChanged{false};

  std::atomic<bool> m_gate{false};
  // Per table row: the last host value that arrived while the gate was taken, with its place in
  // the order of arrival (0: none waits). A pair's two halves are applied in that order.
  std::array<std::atomic<float>, kTrackedRows> m_arrivedValue{};
  std::array<std::atomic<uint32_t>, kTrackedRows> m_arrivedOrder{};
  std::atomic<uint32_t> m_arrivals{0};
  std::atomic<bool> m_anyArrived{false};
  std::function<void(GateStage)> m_gateHook;

  void BuildMidiEvents(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset,
                       bool fromAudioThread);
  // The parameter a controller is assigned to and its normalized value.
  bool FindControllerParameter(uint8_t controller, uint8_t value, int32_t& code,
                               float& normalized) const;
};
