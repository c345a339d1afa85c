#include "instance/model_bridge.h"

#include <algorithm>
#include <set>

#include "midi/midi_struct.h"
#include "patch/patch_manager.h"
#include "patch/patch_record.h"
#include "instance/buffer_handler.h"
#include "instance/cc_assign_table.h"
#include "services/buffer_accessor.h"
#include "qel/model/buffer_object.h"
#include "qel/model/struct.h"
#include "qel/model/system_object.h"
#include "qel/model/value.h"

CModelBridge::CModelBridge(CCcAssignTable& rows, CBufferHandler& bufferHandler,
                           CEventScheduler& engineSide, IRowGate& gate, HostChange hostChange)
    : m_table(rows),
      m_handler(bufferHandler),
      m_scheduler(engineSide),
      m_gate(gate),
      m_hostChange(std::move(hostChange)) {
  m_uiIncoming.reserve(kUiQueueCapacity);
  m_uiWorking.reserve(kUiQueueCapacity);
  for (auto& value : m_controllerValues) value.store(-1, std::memory_order_relaxed);
}

void CModelBridge::Reset() {
  for (auto& pending : m_modelPending) pending = false;
  m_anyModelPending = false;
  for (auto& key : m_heldKeys) key = 0;
  for (auto& value : m_controllerValues) value = -1;
  m_lastBend = -1;
  m_uiResync = false;
}

void CModelBridge::Attach(CQelSystemObject* instance) {
  CQelBufferObject* buffers = instance ? instance->bufferObject : nullptr;
  m_extraValues.clear();
  if (!buffers) return;
  m_table.Rebuild(buffers);
  LoadCurrentPatch(instance);
  // The patch came in before the handler listens: its level pairs are brought in step here, as
  // the handler does for every later load.
  std::vector<CQelBuffer*> pairs;
  for (int entry = 0; entry < m_table.GetCount(); ++entry)
    if (m_table.GetPartner(entry) >= 0) pairs.push_back(m_table.GetValue(entry));
  CBufferHandler::KeepPairsInStep(*buffers, pairs);
  buffers->FlushChanges();
  CollectExtraValues(instance);
  CQelBufferObject::CLock lock(*buffers);
  RefreshRowNumbers();
}

void CModelBridge::Detach(bool hadInstance) {
  // The rows point into the instance's tree, which goes next: keep none of them.
  if (hadInstance) m_table.Rebuild(nullptr);
  m_extraValues.clear();
  std::lock_guard<std::mutex> lock(m_uiMutex);
  m_uiIncoming.clear();
  m_uiWorking.clear();
}

void CModelBridge::Step(CQelBufferObject* buffers) {
  {
    std::lock_guard<std::mutex> lock(m_uiMutex);
    m_uiIncoming.swap(m_uiWorking);
  }
  if (!buffers) {
    m_uiWorking.clear();
    return;
  }
  CQelMidiStruct* midi = nullptr;
  if (!buffers->GetMidiStructs().empty())
    midi = dynamic_cast<CQelMidiStruct*>(buffers->GetMidiStructs().front());

  // Host threads save and restore the state meanwhile: the whole step is one edit for them.
  CQelBufferObject::CLock lock(*buffers);
  ApplyModelPending(*buffers);
  // What the host and MIDI change here must not go back to the host and the engine.
  m_handler.SetEnabled(false);
  // After an overflow the queue holds only part of what came: the held keys, controllers and
  // bend say where MIDI stands now.
  if (m_uiResync.exchange(false, std::memory_order_acq_rel)) {
    m_uiWorking.clear();
    ResyncMidi(midi);
  }
  const size_t count = m_uiWorking.size();
  // The controller learned in this step. Its messages here reached the audio thread while the
  // row was learning and moved nothing: from the learned one on, they move the row now.
  int32_t learned = -1;
  for (size_t i = 0; i < count; ++i) {
    const ConductorEvent& event = m_uiWorking[i];
    switch (event.kind) {
      case ConductorEvent::kNormalized: {
        const int entry = m_table.FindByCode(event.code);
        if (CQelValue* value = entry >= 0 ? m_table.GetValue(entry) : nullptr)
          buffers->SetValueNumber(value, m_table.NormalizedToInteger(entry, event.normalized),
                                  true);
        break;
      }
      case ConductorEvent::kInteger: {
        const int entry = m_table.FindByCode(event.code);
        if (CQelValue* value = entry >= 0 ? m_table.GetValue(entry) : nullptr)
          buffers->SetValueNumber(value, m_table.ClampNumber(entry, event.integer), true);
        break;
      }
      case ConductorEvent::kMidi: {
        // Every channel lands in channel record 0.
        const ML::CShortMessage message(static_cast<unsigned char>(event.status & 0xF0), 0,
                                        event.data1, event.data2);
        if (midi) midi->ReceiveChannelMessage(message);
        if ((event.status & 0xF0) != 0xB0) break;
        if (m_table.Learn(event.data1)) learned = event.data1;
        if (event.data1 == learned) ApplyLearnedController(event.data1, event.data2);
        break;
      }
      default: break;
    }
  }
  m_uiWorking.clear();
  if (learned >= 0) ApplyModelPending(*buffers);
  m_handler.SetEnabled(true);
  if (!buffers->GetChangedList().empty()) {
    buffers->UpdateViews();
    buffers->FlushChanges();
  }
  // Patch loads and other edits that reach the model past the handler show to the host too.
  RefreshRowNumbers();
}

