#include "plugin/conductor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "engine/control/denormal_guard.h"
#include "midi/midi_struct.h"
#include "patch/patch_manager.h"
#include "patch/patch_record.h"
#include "plugin/services/buffer_accessor.h"
#include "plugin/conductor_map.h"
#include "plugin/services/ui_thread_timer.h"
#include "qel/model/buffer_object.h"
#include "qel/model/struct.h"
#include "qel/model/system_object.h"
#include "qel/model/value.h"
#include "toolkit/value_types.h"

namespace {

std::unique_ptr<AWaveGen> MakeProductEngine() { return CWaveGen::Create(); }

bool IsNoteOn(uint8_t status) { return (status & 0xF0) == 0x90; }
bool IsNoteOff(uint8_t status) { return (status & 0xF0) == 0x80; }

}  // namespace

AConductor::AConductor(EngineFactory factory)
    : engineFactory(factory ? std::move(factory) : EngineFactory(&MakeProductEngine)) {
  // Fixed capacities: no queue grows afterwards, so no producer allocates and the audio thread
  // does not either. A block's list holds the merged rows, the deferred events and both queues.
  audioIncoming.reserve(kQueueCapacity);
  audioHost.reserve(kQueueCapacity);
  audioCurrent.reserve(2 * kQueueCapacity + kTrackedRows);
  audioDeferred.reserve(2 * kQueueCapacity + kTrackedRows);
  uiIncoming.reserve(kUiQueueCapacity);
  uiWorking.reserve(kUiQueueCapacity);
  for (auto& value : controllerValues) value.store(-1, std::memory_order_relaxed);
}

AConductor::~AConductor() {
  if (engine) engine->Stop();
}

CQelBufferObject* AConductor::GetBufferObject() const {
  return systemObject ? systemObject->bufferObject : nullptr;
}

int32_t AConductor::EngineRateOfIndex(int32_t index) {
  static const int32_t kRates[] = {96000, 88200, 48000, 44100};
  // The script keeps the index in 0..3; anything else from outside is held to the table.
  return kRates[std::clamp<int32_t>(index, 0, 3)];
}

bool AConductor::Attach(CQelSystemObject* instance) {
  if (instance) CConductorMap::GetInstance().Register(instance, this);
  for (int row = 0; row < kTrackedRows; ++row) {
    enginePending[row] = false;
    modelPending[row] = false;
  }
  for (auto& key : heldKeys) key = 0;
  for (auto& value : controllerValues) value = -1;
  lastBend = -1;
  uiResync = false;
  systemObject = instance;
  CQelBufferObject* buffers = GetBufferObject();
  const CBufferAccessorA* accessor = GetApplicationAccessor(buffers);

  extraValues.clear();
  if (buffers) {
    table.Rebuild(buffers);
    LoadCurrentPatch(instance);
    buffers->FlushChanges();
    CollectExtraValues(instance);
    {
      CQelBufferObject::CLock lock(*buffers);
      RefreshRowNumbers();
    }
    // The engine starts from the whole current state, in its first block.
    for (int entry = 0; entry < table.GetCount(); ++entry) {
      if (CQelValue* value = table.GetValue(entry))
        QueueIntegerParameter(table.GetId(entry), value->GetNumber(), 0);
    }
    handler.SetConductor(this);
    buffers->handlers.AddHandler(&handler);
  }

  if (engine) engine->Stop();
  engine = engineFactory();
  if (engine) engine->Start();

  if (accessor && accessor->GetVelocitySense())
    velocitySense = accessor->GetVelocitySense()->GetNumber() != 0;
  int32_t rate = engineRate;
  if (engine) rate = static_cast<int32_t>(GT::RoundToNearest(engine->SampleRate()));
  if (accessor && accessor->GetSampleRate())
    rate = EngineRateOfIndex(accessor->GetSampleRate()->GetNumber());
  engineRate = rate;
  converter.SetSourceRate(rate);
  converterSourceRate = rate;
  if (engine) engine->SetSampleRate(static_cast<float>(rate));

  if (buffers) CUiThreadTimer::GetInstance().AddHandler(this);
  return true;
}

