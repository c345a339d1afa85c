#include "plugin/conductor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/control/denormal_guard.h"
#include "midi/midi_struct.h"
#include "plugin/buffer_accessor.h"
#include "plugin/conductor_map.h"
#include "plugin/ui_thread_timer.h"
#include "qel/model/buffer_object.h"
#include "qel/model/system_object.h"
#include "qel/model/value.h"
#include "toolkit/value_types.h"

namespace {

std::unique_ptr<AWaveGen> MakeProductEngine() { return CWaveGen::Create(); }

bool IsNoteOn(uint8_t status) { return (status & 0xF0) == 0x90; }
bool IsNoteOff(uint8_t status) { return (status & 0xF0) == 0x80; }

}  // namespace

AConductor::AConductor(EngineFactory factory)
    : engineFactory(factory ? std::move(factory) : EngineFactory(&MakeProductEngine)) {}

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
  // The capacity carries over from block to block, so the audio thread does not allocate.
  {
    std::lock_guard<std::mutex> lock(audioMutex);
    for (auto* queue : {&audioIncoming, &audioCurrent, &audioDeferred})
      if (queue->capacity() < kQueueReserve) queue->reserve(kQueueReserve);
  }
  {
    std::lock_guard<std::mutex> lock(uiMutex);
    for (auto* queue : {&uiIncoming, &uiWorking})
      if (queue->capacity() < kQueueReserve) queue->reserve(kQueueReserve);
  }
  systemObject = instance;
  CQelBufferObject* buffers = GetBufferObject();
  const CBufferAccessorA* accessor = GetApplicationAccessor(buffers);

  if (buffers) {
    table.Rebuild(buffers);
    LoadCurrentPatch(instance);
    buffers->FlushChanges();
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
    audioCurrent.clear();
    audioDeferred.clear();
  }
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

  // What the host and MIDI change here must not go back to the host and the engine.
  handler.enabled = false;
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
}

void AConductor::LoadCurrentPatch(CQelSystemObject* instance) {
  // The patch library arrives with its own branch; until then the instance keeps the
  // script's defaults.
  (void)instance;
}

void AConductor::OnHostParameter(int32_t id, float value) {
  // The UI queue is drained by the instance's timer step; without an instance nothing would
  // ever empty it.
  if (!systemObject) return;
  ConductorEvent event;
  event.kind = ConductorEvent::kNormalized;
  event.id = id;
  event.normalized = value;
  Append(uiMutex, uiIncoming, event);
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
  out = table.GetNormalized(entry);
  return true;
}

void AConductor::Append(std::mutex& mutex, std::vector<ConductorEvent>& queue,
                        const ConductorEvent& event) {
  std::lock_guard<std::mutex> lock(mutex);
  queue.push_back(event);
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
  // The UI queue is drained by the instance's timer step; without an instance nothing would
  // ever empty it.
  if (systemObject) Append(uiMutex, uiIncoming, event);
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

  // 6. and 7. This block's events after those deferred from the last one.
  audioCurrent.clear();
  {
    std::lock_guard<std::mutex> lock(audioMutex);
    audioCurrent.swap(audioIncoming);
  }
  if (!audioDeferred.empty())
    audioCurrent.insert(audioCurrent.begin(), audioDeferred.begin(), audioDeferred.end());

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
    audioDeferred.push_back(audioCurrent[i]);
    audioDeferred.back().offset = 0;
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
