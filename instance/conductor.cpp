#include "instance/conductor.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "midi/midi_struct.h"
#include "instance/conductor_map.h"
#include "services/buffer_accessor.h"
#include "services/ui_thread_timer.h"
#include "qel/model/buffer_object.h"
#include "qel/model/system_object.h"
#include "qel/model/value.h"

// Holds the gate for a scope; `take` false holds nothing (the caller has it already).
class AConductor::CGateHold {
 public:
  explicit CGateHold(AConductor& owner, bool take = true) : m_owner(take ? &owner : nullptr) {
    if (m_owner) m_owner->EnterGate();
  }
  ~CGateHold() {
    if (m_owner) m_owner->LeaveGate();
  }
  CGateHold(const CGateHold&) = delete;
  CGateHold& operator=(const CGateHold&) = delete;

 private:
  AConductor* const m_owner;
};

AConductor::AConductor(EngineFactory factory, IHostNotifier* notifier)
    : m_scheduler(m_table, std::move(factory)),
      m_bridge(m_table, m_handler, m_scheduler, *this,
               [this](int32_t code, float normalized) {
                 ChangeHostParameter(code, normalized, EngineRoute::kMerged);
               }),
      m_notifier(notifier) {}

AConductor::~AConductor() = default;

CQelBufferObject* AConductor::GetBufferObject() const {
  return m_systemObject ? m_systemObject->bufferObject : nullptr;
}

bool AConductor::Attach(CQelSystemObject* instance) {
  for (auto& open : m_gestureOpen) open = false;
  for (auto& order : m_arrivedOrder) order = 0;
  m_anyArrived = false;
  if (instance) CConductorMap::GetInstance().Register(instance, this);
  m_scheduler.ClearPending();
  m_bridge.Reset();
  m_systemObject = instance;
  CQelBufferObject* buffers = GetBufferObject();
  const CBufferAccessorA* accessor = GetApplicationAccessor(buffers);

  m_bridge.Attach(instance);
  if (buffers) {
    // The engine starts from the whole current state, in its first block.
    for (int entry = 0; entry < m_table.GetCount(); ++entry) {
      if (CQelValue* value = m_table.GetValue(entry))
        m_scheduler.QueueIntegerParameter(m_table.GetCode(entry), value->GetNumber(), 0);
    }
    m_handler.SetConductor(this);
    buffers->m_handlers.AddHandler(&m_handler);
  }

  std::optional<int32_t> rateIndex;
  if (accessor && accessor->GetSampleRate()) rateIndex = accessor->GetSampleRate()->GetNumber();
  m_scheduler.StartEngine(rateIndex);
  if (accessor && accessor->GetVelocitySense())
    m_scheduler.SetVelocitySense(accessor->GetVelocitySense()->GetNumber() != 0);

  if (buffers) CUiThreadTimer::GetInstance().AddHandler(this);
  return true;
}

void AConductor::Detach(CQelSystemObject* instance) {
  CUiThreadTimer::GetInstance().RemoveHandler(this);
  m_scheduler.StopEngine();
  if (CQelBufferObject* buffers = GetBufferObject()) buffers->m_handlers.RemoveHandler(&m_handler);
  m_handler.SetConductor(nullptr);
  m_bridge.Detach(m_systemObject != nullptr);
  m_systemObject = nullptr;
  m_scheduler.ClearQueues();
  if (instance) CConductorMap::GetInstance().Unregister(instance);
}

void AConductor::OnTimer(const GT::CTimerInfo&) {
  m_handler.RunBroadcasts();
  m_bridge.Step(GetBufferObject());
  if (m_displayChanged.exchange(false) && m_notifier) m_notifier->UpdateDisplay();
}

bool AConductor::IsGestureOpen(int32_t hostIndex) const {
  return hostIndex >= 0 && hostIndex < kMaxHostParameters && m_gestureOpen[hostIndex];
}