void AConductor::Detach(CQelSystemObject* instance) {
  CUiThreadTimer::GetInstance().RemoveHandler(this);
  if (engine) {
    engine->Stop();
    engine.reset();
  }
  if (CQelBufferObject* buffers = GetBufferObject()) buffers->handlers.RemoveHandler(&handler);
  handler.SetConductor(nullptr);
  // The rows point into the instance's tree, which goes next: keep none of them.
  if (systemObject) table.Rebuild(nullptr);
  systemObject = nullptr;
  {
    std::lock_guard<std::mutex> lock(audioMutex);
    audioIncoming.clear();
    audioHost.clear();
    audioCurrent.clear();
    audioDeferred.clear();
  }
  extraValues.clear();
  {
    std::lock_guard<std::mutex> lock(uiMutex);
    uiIncoming.clear();
    uiWorking.clear();
  }
  if (instance) CConductorMap::GetInstance().Unregister(instance);
}

void AConductor::OnTimer(const GT::CTimerInfo&) {
  handler.RunBroadcasts();
  {
    std::lock_guard<std::mutex> lock(uiMutex);
    uiIncoming.swap(uiWorking);
  }
  CQelBufferObject* buffers = GetBufferObject();
  if (!buffers) {
    uiWorking.clear();
    return;
  }
  CQelMidiStruct* midi = nullptr;
  if (!buffers->GetMidiStructs().empty())
    midi = dynamic_cast<CQelMidiStruct*>(buffers->GetMidiStructs().front());

  // Host threads save and restore the state meanwhile: the whole step is one edit for them.
  CQelBufferObject::CLock lock(*buffers);
  ApplyModelPending(*buffers);
  // What the host and MIDI change here must not go back to the host and the engine.
  handler.enabled = false;
  // After an overflow the queue holds only part of what came: the held keys, controllers and
  // bend say where MIDI stands now.
  if (uiResync.exchange(false, std::memory_order_acq_rel)) {
    uiWorking.clear();
    ResyncMidi(midi);
  }
  const size_t count = uiWorking.size();
  for (size_t i = 0; i < count; ++i) {
    const ConductorEvent& event = uiWorking[i];
    switch (event.kind) {
      case ConductorEvent::kNormalized: {
        const int entry = CCcAssignTable::FindById(event.id);
        if (CQelValue* value = entry >= 0 ? table.GetValue(entry) : nullptr)
          buffers->SetValueNumber(value, table.NormalizedToInteger(entry, event.normalized), true);
        break;
      }
      case ConductorEvent::kInteger: {
        const int entry = CCcAssignTable::FindById(event.id);
        if (CQelValue* value = entry >= 0 ? table.GetValue(entry) : nullptr)
          buffers->SetValueNumber(value, table.ClampNumber(entry, event.integer), true);
        break;
      }
      case ConductorEvent::kMidi: {
        // Every channel lands in channel record 0.
        const ML::CShortMessage message(static_cast<unsigned char>(event.status & 0xF0), 0,
                                        event.data1, event.data2);
        if (midi) midi->ReceiveChannelMessage(message);
        if ((event.status & 0xF0) == 0xB0) table.Learn(event.data1);
        break;
      }
      default:
        break;
    }
  }
  uiWorking.clear();
  handler.enabled = true;
  if (!buffers->GetChangedList().empty()) {
    buffers->UpdateViews();
    buffers->FlushChanges();
  }
  // Patch loads and other edits that reach the model past the handler show to the host too.
  RefreshRowNumbers();
}

void AConductor::ResyncMidi(CQelMidiStruct* midi) {
  if (!midi) return;
  for (int key = 0; key < 128; ++key) {
    const int16_t velocity = heldKeys[key].load(std::memory_order_relaxed);
    const ML::CShortMessage message(static_cast<unsigned char>(velocity > 0 ? 0x90 : 0x80), 0,
                                    static_cast<unsigned char>(key),
                                    static_cast<unsigned char>(velocity > 0 ? velocity : 64));
    midi->ReceiveChannelMessage(message);
  }
  for (int controller = 0; controller < 128; ++controller) {
    const int16_t value = controllerValues[controller].load(std::memory_order_relaxed);
    if (value < 0) continue;
    midi->ReceiveChannelMessage(ML::CShortMessage(0xB0, 0, static_cast<unsigned char>(controller),
                                                  static_cast<unsigned char>(value)));
  }
  const int32_t bend = lastBend.load(std::memory_order_relaxed);
  if (bend >= 0)
    midi->ReceiveChannelMessage(ML::CShortMessage(0xE0, 0, static_cast<unsigned char>(bend & 0x7F),
                                                  static_cast<unsigned char>(bend >> 7)));
}