void CModelBridge::ApplyLearnedController(int32_t controller, int32_t value) {
  const int entry = m_table.FindByCc(controller);
  if (entry < 0 || !m_table.GetValue(entry)) return;
  // As an assigned controller moves its parameter on the audio thread: the engine and the model.
  if (m_hostChange) m_hostChange(m_table.GetCode(entry), m_table.CcValueToNormalized(entry, value));
}

void CModelBridge::ResyncMidi(CQelMidiStruct* midi) {
  if (!midi) return;
  for (int key = 0; key < 128; ++key) {
    const int16_t velocity = m_heldKeys[key].load(std::memory_order_relaxed);
    const ML::CShortMessage message(static_cast<unsigned char>(velocity > 0 ? 0x90 : 0x80), 0,
                                    static_cast<unsigned char>(key),
                                    static_cast<unsigned char>(velocity > 0 ? velocity : 64));
    midi->ReceiveChannelMessage(message);
  }
  for (int controller = 0; controller < 128; ++controller) {
    const int16_t value = m_controllerValues[controller].load(std::memory_order_relaxed);
    if (value < 0) continue;
    midi->ReceiveChannelMessage(ML::CShortMessage(0xB0, 0, static_cast<unsigned char>(controller),
                                                  static_cast<unsigned char>(value)));
  }
  const int32_t bend = m_lastBend.load(std::memory_order_relaxed);
  if (bend >= 0)
    midi->ReceiveChannelMessage(ML::CShortMessage(0xE0, 0, static_cast<unsigned char>(bend & 0x7F),
                                                  static_cast<unsigned char>(bend >> 7)));
}

void CModelBridge::ApplyModelPending(CQelBufferObject& buffers) {
  // Host changes set the flags only inside the gate: one that comes after this look is taken
  // next time.
  if (!m_anyModelPending.load(std::memory_order_acquire)) return;
  const int count = std::min(m_table.GetCount(), kTrackedRows);
  const bool wasEnabled = m_handler.IsEnabled();
  // The host knows these values already; the model takes them without telling it back. The
  // engine has them too, with the partners of level pairs (the host entry sent both).
  m_handler.SetEnabled(false);
  m_gate.EnterGate();
  m_anyModelPending.store(false, std::memory_order_relaxed);
  for (int entry = 0; entry < count; ++entry) {
    if (!m_modelPending[entry].load(std::memory_order_acquire)) continue;
    if (CQelValue* value = m_table.GetValue(entry)) {
      const int32_t number =
          m_table.NormalizedToInteger(entry, m_modelValue[entry].load(std::memory_order_relaxed));
      buffers.SetValueNumber(value, number, true);
      m_rowNumber[entry].store(value->GetNumber(), std::memory_order_release);
    }
    // Cleared after the row's number is stored: a read finds the host's value in one or the other.
    m_modelPending[entry].store(false, std::memory_order_release);
  }
  m_gate.LeaveGate();
  m_handler.SetEnabled(wasEnabled);
}

void CModelBridge::RefreshRowNumbers() {
  const int count = std::min(m_table.GetCount(), kTrackedRows);
  for (int entry = 0; entry < count; ++entry)
    if (const CQelValue* value = m_table.GetValue(entry))
      m_rowNumber[entry].store(value->GetNumber(), std::memory_order_release);
}

void CModelBridge::FlushHostChanges(CQelBufferObject* buffers) {
  if (!buffers) return;
  CQelBufferObject::CLock lock(*buffers);
  ApplyModelPending(*buffers);
  if (!buffers->GetChangedList().empty()) {
    buffers->UpdateViews();
    buffers->FlushChanges();
  }
}