int AConductor::HostEntry(int32_t hostIndex) const {
  const int entry = CCcAssignTable::FindByHostIndex(hostIndex);
  // A row whose value the script lacks is not a parameter anyone can reach.
  return entry >= 0 && m_table.GetValue(entry) ? entry : -1;
}

void AConductor::SetHostParameter(int32_t hostIndex, float value) {
  const int entry = HostEntry(hostIndex);
  // A host that sends back every value it read (many do on a project load) leaves the sound as
  // it is.
  if (entry >= 0 && entry < kTrackedRows) ChangeRow(entry, value, EngineRoute::kMerged, 0, true);
}

float AConductor::GetHostParameter(int32_t hostIndex) const {
  const int entry = HostEntry(hostIndex);
  float value = 0.0f;
  if (entry < 0 || !GetNormalizedParameter(m_table.GetCode(entry), value)) return 0.0f;
  return value;
}

const std::string* AConductor::GetHostParameterName(int32_t hostIndex) const {
  const int entry = HostEntry(hostIndex);
  return entry >= 0 ? &m_table.GetName(entry) : nullptr;
}

bool AConductor::GetHostParameterDisplay(int32_t hostIndex, std::string& text) const {
  ParameterText described;
  if (!DescribeHostParameter(hostIndex, described)) return false;
  text = described.display;
  return true;
}

bool AConductor::GetHostParameterLabel(int32_t hostIndex, std::string& text) const {
  ParameterText described;
  if (!DescribeHostParameter(hostIndex, described)) return false;
  text = described.label;
  return true;
}

bool AConductor::DescribeHostParameter(int32_t hostIndex, ParameterText& described) const {
  const int entry = HostEntry(hostIndex);
  int32_t number = 0;
  if (entry < 0 || !GetRowNumber(entry, number)) return false;
  described =
      DescribeParameter(m_systemObject, m_table.GetValue(entry), number, m_table.GetDisplay(entry));
  return true;
}

void AConductor::ChangeHostParameter(int32_t code, float normalized, EngineRoute route,
                                     int32_t offset) {
  const int entry = m_table.FindByCode(code);
  if (entry >= 0 && entry < kTrackedRows) ChangeRow(entry, normalized, route, offset, false);
}

void AConductor::ChangeRow(int entry, float normalized, EngineRoute route, int32_t offset,
                           bool unchangedIsNothing) {
  normalized = normalized >= 0.0f ? std::min(normalized, 1.0f) : 0.0f;
  if (!TryEnterGate()) {
    // Kept even when it repeats the row's number: a change waiting before it may differ.
    PostHostChange(entry, normalized);
    return;
  }
  // Changes that found the gate taken came before this one: they go first, so that this one is
  // compared with, and lands after, what the host sent last.
  ApplyArrivedChanges();
  const int32_t number = m_table.NormalizedToInteger(entry, normalized);
  int32_t current = 0;
  if (!unchangedIsNothing || !m_bridge.GetRowNumber(entry, current) || current != number)
    ApplyHostChange(entry, normalized, number, route, offset);
  LeaveGate();
}

void AConductor::ApplyHostChange(int entry, float normalized, int32_t number, EngineRoute route,
                                 int32_t offset) {
  const int32_t code = m_table.GetCode(entry);
  const int partner = m_table.GetPartner(entry);
  int32_t partnerNumber = 0;
  if (partner >= 0 && m_bridge.GetRowNumber(partner, partnerNumber))
    partnerNumber = m_table.PartnerNumber(entry, number, partnerNumber);
  const int32_t partnerCode = m_table.GetCode(partner);
  OnHostParameter(entry, normalized);
  if (partner >= 0) OnHostParameter(partner, m_table.NumberToNormalized(partner, partnerNumber));
  if (route == EngineRoute::kMerged) {
    // Rows are applied in table order, which puts a pair's level after its source.
    m_scheduler.MergeRow(entry, number);
    if (partner >= 0) m_scheduler.MergeRow(partner, partnerNumber);
    return;
  }
  ConductorEvent parameter;
  parameter.kind = ConductorEvent::kNormalized;
  parameter.offset = std::max(offset, 0);
  parameter.code = code;
  parameter.normalized = normalized;
  ConductorEvent other = parameter;
  other.kind = ConductorEvent::kInteger;
  other.code = partnerCode;
  other.integer = partnerNumber;
  const bool fromAudioThread = route == EngineRoute::kHostEvents;
  // The level goes last: it is what the sound follows.
  if (partner >= 0 && m_table.IsLevel(entry)) m_scheduler.QueueHostChange(other, fromAudioThread);
  m_scheduler.QueueHostChange(parameter, fromAudioThread);
  if (partner >= 0 && !m_table.IsLevel(entry)) m_scheduler.QueueHostChange(other, fromAudioThread);
}