void AConductor::ApplyModelPending(CQelBufferObject& buffers) {
  const int count = std::min(table.GetCount(), kTrackedRows);
  const bool wasEnabled = handler.enabled;
  std::array<bool, kTrackedRows> applied{};
  // The host knows these values already; the model takes them without telling it back.
  handler.enabled = false;
  for (int entry = 0; entry < count; ++entry) {
    if (!modelPending[entry].exchange(false, std::memory_order_acq_rel)) continue;
    CQelValue* value = table.GetValue(entry);
    if (!value) continue;
    const int32_t number =
        table.NormalizedToInteger(entry, modelValue[entry].load(std::memory_order_relaxed));
    buffers.SetValueNumber(value, number, true);
    rowNumber[entry].store(value->GetNumber(), std::memory_order_release);
    applied[entry] = true;
  }
  handler.enabled = wasEnabled;
  // A source of a high-resolution mirror moved the mirror with it, which the engine has not
  // heard of: it gets the mirror as the host would send it, unless the host set the mirror
  // itself in the same batch. The host reads the new value back; no automation goes to it for
  // a change it made itself.
  const CBufferAccessorA* accessor = GetApplicationAccessor(&buffers);
  if (!accessor) return;
  const std::pair<CQelValue*, CQelValue*> mirrors[] = {
      {accessor->GetLfoRate(), accessor->GetLfoRateHigh()},
      {accessor->GetVcfCutoff(), accessor->GetVcfCutoffHigh()}};
  for (const auto& [source, mirror] : mirrors) {
    const int sourceRow = table.FindByValue(source), mirrorRow = table.FindByValue(mirror);
    if (sourceRow < 0 || sourceRow >= kTrackedRows || !applied[sourceRow] || !mirror) continue;
    if (mirrorRow >= 0 && mirrorRow < kTrackedRows && applied[mirrorRow]) continue;
    if (mirrorRow < 0 || mirrorRow >= kTrackedRows) continue;
    const int32_t number = mirror->GetNumber();
    if (rowNumber[mirrorRow].exchange(number, std::memory_order_acq_rel) == number) continue;
    MergeHostParameter(table.GetId(mirrorRow), table.GetNormalized(mirrorRow));
  }
}

void AConductor::RefreshRowNumbers() {
  const int count = std::min(table.GetCount(), kTrackedRows);
  for (int entry = 0; entry < count; ++entry)
    if (const CQelValue* value = table.GetValue(entry))
      rowNumber[entry].store(value->GetNumber(), std::memory_order_release);
}

void AConductor::FlushHostChanges() {
  CQelBufferObject* buffers = GetBufferObject();
  if (!buffers) return;
  CQelBufferObject::CLock lock(*buffers);
  ApplyModelPending(*buffers);
  if (!buffers->GetChangedList().empty()) {
    buffers->UpdateViews();
    buffers->FlushChanges();
  }
}

void AConductor::CollectExtraValues(CQelSystemObject* instance) {
  extraValues.clear();
  std::set<int32_t> taken;
  for (int entry = 0; entry < table.GetCount(); ++entry)
    if (table.GetValue(entry)) taken.insert(table.GetId(entry));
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
      if (!definition || definition->IsString() || table.FindByValue(&value) >= 0) continue;
      const int32_t id = static_cast<int32_t>(value.GetAbsoluteRange().begin.Get());
      if (CCcAssignTable::IsCcRecordKey(id) || !taken.insert(id).second) continue;
      extraValues.emplace_back(id, &value);
    }
  }
  // Record order follows the codes, so that a chunk does not depend on how the tree is walked.
  std::sort(extraValues.begin(), extraValues.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
}