void CModelBridge::CollectExtraValues(CQelSystemObject* instance) {
  m_extraValues.clear();
  std::set<int32_t> taken;
  for (int entry = 0; entry < m_table.GetCount(); ++entry)
    if (m_table.GetValue(entry)) taken.insert(m_table.GetCode(entry));
  std::vector<CQelStruct*> pending = GetPatchStructs(instance, 0, kBlockSetEdit, false);
  while (!pending.empty()) {
    CQelStruct* s = pending.back();
    pending.pop_back();
    if (std::vector<CQelStruct*>* children = s->GetChildStructs())
      pending.insert(pending.end(), children->begin(), children->end());
    std::vector<CQelValue>* values = s->GetValues();
    if (!values) continue;
    for (CQelValue& value : *values) {
      const CQelValueDefinition* definition = value.GetDefinition();
      // Texts travel in the table's name rows; a code that looks like a controller record's key
      // or that another value has already would not come back to its own value.
      if (!definition || definition->IsString() || m_table.FindByValue(&value) >= 0) continue;
      const int32_t code = static_cast<int32_t>(value.GetAbsoluteRange().begin.Get());
      if (CCcAssignTable::IsCcRecordKey(code) || !taken.insert(code).second) continue;
      m_extraValues.emplace_back(code, &value);
    }
  }
  // Record order follows the codes, so that a chunk does not depend on how the tree is walked.
  std::sort(m_extraValues.begin(), m_extraValues.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
}

void CModelBridge::LoadCurrentPatch(CQelSystemObject* instance) {
  // The current patch of the current bank, into the sound being edited, with no undo step.
  CPatchManager::GetInstance().LoadPatch(instance, 0, false, -1, kBlockSetEdit);
}

void CModelBridge::TakeHostParameter(int entry, float value) {
  if (entry < 0 || entry >= kTrackedRows || !m_table.GetValue(entry)) return;
  m_modelValue[entry].store(value, std::memory_order_relaxed);
  m_modelPending[entry].store(true, std::memory_order_release);
  m_anyModelPending.store(true, std::memory_order_release);
}

void CModelBridge::DropHostChange(int entry) {
  for (int row : {entry, m_table.GetPartner(entry)})
    if (row >= 0 && row < kTrackedRows) m_modelPending[row].store(false, std::memory_order_release);
}

void CModelBridge::StoreRowNumber(const CQelValue* value) {
  const int row = m_table.FindByValue(value);
  if (row >= 0 && row < kTrackedRows)
    m_rowNumber[row].store(value->GetNumber(), std::memory_order_release);
}

bool CModelBridge::GetRowNumber(int entry, int32_t& out) const {
  if (entry < 0 || entry >= kTrackedRows || !m_table.GetValue(entry)) return false;
  if (m_modelPending[entry].load(std::memory_order_acquire))
    out = m_table.NormalizedToInteger(entry, m_modelValue[entry].load(std::memory_order_relaxed));
  else
    out = m_rowNumber[entry].load(std::memory_order_acquire);
  return true;
}

bool CModelBridge::GetNormalizedParameter(int32_t code, float& out) const {
  const int entry = m_table.FindByCode(code);
  if (entry < 0 || !m_table.IsHostParameter(entry) || !m_table.GetValue(entry)) return false;
  if (entry < kTrackedRows && m_modelPending[entry].load(std::memory_order_acquire)) {
    // The value as the model will hold it, so that it reads the same before and after a save.
    out = m_table.NumberToNormalized(
        entry,
        m_table.NormalizedToInteger(entry, m_modelValue[entry].load(std::memory_order_relaxed)));
  } else if (entry < kTrackedRows) {
    out = m_table.NumberToNormalized(entry, m_rowNumber[entry].load(std::memory_order_acquire));
  } else {
    out = m_table.GetNormalized(entry);
  }
  return true;
}

void CModelBridge::AppendUi(const ConductorEvent& event, bool fromAudioThread) {
  std::unique_lock<std::mutex> lock(m_uiMutex, std::defer_lock);
  if (fromAudioThread) {
    if (!lock.try_lock()) {
      m_uiResync.store(true, std::memory_order_release);
      return;
    }
  } else {
    lock.lock();
  }
  if (m_uiIncoming.size() >= std::min(kUiQueueCapacity, m_uiIncoming.capacity()))
    m_uiResync.store(true, std::memory_order_release);
  else
    m_uiIncoming.push_back(event);
}

void CModelBridge::RememberMidi(const ConductorEvent& event) {
  switch (event.status & 0xF0) {
    case 0x80: m_heldKeys[event.data1].store(0, std::memory_order_relaxed); break;
    case 0x90: m_heldKeys[event.data1].store(event.data2, std::memory_order_relaxed); break;
    case 0xB0: m_controllerValues[event.data1].store(event.data2, std::memory_order_relaxed); break;
    case 0xE0: m_lastBend.store(event.data2 * 128 + event.data1, std::memory_order_relaxed); break;
    default: break;
  }
}