bool AConductor::TryEnterGate() { return !m_gate.exchange(true); }

void AConductor::EnterGate() {
  // The holder is a host change, a few stores long: another writer of the model waits for the
  // model's lock, which the caller holds.
  while (!TryEnterGate()) std::this_thread::yield();
  if (m_gateHook) m_gateHook(GateStage::kHeld);
}

void AConductor::LeaveGate() {
  for (;;) {
    // Before the gate opens: a change that arrives after this finds it taken still, and is seen
    // below.
    ApplyArrivedChanges();
    m_gate.store(false);
    // A change that arrives from here on finds the gate open and applies itself, unless this
    // thread sees it first (both sides store, then look: one of them sees the other).
    if (!m_anyArrived.load() || !TryEnterGate()) return;
  }
}

void AConductor::PostHostChange(int entry, float normalized) {
  if (m_gateHook) m_gateHook(GateStage::kFoundTaken);
  m_arrivedValue[entry].store(normalized, std::memory_order_relaxed);
  uint32_t order = m_arrivals.fetch_add(1, std::memory_order_relaxed) + 1;
  if (order == 0) order = m_arrivals.fetch_add(1, std::memory_order_relaxed) + 1;  // 0 is none
  m_arrivedOrder[entry].store(order, std::memory_order_release);
  m_anyArrived.store(true);
  if (m_gateHook) m_gateHook(GateStage::kLeftForHolder);
  // The holder may have let go meanwhile.
  if (TryEnterGate()) LeaveGate();
}

void AConductor::ApplyArrivedChanges() {
  // A plain look first: a host change that meets no other writer costs no locked instruction
  // here.
  if (!m_anyArrived.load(std::memory_order_relaxed) || !m_anyArrived.exchange(false)) return;
  const int rows = std::min(m_table.GetCount(), kTrackedRows);
  for (int entry = 0; entry < rows; ++entry) {
    const int partner = m_table.GetPartner(entry);
    if (partner >= 0 && partner < entry) continue;  // applied with its partner
    // The two halves of a pair in the order they came: the later one sets both.
    const uint32_t mine = m_arrivedOrder[entry].load(std::memory_order_acquire);
    const uint32_t theirs = partner >= 0 && partner < kTrackedRows
                                ? m_arrivedOrder[partner].load(std::memory_order_acquire)
                                : 0;
    if (mine != 0 && theirs != 0 && static_cast<int32_t>(theirs - mine) < 0) ApplyArrived(partner);
    ApplyArrived(entry);
    ApplyArrived(partner);
  }
}

void AConductor::ApplyArrived(int entry) {
  if (entry < 0 || entry >= kTrackedRows) return;
  uint32_t order = m_arrivedOrder[entry].load(std::memory_order_acquire);
  if (order == 0) return;
  // Merged: it may have come from another thread's event list, which only that thread reads.
  const float normalized = m_arrivedValue[entry].load(std::memory_order_relaxed);
  ApplyHostChange(entry, normalized, m_table.NormalizedToInteger(entry, normalized),
                  EngineRoute::kMerged, 0);
  // Cleared once the model's side has it, so that a read finds the value in one place or the
  // other. A newer change that came meanwhile stays for the next round.
  m_arrivedOrder[entry].compare_exchange_strong(order, 0, std::memory_order_acq_rel);
}