void AConductor::LoadCurrentPatch(CQelSystemObject* instance) {
  // The current patch of the current bank, into the sound being edited, with no undo step.
  CPatchManager::GetInstance().LoadPatch(instance, 0, false, -1, kBlockSetEdit);
}

void AConductor::OnHostParameter(int32_t id, float value) {
  const int entry = CCcAssignTable::FindById(id);
  if (entry < 0 || entry >= kTrackedRows || !table.GetValue(entry)) return;
  modelValue[entry].store(value, std::memory_order_relaxed);
  modelPending[entry].store(true, std::memory_order_release);
}

void AConductor::MergeHostParameter(int32_t id, float value) {
  const int entry = CCcAssignTable::FindById(id);
  if (entry < 0 || entry >= kTrackedRows) {
    QueueNormalizedParameter(id, value, 0);
    return;
  }
  engineValue[entry].store(value, std::memory_order_relaxed);
  enginePending[entry].store(true, std::memory_order_release);
}

bool AConductor::GetRowNumber(int entry, int32_t& out) const {
  if (entry < 0 || entry >= kTrackedRows || !table.GetValue(entry)) return false;
  if (modelPending[entry].load(std::memory_order_acquire))
    out = table.NormalizedToInteger(entry, modelValue[entry].load(std::memory_order_relaxed));
  else
    out = rowNumber[entry].load(std::memory_order_acquire);
  return true;
}

void AConductor::QueueEngineMidi(uint8_t status, uint8_t data1, uint8_t data2) {
  ConductorEvent event;
  event.kind = ConductorEvent::kMidi;
  event.status = status;
  event.data1 = std::min<uint8_t>(data1, 0x7F);
  event.data2 = std::min<uint8_t>(data2, 0x7F);
  NormalizeMidiEvent(event);
  Append(audioMutex, audioIncoming, event);
}

void AConductor::OnBufferChanged(CQelValue* value, bool) {
  const CBufferAccessorA* accessor = GetApplicationAccessor(GetBufferObject());
  if (!accessor || !value) return;
  const int row = table.FindByValue(value);
  if (row >= 0 && row < kTrackedRows) rowNumber[row].store(value->GetNumber(), std::memory_order_release);
  if (value == accessor->GetVelocitySense()) {
    velocitySense = value->GetNumber() != 0;
  } else if (value == accessor->GetNoteValue()) {
    // The panel keyboard's keys, for the engine only.
    if (const auto* notes = dynamic_cast<const CQelMidiNoteValue*>(value)) {
      for (const CQelMidiKeyEvent& key : notes->GetPendingKeyEvents()) {
        const uint8_t status = key.velocity > 0 ? 0x90 : 0x80;
        const int32_t velocity = key.velocity < 0 ? -key.velocity : key.velocity;
        QueueEngineMidi(status, static_cast<uint8_t>(key.key & 0xFF),
                        static_cast<uint8_t>(velocity & 0xFF));
      }
    }
  } else if (value == accessor->GetSampleRate()) {
    // The converter and the engine follow at the start of the next block.
    engineRate = EngineRateOfIndex(value->GetNumber());
  }
}

bool AConductor::GetNormalizedParameter(int32_t id, float& out) const {
  const int entry = CCcAssignTable::FindById(id);
  if (entry < 0 || !table.IsHostParameter(entry) || !table.GetValue(entry)) return false;
  if (entry < kTrackedRows && modelPending[entry].load(std::memory_order_acquire)) {
    out = modelValue[entry].load(std::memory_order_relaxed);
  } else if (entry < kTrackedRows) {
    out = table.NumberToNormalized(entry, rowNumber[entry].load(std::memory_order_acquire));
  } else {
    out = table.GetNormalized(entry);
  }
  return true;
}

