#include "plugin/vst2/vst2_processor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "services/product_info.h"
#include "qel/model/value.h"

namespace {

// Copies a text into a host buffer of `capacity` bytes, always terminated.
void CopyText(void* ptr, const std::string& text, size_t capacity) {
  if (!ptr || capacity == 0) return;
  char* out = static_cast<char*>(ptr);
  const size_t length = std::min(text.size(), capacity - 1);
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

void EmptyText(void* ptr) {
  if (ptr) static_cast<char*>(ptr)[0] = '\0';
}

// A host rate as the converter takes it, truncated toward zero; one that is not a number or
// does not fit gives 0, which the converter refuses.
int32_t RateToInteger(float rate) {
  if (!(rate > -2147483648.0f && rate < 2147483648.0f)) return 0;
  return static_cast<int32_t>(rate);
}

}  // namespace

Vst2::Effect* CVst2Processor::PluginMain(Vst2::HostCallback host) {
  if (!host || host(nullptr, Vst2::HostOp::kVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  CVst2Processor* processor = CreateEffectInstance(host);
  return processor ? processor->GetEffect() : nullptr;
}

CVst2Processor* CVst2Processor::CreateEffectInstance(Vst2::HostCallback host,
                                                     AConductor::EngineFactory factory) {
  return new (std::nothrow) CVst2Processor(host, std::move(factory));
}

void CVst2Processor::SetModule(IApplicationModule* module) { CPluginInstance::SetModule(module); }

int32_t CVst2Processor::InstanceCount() { return CPluginInstance::InstanceCount(); }

CVst2Processor::CVst2Processor(Vst2::HostCallback host, AConductor::EngineFactory factory)
    : m_hostCallback(host), m_notifier(m_effect, host), m_core(std::move(factory), &m_notifier) {
  m_effect.magic = Vst2::kEffectMagic;
  m_effect.dispatcher = &DispatcherProc;
  m_effect.process = &ProcessAccumulatingProc;
  m_effect.setParameter = &SetParameterProc;
  m_effect.getParameter = &GetParameterProc;
  m_effect.numPrograms = 1;
  // The table is fixed: hosts and scanners that read the record before open see it whole.
  m_effect.numParams = static_cast<int32_t>(CCcAssignTable::GetHostParameterNames().size());
  m_effect.numInputs = kInputs;
  m_effect.numOutputs = kOutputs;
  // Every 2.4 plug-in renders replacing; hosts look for the flag before they use it.
  m_effect.flags = Vst2::EffectFlag::kCanReplacing | Vst2::EffectFlag::kIsSynth |
                   Vst2::EffectFlag::kProgramChunks;
  m_effect.ioRatio = 1.0f;
  m_effect.object = this;
  m_effect.uniqueId = kUniqueId;
  m_effect.version = 1;
  m_effect.processReplacing = &ProcessReplacingProc;
  m_effect.processDoubleReplacing = &ProcessDoubleProc;
}

CVst2Processor::~CVst2Processor() {
  // An instance the host never closed still gives its application instance back.
  if (m_core.Instance()) Close();
}

CVst2Processor* CVst2Processor::From(Vst2::Effect* e) {
  return e ? static_cast<CVst2Processor*>(e->object) : nullptr;
}

intptr_t CVst2Processor::DispatcherProc(Vst2::Effect* e, int32_t opcode, int32_t index,
                                        intptr_t value, void* ptr, float opt) {
  CVst2Processor* processor = From(e);
  if (!processor) return 0;
  if (opcode == Vst2::EffectOp::kClose) {
    // The record goes with the instance: the host must not touch it after this.
    processor->Close();
    delete processor;
    return 1;
  }
  return processor->Dispatch(opcode, index, value, ptr, opt);
}

void CVst2Processor::ProcessReplacingProc(Vst2::Effect* e, float** inputs, float** outputs,
                                          int32_t frames) {
  if (CVst2Processor* processor = From(e)) processor->ProcessReplacing(outputs, frames);
}

// Accumulating processing was retired before 2.4; like the base it adds nothing.
void CVst2Processor::ProcessAccumulatingProc(Vst2::Effect*, float**, float**, int32_t) {}

void CVst2Processor::ProcessDoubleProc(Vst2::Effect*, double**, double**, int32_t) {}

void CVst2Processor::SetParameterProc(Vst2::Effect* e, int32_t index, float value) {
  if (CVst2Processor* processor = From(e)) processor->SetParameter(index, value);
}

float CVst2Processor::GetParameterProc(Vst2::Effect* e, int32_t index) {
  CVst2Processor* processor = From(e);
  return processor ? processor->GetParameter(index) : 0.0f;
}

intptr_t CVst2Processor::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt) {
  using namespace Vst2::EffectOp;
  CProductInfo& product = CProductInfo::GetInstance();
  switch (opcode) {
    case kOpen: Open(); return 0;
    case kSetProgram:
      if (value >= 0 && value < m_effect.numPrograms)
        m_currentProgram = static_cast<int32_t>(value);
      return 0;
    case kGetProgram: return m_currentProgram;
    case kSetProgramName: return 0;  // the name is not kept, and the host's text is the host's
    case kGetProgramName: EmptyText(ptr); return 0;
    case kGetParamLabel: GetParameterLabel(index, ptr); return 0;
    case kGetProgramNameIndexed:
      // The one program has no name of its own, and no other program exists.
      EmptyText(ptr);
      return 0;
    case kCanBeAutomated: return index >= 0 && index < m_effect.numParams ? 1 : 0;
    case kGetParameterProperties:
    case kString2Parameter:
    case kGetInputProperties:
    case kSetBypass:
    case kProcessVarIo:
    case kSetSpeakerArrangement:
    case kBeginSetProgram:
    case kEndSetProgram:
    case kGetMidiProgramName:
    case kGetMidiProgramCategory:
    case kHasMidiProgramsChanged:
    case kGetMidiKeyName:
    case kGetNumMidiInputChannels:
    case kGetNumMidiOutputChannels:
    case kSetProcessPrecision:
    case kStartProcess:
    case kStopProcess: return 0;  // none of these is offered: the base's "no"
    case kGetTailSize: return 0;  // the host's default tail
    case kGetCurrentMidiProgram: return -1;  // no MIDI programs
    case kGetParamDisplay: GetParameterDisplay(index, ptr); return 0;
    case kGetParamName: GetParameterName(index, ptr); return 0;
    case kSetSampleRate: SetSampleRate(opt); return 0;
    case kSetBlockSize: m_blockSize = static_cast<int32_t>(value); return 0;
    case kMainsChanged:
      if (value)
        Resume();
      else
        Suspend();
      return 0;
    case kGetChunk: return GetChunk(static_cast<void**>(ptr));
    case kSetChunk: return SetChunk(ptr, value);
    case kProcessEvents: return ProcessEvents(static_cast<const Vst2::Events*>(ptr));
    case kGetOutputProperties:
      return GetOutputProperties(index, static_cast<Vst2::PinProperties*>(ptr)) ? 1 : 0;
    case kGetPlugCategory:
      return (m_effect.flags & Vst2::EffectFlag::kIsSynth) ? Vst2::PlugCategory::kSynth
                                                           : Vst2::PlugCategory::kUnknown;
    case kGetEffectName:
      CopyText(ptr, product.GetProductName(), Vst2::kMaxEffectNameLength);
      return 1;
    case kGetVendorString:
      CopyText(ptr, product.GetVendorName(), Vst2::kMaxVendorTextLength);
      return 1;
    case kGetProductString:
      CopyText(ptr, product.GetProductName(), Vst2::kMaxProductTextLength);
      return 1;
    case kGetVendorVersion: return kVendorVersion;
    case kEditGetRect:
      return m_editor && m_editor->GetRect(static_cast<Vst2::EditorRect**>(ptr)) ? 1 : 0;
    case kEditOpen: return m_editor && m_editor->Open(ptr) ? 1 : 0;
    case kEditClose:
      if (m_editor) m_editor->Close();
      return 0;
    case kEditIdle:
      if (m_editor) m_editor->Idle();
      return 0;
    case kEditKeyDown:
    case kEditKeyUp: {
      if (!m_editor) return 0;
      Vst2::KeyCode key{index, static_cast<uint8_t>(value), static_cast<uint8_t>(opt)};
      return (opcode == kEditKeyDown ? m_editor->OnKeyDown(key) : m_editor->OnKeyUp(key)) ? 1 : 0;
    }
    case kVendorSpecific:
      // The host's wheel message: the editor declines it, the panels' windows take the wheel.
      if (m_editor && index == kWheelVendor && value == kWheelMessage)
        return m_editor->OnWheel(opt) ? 1 : 0;
      return 0;
    case kCanDo: {
      if (!ptr) return -1;
      const char* text = static_cast<const char*>(ptr);
      return (std::strcmp(text, "receiveVstEvents") == 0 ||
              std::strcmp(text, "receiveVstMidiEvent") == 0)
                 ? 1
                 : -1;
    }
    case kGetVstVersion: return Vst2::kInterfaceVersion;
    case kGetSpeakerArrangement:
      // No arrangement is offered, and nothing is written: a host may pass anything in `value`,
      // and no check tells a writable pointer from a stray number.
      return 0;
    case kSetTotalSampleToProcess: return value;
    default:
      // Everything else keeps the base's answer: nothing done, 0.
      return 0;
  }
}

void CVst2Processor::Open() {
  const bool opened = m_core.Instance() || m_core.GetConductor().Engine();
  m_core.Open();
  if (opened || !m_core.Instance()) return;
  if (Vst2ViewPlatform::HasEditor()) {
    m_editor.reset(new (std::nothrow) CVst2ViewA(*this));
    if (m_editor) m_effect.flags |= Vst2::EffectFlag::kHasEditor;
  }
}

void CVst2Processor::Close() {
  // The editor goes first: its panel belongs to the instance released below.
  m_editor.reset();
  m_effect.flags &= ~Vst2::EffectFlag::kHasEditor;
  m_core.Close();
}

intptr_t CVst2Processor::CallHost(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt) {
  return m_hostCallback ? m_hostCallback(&m_effect, opcode, index, value, ptr, opt) : 0;
}

bool CVst2Processor::StartEditorServices() { return m_core.StartEditorServices(); }

void CVst2Processor::Suspend() { GetConductor().QueueAllSoundOff(); }

// The base's resume asks nothing of a 2.4 host.
void CVst2Processor::Resume() { GetConductor().QueueAllSoundOff(); }

void CVst2Processor::SetSampleRate(float rate) {
  m_sampleRate = rate;
  GetConductor().SetHostSampleRate(RateToInteger(rate));
}

intptr_t CVst2Processor::ProcessEvents(const Vst2::Events* events) {
  if (!events) return 0;
  // The host owns the list and its length: every one of numEvents pointers is read (none when
  // the count is 0 or less), and the conductor's queue takes what it has room for.
  for (int32_t i = 0; i < events->numEvents; ++i) {
    const Vst2::Event* event = Vst2::EventAt(events, i);
    if (!event || event->type != Vst2::EventType::kMidi) continue;
    const auto* midi = reinterpret_cast<const Vst2::MidiEvent*>(event);
    GetConductor().QueueHostMidi(static_cast<uint8_t>(midi->midiData[0]),
                                 static_cast<uint8_t>(midi->midiData[1]),
                                 static_cast<uint8_t>(midi->midiData[2]), midi->deltaFrames);
  }
  return 0;
}

TransportInfo CVst2Processor::ReadTransport() {
  TransportInfo transport;
  if (!m_hostCallback) return transport;
  const intptr_t answer =
      m_hostCallback(&m_effect, Vst2::HostOp::kGetTime, 0, kTimeRequest, nullptr, 0.0f);
  const auto* time = reinterpret_cast<const Vst2::TimeInfo*>(answer);
  if (!time) return transport;
  using namespace Vst2::TimeFlag;
  if (time->flags & kTransportPlaying) transport.playing = 1;
  if (time->flags & kPpqPosValid) {
    transport.ppqValid = 1;
    transport.ppqPosition = time->ppqPos;
  }
  if (time->flags & kTempoValid) {
    transport.tempoValid = 1;
    transport.tempo = time->tempo;
  }
  if (time->flags & kCyclePosValid) {
    transport.cycleValid = 1;
    transport.cycleStart = time->cycleStartPos;
    transport.cycleEnd = time->cycleEndPos;
  }
  return transport;
}

void CVst2Processor::ProcessReplacing(float** outputs, int32_t frames) {
  if (frames <= 0 || !outputs || !outputs[0] || !outputs[1]) return;
  GetConductor().ProcessBlock(outputs, kOutputs, frames, ReadTransport());
}

// Parameters exist only while an instance is open.
void CVst2Processor::SetParameter(int32_t index, float value) {
  if (m_core.Instance()) GetConductor().SetHostParameter(index, value);
}

float CVst2Processor::GetParameter(int32_t index) {
  return m_core.Instance() ? GetConductor().GetHostParameter(index) : 0.0f;
}

// The interface gives no buffer size. Hosts give at least the SDK's 8 bytes and in practice far
// more; the longest name is 19 characters, so 24 bytes hold every text written here.
constexpr size_t kParameterTextCapacity = 24;

void CVst2Processor::GetParameterName(int32_t index, void* text) {
  EmptyText(text);
  if (!m_core.Instance()) return;
  if (const std::string* name = GetConductor().GetHostParameterName(index))
    CopyText(text, *name, kParameterTextCapacity);
}

void CVst2Processor::GetParameterDisplay(int32_t index, void* text) {
  EmptyText(text);
  std::string display;
  if (m_core.Instance() && GetConductor().GetHostParameterDisplay(index, display))
    CopyText(text, display, kParameterTextCapacity);
}

void CVst2Processor::GetParameterLabel(int32_t index, void* text) {
  EmptyText(text);
  std::string label;
  // The interface's label holds 8 bytes; the longest unit is 4 characters.
  if (m_core.Instance() && GetConductor().GetHostParameterLabel(index, label))
    CopyText(text, label, Vst2::kMaxShortLabelLength);
}

intptr_t CVst2Processor::GetChunk(void** data) {
  if (!data) return 0;
  const uint8_t* saved = nullptr;
  size_t size = 0;
  if (!m_core.SaveChunk(saved, size)) return 0;
  *data = const_cast<uint8_t*>(saved);
  return static_cast<intptr_t>(size);
}

intptr_t CVst2Processor::SetChunk(const void* data, intptr_t size) {
  if (size <= 0 || !data) return 0;
  return m_core.RestoreChunk(static_cast<const uint8_t*>(data), static_cast<size_t>(size)) ? 1 : 0;
}

bool CVst2Processor::GetOutputProperties(int32_t index, Vst2::PinProperties* properties) {
  if (index < 0 || index > 1 || !properties) return false;
  CopyText(properties->label, "Stereo Out", Vst2::kMaxLabelLength);
  properties->flags |= Vst2::PinFlag::kIsStereo;
  return true;
}