uint32_t AConductor::ArrivedOrder(int entry) const {
  return entry >= 0 && entry < kTrackedRows ? m_arrivedOrder[entry].load(std::memory_order_acquire)
                                            : 0;
}

bool AConductor::GetRowNumber(int entry, int32_t& out) const {
  // The waiting changes are looked at first: one cleared after this look is on the model's side
  // by then.
  const int partner = m_table.GetPartner(entry);
  const uint32_t mine = ArrivedOrder(entry), theirs = ArrivedOrder(partner);
  if (!m_bridge.GetRowNumber(entry, out)) return false;
  if (mine != 0) out = m_table.NormalizedToInteger(entry, m_arrivedValue[entry].load());
  // The other half of a pair that came later sets this one as its application will.
  if (theirs != 0 && (mine == 0 || static_cast<int32_t>(theirs - mine) > 0))
    out = m_table.PartnerNumber(
        partner, m_table.NormalizedToInteger(partner, m_arrivedValue[partner].load()), out);
  return true;
}

bool AConductor::GetNormalizedParameter(int32_t code, float& out) const {
  const int entry = m_table.FindByCode(code);
  if (entry < 0 || entry >= kTrackedRows) return m_bridge.GetNormalizedParameter(code, out);
  int32_t number = 0;
  if (!m_table.IsHostParameter(entry) || !GetRowNumber(entry, number)) return false;
  out = m_table.NumberToNormalized(entry, number);
  return true;
}

void AConductor::MergeModelValue(int entry) {
  for (int row : {entry, m_table.GetPartner(entry)})
    if (const CQelValue* value = m_table.GetValue(row))
      m_scheduler.MergeRow(row, value->GetNumber());
}

void AConductor::OnHostParameter(int entry, float value) {
  // A level pair is one setting: a gesture on either half holds both.
  for (int row : {entry, m_table.GetPartner(entry)})
    if (row >= 0 && IsGestureOpen(m_table.GetHostIndex(row))) return;
  m_bridge.TakeHostParameter(entry, value);
}

void AConductor::OnBufferChanged(CQelValue* value, bool final, bool load) {
  const int entry = m_table.FindByValue(value);
  HostEdit edit;
  {
    // A row's write and a host change of it take turns; a restore holds the gate for its whole
    // write.
    CGateHold hold(*this, entry >= 0 && !IsRestoring());
    TakeModelEdit(value);
    if (entry < 0) return;
    // The edit is newer than a host change the model has not taken yet.
    m_bridge.DropHostChange(entry);
    // The engine takes the edit's number here, whichever format the host speaks.
    const int32_t hostIndex = m_table.GetHostIndex(entry);
    if (hostIndex < 0) {
      QueueIntegerParameter(m_table.GetCode(entry), value->GetNumber(), 0);
      return;
    }
    MergeModelValue(entry);
    edit = TakeHostEdit(entry, hostIndex, final, load);
  }
  // Outside the gate: a host may answer with calls of its own.
  NotifyHostEdit(edit);
}

void AConductor::TakeModelEdit(CQelValue* value) {
  const CBufferAccessorA* accessor = GetApplicationAccessor(GetBufferObject());
  if (!accessor || !value) return;
  m_bridge.StoreRowNumber(value);
  // The handler may have moved the value's partner with it.
  if (const CQelValue* partner = m_table.GetValue(m_table.GetPartner(m_table.FindByValue(value))))
    m_bridge.StoreRowNumber(partner);
  if (value == accessor->GetVelocitySense()) {
    m_scheduler.SetVelocitySense(value->GetNumber() != 0);
  } else if (value == accessor->GetNoteValue()) {
    // The panel keyboard's keys, for the engine only.
    if (const auto* notes = dynamic_cast<const CQelMidiNoteValue*>(value)) {
      for (const CQelMidiKeyEvent& key : notes->GetPendingKeyEvents()) {
        const uint8_t status = key.velocity > 0 ? 0x90 : 0x80;
        const int32_t velocity = key.velocity < 0 ? -key.velocity : key.velocity;
        m_scheduler.QueueEngineMidi(status, static_cast<uint8_t>(key.key & 0xFF),
                                    static_cast<uint8_t>(velocity & 0xFF));
      }
    }
  } else if (value == accessor->GetSampleRate()) {
    // The converter and the engine follow at the start of the next block.
    m_scheduler.SetEngineRate(EngineRateOfIndex(value->GetNumber()));
  }
}