bool AConductor::AppendBounded(std::vector<ConductorEvent>& queue, const ConductorEvent& event,
                               size_t limit) {
  if (queue.size() >= std::min(limit, queue.capacity())) {
    droppedEvents.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  queue.push_back(event);
  return true;
}

void AConductor::Append(std::mutex& mutex, std::vector<ConductorEvent>& queue,
                        const ConductorEvent& event) {
  std::lock_guard<std::mutex> lock(mutex);
  AppendBounded(queue, event, kQueueCapacity);
}

void AConductor::AppendUi(const ConductorEvent& event, bool fromAudioThread) {
  // The UI queue is drained by the instance's timer step; without an instance nothing would
  // ever empty it.
  if (!systemObject) return;
  std::unique_lock<std::mutex> lock(uiMutex, std::defer_lock);
  if (fromAudioThread) {
    if (!lock.try_lock()) {
      uiResync.store(true, std::memory_order_release);
      return;
    }
  } else {
    lock.lock();
  }
  if (uiIncoming.size() >= std::min(kUiQueueCapacity, uiIncoming.capacity()))
    uiResync.store(true, std::memory_order_release);
  else
    uiIncoming.push_back(event);
}

void AConductor::RememberMidi(const ConductorEvent& event) {
  switch (event.status & 0xF0) {
    case 0x80:
      heldKeys[event.data1].store(0, std::memory_order_relaxed);
      break;
    case 0x90:
      heldKeys[event.data1].store(event.data2, std::memory_order_relaxed);
      break;
    case 0xB0:
      controllerValues[event.data1].store(event.data2, std::memory_order_relaxed);
      break;
    case 0xE0:
      lastBend.store(event.data2 * 128 + event.data1, std::memory_order_relaxed);
      break;
    default:
      break;
  }
}

bool AConductor::FindControllerParameter(uint8_t controller, uint8_t value, int32_t& id,
                                         float& normalized) {
  const int entry = table.FindByCc(controller);
  if (entry < 0 || !table.GetValue(entry)) return false;
  id = table.GetId(entry);
  normalized = table.CcValueToNormalized(entry, value);
  return true;
}

bool AConductor::NormalizedToEngineValue(int32_t id, float normalized, int32_t& value) {
  const int entry = CCcAssignTable::FindById(id);
  if (entry < 0 || !table.GetValue(entry)) return false;
  value = table.NormalizedToInteger(entry, normalized);
  return true;
}

void AConductor::NormalizeMidiEvent(ConductorEvent& event) const {
  if (IsNoteOn(event.status)) {
    if (event.data2 == 0) {
      event.status = static_cast<uint8_t>(0x80 | (event.status & 0x0F));
      event.data2 = 64;
    }
    if (!velocitySense) event.data2 = 100;
  } else if (IsNoteOff(event.status)) {
    if (!velocitySense) event.data2 = 64;
  }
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
    int32_t id = 0;
    float value = 0.0f;
    if (FindControllerParameter(data1, data2, id, value)) {
      OnHostParameter(id, value);
      ConductorEvent parameter;
      parameter.kind = ConductorEvent::kNormalized;
      parameter.offset = offset;
      parameter.id = id;
      parameter.normalized = value;
      if (fromAudioThread)
        AppendBounded(audioHost, parameter, kQueueCapacity);
      else
        Append(audioMutex, audioIncoming, parameter);
    }
  }
  ConductorEvent event;
  event.kind = ConductorEvent::kMidi;
  event.offset = offset;
  event.status = status;
  event.data1 = data1;
  event.data2 = data2;
  NormalizeMidiEvent(event);
  RememberMidi(event);
  AppendUi(event, fromAudioThread);
  if (fromAudioThread)
    AppendBounded(audioHost, event, kQueueCapacity);
  else
    Append(audioMutex, audioIncoming, event);
}

void AConductor::QueueNormalizedParameter(int32_t id, float value, int32_t offset) {
  ConductorEvent event;
  event.kind = ConductorEvent::kNormalized;
  event.offset = std::max(offset, 0);
  event.id = id;
  event.normalized = value;
  Append(audioMutex, audioIncoming, event);
}

void AConductor::QueueIntegerParameter(int32_t id, int32_t value, int32_t offset) {
  ConductorEvent event;
  event.kind = ConductorEvent::kInteger;
  event.offset = std::max(offset, 0);
  event.id = id;
  event.integer = value;
  Append(audioMutex, audioIncoming, event);
}

