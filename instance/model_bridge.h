#pragma once
// The UI-thread side of a conductor: what passes between the host and the instance's model.
// Host parameter changes wait in one slot per table row until the UI step (every 50 ms) or a
// state save writes them into the model; received MIDI waits in the UI queue for the same step,
// which shows it in the model's MIDI state and feeds MIDI learn. It also loads the current
// patch into a new instance and reads and writes the state chunk: the table's rows, every other
// value of the patch, then the controller assignments.
//
// Real time: the audio thread only stores into the rows' slots and appends to the UI queue
// through a try-lock. When the queue overflows (or its lock is busy when the audio thread
// appends), the next UI step rebuilds the MIDI state from the held keys and controllers instead
// of replaying.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "instance/event_scheduler.h"

class CBufferHandler;
class CCcAssignTable;
class CQelBufferObject;
class CQelMidiStruct;
class CQelSystemObject;
class CQelValue;

// The turn a writer of the table's rows takes against host changes (the conductor's gate).
// Entering waits only for a host change in progress; leaving applies the host changes that
// arrived meanwhile.
class IRowGate {
 public:
  virtual void EnterGate() = 0;
  virtual void LeaveGate() = 0;

 protected:
  ~IRowGate() = default;
};

class CModelBridge {
 public:
  // MIDI messages the UI queue takes between two UI steps; more make the next step resync.
  static constexpr size_t kUiQueueCapacity = 4096;
  static constexpr int kTrackedRows = CEventScheduler::kTrackedRows;

  // A host change of a parameter by its code, taken by the model and the engine alike.
  using HostChange = std::function<void(int32_t code, float normalized)>;

  // The parts it works with belong to the same conductor and outlive the bridge. The
  // scheduler hears of the changes the model makes on its own (the mirrors' sources);
  // `hostChange` is the conductor's entry of host changes, which a controller learned in the UI
  // step moves its parameter through; the model takes waiting host changes inside `gate`.
  CModelBridge(CCcAssignTable& table, CBufferHandler& handler, CEventScheduler& scheduler,
               IRowGate& gate, HostChange hostChange);
  CModelBridge(const CModelBridge&) = delete;
  CModelBridge& operator=(const CModelBridge&) = delete;

  // Forgets pending host changes and the remembered MIDI state. UI thread.
  void Reset();
  // Rows from the instance's model, the current patch loaded into it, and the patch's values
  // outside the table collected. Nothing but the reset without an instance. UI thread.
  void Attach(CQelSystemObject* instance);
  // Drops every pointer into the instance's model (the table's rows when `hadInstance`) and
  // empties the UI queue. UI thread.
  void Detach(bool hadInstance);

  // The UI step: host changes and received MIDI into the model, MIDI learn, then the views.
  // Nothing but emptying the queue without a model.
  void Step(CQelBufferObject* buffers);

  // The model's half of a host change of a table row, taken by the next UI step (or the next
  // state save); any thread, no lock.
  void TakeHostParameter(int entry, float value);
  // Host changes still waiting for the UI step, written into the model now. Any thread but the
  // audio thread.
  void FlushHostChanges(CQelBufferObject* buffers);
  // A row's value changed in the model: the host sees the new number. UI thread.
  void StoreRowNumber(const CQelValue* value);
  // The model wrote the row (and its level pair's other half) itself: a host change of it that
  // the model has not taken yet is older and is not taken. Under the model's lock.
  void DropHostChange(int entry);
  // The normalized value of a host parameter: the host's own while the model has not taken it
  // yet; false for a code that is not one. Any thread, no lock.
  bool GetNormalizedParameter(int32_t code, float& out) const;
  // The number of a row as the host sees it (the host's pending value converted); false for a
  // row without value. Any thread, no lock.
  bool GetRowNumber(int entry, int32_t& out) const;

  // Received MIDI, remembered for a resync and queued for the UI step. Through a try-lock from
  // the audio thread; a full queue or a busy lock makes the next UI step resync.
  void RememberMidi(const ConductorEvent& event);
  void AppendUi(const ConductorEvent& event, bool fromAudioThread);

  // The state chunk; false (and nothing written) without a model. Any thread but the audio
  // thread.
  bool SaveChunk(CQelBufferObject* buffers, std::vector<uint8_t>& chunk);
  // A restore in two steps. The records of a chunk {key, number}, the last of each key in the
  // order of its last record; false when the chunk holds nothing of ours. Any thread.
  bool ReadChunk(const std::vector<uint8_t>& chunk,
                 std::vector<std::pair<int32_t, int32_t>>& records) const;
  // The records into the model; the caller holds the model's lock and the gate. A row the records
  // write drops the host change the model has not taken yet (it is older); a row they do not
  // write keeps it.
  void WriteChunk(CQelBufferObject& buffers,
                  const std::vector<std::pair<int32_t, int32_t>>& records);
  // A restored state is being written into the model: set and read under the model's lock.
  bool IsRestoring() const { return m_restoring.load(std::memory_order_relaxed); }

  // The patch's values the chunk carries besides the table's rows, by parameter code.
  const std::vector<std::pair<int32_t, CQelValue*>>& ExtraValues() const { return m_extraValues; }

 private:
  // The patch library's current patch into a newly attached instance.
  void LoadCurrentPatch(CQelSystemObject* instance);
  // The values of the patch's blocks that the table does not hold, for the state chunk.
  void CollectExtraValues(CQelSystemObject* instance);
  // The value outside the table that carries `code` in the chunk; null when none does.
  CQelValue* FindExtraValue(int32_t code) const;
  // Host changes waiting for the model into it; the caller holds the model's lock. It takes the
  // gate, so that a host change never sees a row between the model's number and the host's, but
  // only when a change waits: a host change that meets the gate is left for its holder, and one
  // from the host's event list then reaches the engine at the next block's start, not its offset.
  void ApplyModelPending(CQelBufferObject& buffers);
  // The rows' numbers as the model has them now; the caller holds the model's lock.
  void RefreshRowNumbers();
  void ResyncMidi(CQelMidiStruct* midi);
  // A controller message that reached no parameter while its row was learning, given to the
  // row it now drives.
  void ApplyLearnedController(int32_t controller, int32_t value);

  CCcAssignTable& m_table;
  CBufferHandler& m_handler;
  CEventScheduler& m_scheduler;
  IRowGate& m_gate;
  const HostChange m_hostChange;

  std::mutex m_uiMutex;
  std::vector<ConductorEvent> m_uiIncoming;  // guarded by uiMutex
  std::vector<ConductorEvent> m_uiWorking;  // UI thread only
  std::atomic<bool> m_uiResync{false};
  std::atomic<bool> m_restoring{false};

  // Per table row: the host's last value for the model with a flag that it waits, and the
  // row's number as the model last had it.
  std::array<std::atomic<float>, kTrackedRows> m_modelValue{};
  std::array<std::atomic<bool>, kTrackedRows> m_modelPending{};
  std::array<std::atomic<int32_t>, kTrackedRows> m_rowNumber{};
  // Some row's flag may be set: set with the flags, cleared by the one who takes them.
  std::atomic<bool> m_anyModelPending{false};
  // The MIDI state the UI step rebuilds from after an overflow: velocity of each held key (0:
  // up), each controller's last value (-1: none), the last bend (-1: none).
  std::array<std::atomic<int16_t>, 128> m_heldKeys{};
  std::array<std::atomic<int16_t>, 128> m_controllerValues{};
  std::atomic<int32_t> m_lastBend{-1};
  // The patch's values outside the table, with their parameter codes; built at attach.
  std::vector<std::pair<int32_t, CQelValue*>> m_extraValues;
};