AConductor::HostEdit AConductor::TakeHostEdit(int entry, int32_t hostIndex, bool final, bool load) {
  HostEdit edit;
  if (load) {
    // A restore tells the host itself when the whole state is in.
    if (!IsRestoring()) m_displayChanged = true;
    return edit;
  }
  edit.hostIndex = hostIndex;
  edit.value = m_table.GetNormalized(entry);
  // While a gesture is open a host echo of its parameter is not taken into the model. The last
  // step closes it here, so that a host change after the edit is taken as the host made it.
  if (hostIndex < kMaxHostParameters) {
    edit.begin = !m_gestureOpen[hostIndex];
    edit.end = final;
    m_gestureOpen[hostIndex] = !final;
  }
  return edit;
}

void AConductor::NotifyHostEdit(const HostEdit& edit) {
  if (edit.hostIndex < 0 || !m_notifier) return;
  if (edit.begin) m_notifier->BeginEdit(edit.hostIndex);
  m_notifier->ValueChanged(edit.hostIndex, edit.value);
  if (edit.end) m_notifier->EndEdit(edit.hostIndex);
}

bool AConductor::RestoreChunk(const std::vector<uint8_t>& chunk) {
  CQelBufferObject* buffers = GetBufferObject();
  std::vector<std::pair<int32_t, int32_t>> records;
  if (!buffers || !m_bridge.ReadChunk(chunk, records)) return false;
  // Seen by the other threads as one change: a state saved meanwhile is the old or the new one,
  // and a host change comes wholly before or after it.
  CQelBufferObject::CLock lock(*buffers);
  CGateHold hold(*this);
  m_bridge.WriteChunk(*buffers, records);
  return true;
}

bool AConductor::FindControllerParameter(uint8_t controller, uint8_t value, int32_t& code,
                                         float& normalized) const {
  const int entry = m_table.FindByCc(controller);
  if (entry < 0 || !m_table.GetValue(entry)) return false;
  code = m_table.GetCode(entry);
  normalized = m_table.CcValueToNormalized(entry, value);
  return true;
}

void AConductor::QueueMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset) {
  BuildMidiEvents(status, data1, data2, offset, false);
}

void AConductor::QueueHostMidi(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset) {
  BuildMidiEvents(status, data1, data2, offset, true);
}

void AConductor::BuildMidiEvents(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset,
                                 bool fromAudioThread) {
  offset = std::max(offset, 0);
  // Data bytes are seven bits; a host that sends more must not reach the model or the table's
  // scaling with them.
  data1 = std::min<uint8_t>(data1, 0x7F);
  data2 = std::min<uint8_t>(data2, 0x7F);
  if ((status & 0xF0) == 0xB0) {
    int32_t code = 0;
    float value = 0.0f;
    // An assigned controller changes its parameter like the host would, at the message's offset.
    if (FindControllerParameter(data1, data2, code, value))
      ChangeHostParameter(
          code, value, fromAudioThread ? EngineRoute::kHostEvents : EngineRoute::kQueued, offset);
  }
  ConductorEvent event;
  event.kind = ConductorEvent::kMidi;
  event.offset = offset;
  event.status = status;
  event.data1 = data1;
  event.data2 = data2;
  m_scheduler.NormalizeMidiEvent(event);
  m_bridge.RememberMidi(event);
  // The UI queue is drained by the instance's timer step; without an instance nothing would
  // ever empty it.
  if (m_systemObject) m_bridge.AppendUi(event, fromAudioThread);
  m_scheduler.QueueEvent(event, fromAudioThread);
}