void AConductor::QueueAllSoundOff() {
  ConductorEvent event;
  event.status = 0xB0;
  event.data1 = 120;
  event.data2 = 0;
  NormalizeMidiEvent(event);
  Append(audioMutex, audioIncoming, event);
}

bool AConductor::SetHostSampleRate(int32_t rate) {
  converterHostRate = rate;
  const bool ok = converter.SetHostRate(rate);
  if (ok) {
    clockPosition = 0;
    noteCount = 0;
  }
  return ok;
}

int32_t AConductor::TempoTimes10(double tempo) {
  const double rounded = GT::RoundToNearest(tempo * 10.0);
  if (rounded > 2147483647.0) return 2147483647;
  if (!(rounded >= -2147483647.0)) return -2147483647;  // also not a number
  return static_cast<int32_t>(rounded);
}

int64_t AConductor::TickInterval(int32_t hostRate, int32_t tempo10) {
  if (tempo10 <= 0 || hostRate <= 0) return 0;
  // hostRate x 60e9 / tempo10 / 24, with both truncations folded into one division
  // (60e9 / 24 is whole), which cannot overflow for any 32-bit rate.
  const int64_t interval = static_cast<int64_t>(hostRate) * 2500000000LL / tempo10;
  return std::max(interval, kClockUnit);
}

void AConductor::RenderStretch(float** outputs, int32_t channels, int32_t begin, int32_t end) {
  if (!engine || end <= begin) return;
  float* pointers[kMaxChannels];
  const int32_t count = std::min(channels, kMaxChannels);
  for (int32_t c = 0; c < count; ++c) pointers[c] = outputs[c] + begin;
  engine->ProcessResampled(pointers, count, end - begin, converter);
}

void AConductor::Tick(int32_t sample) {
  if (engine) engine->ClockTick(sample);
}

void AConductor::Dispatch(const ConductorEvent& event) {
  switch (event.kind) {
    case ConductorEvent::kMidi:
      switch (event.status & 0xF0) {
        case 0x80:
          --noteCount;
          if (engine) engine->NoteOff(event.data1, event.data2);
          break;
        case 0x90:
          ++noteCount;
          if (engine) engine->NoteOn(event.data1, event.data2);
          break;
        case 0xA0:
          if (engine) engine->PolyPressure(event.data1, event.data2);
          break;
        case 0xB0:
          if (engine) engine->ControlChange(event.data1, event.data2);
          break;
        case 0xC0:
          if (engine) engine->ProgramChange(event.data1);
          break;
        case 0xD0:
          if (engine) engine->ChannelPressure(event.data1);
          break;
        case 0xE0:
          if (engine) engine->PitchBend((event.data2 - 64) * 128 + event.data1);
          break;
        default:
          break;  // system messages and stray data bytes
      }
      break;
    case ConductorEvent::kNormalized: {
      int32_t value = 0;
      if (engine && NormalizedToEngineValue(event.id, event.normalized, value))
        engine->SetParameter(static_cast<uint32_t>(event.id), value);
      break;
    }
    case ConductorEvent::kInteger:
      if (engine) engine->SetParameter(static_cast<uint32_t>(event.id), event.integer);
      break;
    default:
      break;
  }
}

void AConductor::ProcessBlock(float** outputs, int32_t channels, int32_t n,
                              const TransportInfo& transport) {
  if (n <= 0) return;
  CDenormalGuard guard;
  channels = std::max(channels, 0);
  // Without an engine nothing writes the outputs, and channels past the last the engine
  // fills would keep whatever the host left in them.
  for (int32_t c = engine ? std::min(channels, kMaxChannels) : 0; c < channels; ++c)
    if (outputs[c]) std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(n));

  // 1. Engine rate.
  const int32_t wantedRate = engineRate;
  if (wantedRate != converterSourceRate) {
    if (engine) engine->SetSampleRate(static_cast<float>(wantedRate));
    converterSourceRate = wantedRate;
    if (converter.SetSourceRate(wantedRate)) {
      clockPosition = 0;
      noteCount = 0;
    }
  }
  // 2. to 4. Transport.
  const int32_t tempo10 = TempoTimes10(transport.tempo);
  if (engine) {
    engine->SetTransportFlags(transport.playing);
    if (tempo10 != lastTempo && transport.tempoValid) {
      lastTempo = tempo10;
      engine->SetTempo(tempo10);
    }
    engine->SetSongPosition(transport.ppqPosition);
    engine->SetCycle(transport.cycleValid, transport.cycleStart, transport.cycleEnd);
  } else if (tempo10 != lastTempo && transport.tempoValid) {
    lastTempo = tempo10;
  }
  // 5. A tempo that gives no interval gives no clock in this block.
  const int64_t interval = TickInterval(converterHostRate, tempo10);
  const bool ticking = interval > 0;

  // 6. and 7. This block's events: those deferred from the last block, the other producers'
  // (a producer holds the lock only to append; when one holds it now, its events wait for the
  // next block), the host's merged parameter changes, then the host's own event list.
  audioCurrent.clear();
  for (const ConductorEvent& event : audioDeferred)
    AppendBounded(audioCurrent, event, audioCurrent.capacity());
  {
    std::unique_lock<std::mutex> lock(audioMutex, std::try_to_lock);
    if (lock.owns_lock()) {
      for (const ConductorEvent& event : audioIncoming)
        AppendBounded(audioCurrent, event, audioCurrent.capacity());
      audioIncoming.clear();
    }
  }
  const int rows = std::min(table.GetCount(), kTrackedRows);
  for (int entry = 0; entry < rows; ++entry) {
    if (!enginePending[entry].exchange(false, std::memory_order_acq_rel)) continue;
    ConductorEvent parameter;
    parameter.kind = ConductorEvent::kNormalized;
    parameter.id = table.GetId(entry);
    parameter.normalized = engineValue[entry].load(std::memory_order_relaxed);
    AppendBounded(audioCurrent, parameter, audioCurrent.capacity());
  }
  for (const ConductorEvent& event : audioHost)
    AppendBounded(audioCurrent, event, audioCurrent.capacity());
  audioHost.clear();

  // 8. Ordering: offsets become non-decreasing and a note-on comes at least one sample after
  // a note-off listed ahead of it; events only ever move later.
  const size_t count = audioCurrent.size();
  size_t stop = count;
  int32_t prev = -1, lastOff = -1;
  for (size_t i = 0; i < count; ++i) {
    ConductorEvent& event = audioCurrent[i];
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
  // 9. Whatever falls past the block waits for the next one.
  audioDeferred.clear();
  for (size_t i = stop; i < count; ++i) {
    ConductorEvent event = audioCurrent[i];
    event.offset = 0;
    AppendBounded(audioDeferred, event, audioDeferred.capacity());
  }

  // 10. Render up to each event, then apply it; ticks due at or before an event come first.
  int32_t pos = 0;
  size_t i = 0;
  while (i < stop) {
    const int32_t t = audioCurrent[i].offset;
    const int64_t eventPosition = static_cast<int64_t>(t) * kClockUnit;
    while (ticking && clockPosition <= eventPosition) {
      const int32_t q = static_cast<int32_t>(clockPosition / kClockUnit);
      RenderStretch(outputs, channels, pos, q);
      pos = q;
      clockPosition += interval;
      Tick(q);
    }
    RenderStretch(outputs, channels, pos, t);
    pos = t;
    const int32_t before = noteCount;
    do {
      Dispatch(audioCurrent[i]);
      ++i;
    } while (i < stop && audioCurrent[i].offset == t);
    if (ticking && before == 0 && noteCount > 0) {
      // The first note after silence restarts the tick grid at itself.
      clockPosition = eventPosition + interval;
      Tick(t);
    }
  }
  // 11. to 13. Ticks to the end of the block (one due exactly at n belongs to the next).
  const int64_t blockEnd = static_cast<int64_t>(n) * kClockUnit;
  while (ticking && clockPosition < blockEnd) {
    const int32_t q = static_cast<int32_t>(clockPosition / kClockUnit);
    RenderStretch(outputs, channels, pos, q);
    pos = q;
    clockPosition += interval;
    Tick(q);
  }
  RenderStretch(outputs, channels, pos, n);
  // A block without a clock must not leave the next tick before the next block's start.
  clockPosition = std::max<int64_t>(clockPosition - blockEnd, 0);
}
