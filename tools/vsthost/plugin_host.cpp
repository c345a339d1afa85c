/*
 * Hosts one VST 2.4 plug-in instance for batch rendering and answers its callbacks. Load or
 * LoadEntry calls the entry with the static Callback; while that call runs, the thread-local
 * loading pointer routes callbacks to this host, and Adopt then records the instance in a global
 * registry and in its hostReserved field. OnCallback answers from the host's state: settings, the
 * transport record m_time, automation and size requests. The order of calls is Load, Start, then
 * Render or ProcessBlock, and Unload at the end, which stops, closes and releases in reverse
 * order. Render moves through the performance block by block: it fills the transport, hands over
 * at most kMaxEventsPerBlock MIDI events, calls process and interleaves the output.
 */
#include "tools/vsthost/plugin_host.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

namespace VstHost {
namespace {

// The plug-in's record does not lead back to its host, so the hosts find their instances
// here; while an entry runs its record is not known yet, and the loading host answers.
std::mutex g_registryMutex;
// Pairs of plug-in record and owning host; Adopt adds an entry and Unregister removes it, both
// under g_registryMutex.
std::vector<std::pair<const Vst2::Effect*, PluginHost*>> g_registry;
// Set only around the entry call and only on the loading thread, so callbacks made from inside the
// entry on that thread reach the loading host.
thread_local PluginHost* tl_loading = nullptr;
// True on a thread only while it is inside the host's event and process calls, so
// kGetCurrentProcessLevel reports realtime there and user level elsewhere.
thread_local bool tl_inProcess = false;

PluginHost* FindHost(const Vst2::Effect* effect) {
  std::lock_guard<std::mutex> lock(g_registryMutex);
  // A linear scan under the lock; a record that was never adopted or is already unregistered gives
  // null.
  for (const auto& [e, host] : g_registry)
    if (e == effect) return host;
  return nullptr;
}

void Unregister(const Vst2::Effect* effect) {
  std::lock_guard<std::mutex> lock(g_registryMutex);
  std::erase_if(g_registry, [effect](const auto& entry) { return entry.first == effect; });
}

void CopyText(void* ptr, const char* text, size_t capacity) {
  if (!ptr) return;
  char* out = static_cast<char*>(ptr);
  // At most capacity - 1 characters are copied and the last byte is always a terminator; capacity
  // must be at least 1.
  std::strncpy(out, text, capacity - 1);
  out[capacity - 1] = '\0';
}

// Plug-ins write their texts without being told a size; this is more than any of the
// interface's limits.
constexpr size_t kTextBuffer = 512;

std::string TextCall(PluginHost& host, int32_t opcode) {
  char text[kTextBuffer] = {};
  host.Dispatch(opcode, 0, 0, text);
  // The zero-filled buffer and the forced last terminator give a C string whether the plug-in
  // writes nothing or fills the whole buffer.
  text[kTextBuffer - 1] = '\0';
  return text;
}

}  // namespace

// The MIDI event storage is sized once to the block cap, so Render only overwrites slots and never
// grows it.
PluginHost::PluginHost() : m_midiEvents(kMaxEventsPerBlock) {}

PluginHost::~PluginHost() { Unload(); }

intptr_t PluginHost::Callback(Vst2::Effect* effect, int32_t opcode, int32_t index, intptr_t value,
                              void* ptr, float opt) {
  // The audio thread asks for the transport every block: its own record is found without the
  // registry's lock.
  PluginHost* host = effect && effect->hostReserved
                         ? reinterpret_cast<PluginHost*>(effect->hostReserved)
                         : (effect ? FindHost(effect) : nullptr);
  // The record is not yet known during the entry call: hostReserved is still 0 and the registry
  // has no entry, so the loading host on this thread answers.
  if (!host) host = tl_loading;
  // With no host at all, only the version query gets an answer.
  if (!host) return opcode == Vst2::HostOp::kVersion ? Vst2::kInterfaceVersion : 0;
  return host->OnCallback(opcode, index, value, ptr, opt);
}

intptr_t PluginHost::OnCallback(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt) {
  using namespace Vst2::HostOp;
  switch (opcode) {
    case kVersion: return Vst2::kInterfaceVersion;
    // The address stays valid for the host's lifetime; FillTime rewrites m_time in place before
    // each block, so the pointer always reads the current transport.
    case kGetTime: return reinterpret_cast<intptr_t>(&m_time);
    // The rate is truncated to an integer, so 44100.5 Hz is reported as 44100.
    case kGetSampleRate: return static_cast<intptr_t>(m_settings.sampleRate);
    case kGetBlockSize: return m_settings.blockSize;
    case kGetCurrentProcessLevel:
      return tl_inProcess ? Vst2::ProcessLevel::kRealtime : Vst2::ProcessLevel::kUser;
    case kGetAutomationState: return Vst2::AutomationState::kOff;
    case kGetVendorString: CopyText(ptr, "Veltra tools", Vst2::kMaxVendorTextLength); return 1;
    case kGetProductString: CopyText(ptr, "vsthost", Vst2::kMaxProductTextLength); return 1;
    case kGetVendorVersion: return 1;
    case kGetLanguage: return 1;  // English
    case kCanDo: {
      if (!ptr) return 0;
      const std::string what(static_cast<const char*>(ptr));
      for (const char* yes :
           {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "startStopProcess"})
        if (what == yes) return 1;
      // canDo answers 1 for yes, -1 for no and 0 for unknown; sizeWindow is yes only while a
      // handler is set.
      if (what == "sizeWindow") return m_sizeWindow ? 1 : -1;
      return 0;  // not known here
    }
    case kAutomate:
    case kBeginEdit:
    case kEndEdit: {
      const AutomationRecord::Kind kind = opcode == kAutomate    ? AutomationRecord::kAutomate
                                          : opcode == kBeginEdit ? AutomationRecord::kBeginEdit
                                                                 : AutomationRecord::kEndEdit;
      // The mutex lets Automation() and DisplayUpdates() read from another thread while the
      // plug-in reports; only kAutomate stores a value, and begin and end edits return 1.
      std::lock_guard<std::mutex> lock(m_automationMutex);
      m_automation.push_back({kind, index, kind == AutomationRecord::kAutomate ? opt : 0.0f});
      return opcode == kAutomate ? 0 : 1;
    }
    case kUpdateDisplay: {
      std::lock_guard<std::mutex> lock(m_automationMutex);
      ++m_displayUpdates;
      return 1;
    }
    case kSizeWindow: {
      // Each request is recorded, whether the handler accepts it or none is set.
      m_sizeRequests.push_back({index, static_cast<int32_t>(value)});
      return m_sizeWindow && m_sizeWindow(index, static_cast<int32_t>(value)) ? 1 : 0;
    }
    default: return 0;
  }
}

bool PluginHost::Load(const std::string& path, std::string& error) {
  // Unloading first means the host holds at most one instance at a time.
  Unload();
  if (!m_library.Open(path, error)) return false;
  void* entry = m_library.Symbol("VSTPluginMain");
  if (!entry) entry = m_library.Symbol("main");
  if (!entry) {
    m_library.Close();
    return error = path + " has no VST 2.4 entry (VSTPluginMain or main)", false;
  }
  // tl_loading covers only the entry call; it is cleared right afterwards so later unknown records
  // do not reach this host.
  tl_loading = this;
  Vst2::Effect* effect = reinterpret_cast<Vst2::EntryProc>(entry)(&PluginHost::Callback);
  tl_loading = nullptr;
  if (!effect) {
    m_library.Close();
    return error = path + ": the plug-in declined to load", false;
  }
  return Adopt(effect, path, error);
}

bool PluginHost::LoadEntry(Vst2::EntryProc entry, std::string& error) {
  Unload();
  if (!entry) return error = "no entry", false;
  tl_loading = this;
  Vst2::Effect* effect = entry(&PluginHost::Callback);
  tl_loading = nullptr;
  if (!effect) return error = "the plug-in declined to load", false;
  return Adopt(effect, "the entry", error);
}

bool PluginHost::Adopt(Vst2::Effect* effect, const std::string& what, std::string& error) {
  // The magic number and a dispatcher are checked before anything in the record is used.
  if (effect->magic != Vst2::kEffectMagic || !effect->dispatcher) {
    // Not an instance this host can close, so the library stays loaded.
    return error = what + ": the entry returned no VST 2.4 effect record", false;
  }
  {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    // The registry entry comes before m_effect is set. From here on, callbacks find this host
    // through hostReserved without taking the lock.
    g_registry.emplace_back(effect, this);
  }
  effect->hostReserved = reinterpret_cast<intptr_t>(this);
  m_effect = effect;
  return true;
}

bool PluginHost::Start(const HostSettings& settings, std::string& error) {
  if (!m_effect) return error = "no plug-in loaded", false;
  // The negated test also rejects a NaN rate, which fails both comparisons.
  if (!(settings.sampleRate >= 1000.0 && settings.sampleRate <= 1536000.0))
    return error = "host rate must be 1000 to 1536000 Hz", false;
  if (settings.blockSize < 1 || settings.blockSize > 65536)
    return error = "block size must be 1 to 65536 frames", false;
  // Starting again suspends the running instance before the new settings are applied.
  if (m_started) Stop();
  m_settings = settings;
  // The rate and block size are sent before the instance is resumed (mainsChanged 1), then
  // processing starts.
  Dispatch(Vst2::EffectOp::kOpen);
  Dispatch(Vst2::EffectOp::kSetSampleRate, 0, 0, nullptr, static_cast<float>(settings.sampleRate));
  Dispatch(Vst2::EffectOp::kSetBlockSize, 0, settings.blockSize);
  Dispatch(Vst2::EffectOp::kMainsChanged, 0, 1);
  Dispatch(Vst2::EffectOp::kStartProcess);
  m_started = true;
  return true;
}

void PluginHost::Stop() {
  // Undoes Start's last two steps in reverse: stop processing, then suspend.
  Dispatch(Vst2::EffectOp::kStopProcess);
  Dispatch(Vst2::EffectOp::kMainsChanged, 0, 0);
  m_started = false;
}

void PluginHost::Unload() {
  // Safe to repeat: with no instance, only the library is closed, which does nothing when it is
  // already closed.
  if (m_effect) {
    if (m_started) Stop();
    // The plug-in frees its record in answer to close.
    Dispatch(Vst2::EffectOp::kClose);
    // The library is released last because the plug-in's code must still be mapped while it
    // answers close.
    Unregister(m_effect);
    m_effect = nullptr;
  }
  m_library.Close();
}

intptr_t PluginHost::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  // Returns 0 when nothing is loaded, so callers get the same answer as for an opcode the plug-in
  // does not know.
  if (!m_effect) return 0;
  return m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt);
}

PluginInfo PluginHost::Info() {
  PluginInfo info;
  if (!m_effect) return info;
  // Texts come through the padded buffer of TextCall; the counts and flags are read straight from
  // the record.
  info.effectName = TextCall(*this, Vst2::EffectOp::kGetEffectName);
  info.vendor = TextCall(*this, Vst2::EffectOp::kGetVendorString);
  info.product = TextCall(*this, Vst2::EffectOp::kGetProductString);
  info.vendorVersion = static_cast<int32_t>(Dispatch(Vst2::EffectOp::kGetVendorVersion));
  info.vstVersion = static_cast<int32_t>(Dispatch(Vst2::EffectOp::kGetVstVersion));
  info.category = static_cast<int32_t>(Dispatch(Vst2::EffectOp::kGetPlugCategory));
  info.uniqueId = m_effect->uniqueId;
  info.numInputs = m_effect->numInputs;
  info.numOutputs = m_effect->numOutputs;
  info.numParams = m_effect->numParams;
  info.numPrograms = m_effect->numPrograms;
  info.flags = m_effect->flags;
  return info;
}

std::vector<AutomationRecord> PluginHost::Automation() const {
  std::lock_guard<std::mutex> lock(m_automationMutex);
  // Returns a copy taken under the lock, so the caller's vector is not changed by later callbacks.
  return m_automation;
}

int32_t PluginHost::DisplayUpdates() const {
  std::lock_guard<std::mutex> lock(m_automationMutex);
  return m_displayUpdates;
}

std::vector<SizeRecord> PluginHost::SizeRequests() const { return m_sizeRequests; }

void PluginHost::SetSizeWindowHandler(std::function<bool(int32_t, int32_t)> handler) {
  m_sizeWindow = std::move(handler);
}

void PluginHost::FillTime(int64_t frame, const TempoMap& tempo, bool first) {
  // Frames become seconds at the host rate before the map is read: frame 96000 at 48000 Hz is 2 s,
  // or 4 quarter notes at 120 bpm.
  const double seconds = static_cast<double>(frame) / m_settings.sampleRate;
  FillTime(static_cast<double>(frame), tempo.TempoAt(seconds), tempo.PpqAt(seconds), first);
}

void PluginHost::ProcessBlock(float** outputs, int32_t frames, const Vst2::Events* events,
                              double tempo, double ppq) {
  if (!m_effect || !m_started || frames <= 0) return;
  // m_time.samplePos is the running position, moved on by `frames` after each call, and the
  // transport is never flagged as changed here.
  FillTime(m_time.samplePos, tempo, ppq, false);
  tl_inProcess = true;
  if (events && events->numEvents > 0)
    Dispatch(Vst2::EffectOp::kProcessEvents, 0, 0, const_cast<Vst2::Events*>(events));
  // No input buffers are passed; the plug-in writes straight into the caller's output pointers.
  m_effect->processReplacing(m_effect, nullptr, outputs, frames);
  tl_inProcess = false;
  m_time.samplePos += frames;
}

void PluginHost::FillTime(double samplePosition, double tempo, double ppq, bool first) {
  // The whole record is reset, so no field from the previous block survives.
  m_time = Vst2::TimeInfo{};
  m_time.samplePos = samplePosition;
  m_time.sampleRate = m_settings.sampleRate;
  m_time.ppqPos = ppq;
  m_time.tempo = tempo;
  // The transport is fixed at 4/4, so the bar starts at the last multiple of 4 quarters: ppq 9.5
  // gives 8.
  m_time.barStartPos = std::floor(m_time.ppqPos / 4.0) * 4.0;
  m_time.timeSigNumerator = 4;
  m_time.timeSigDenominator = 4;
  using namespace Vst2::TimeFlag;
  m_time.flags = kTransportPlaying | kPpqPosValid | kTempoValid | kBarsValid | kTimeSigValid |
                 (first ? kTransportChanged : 0);
}

bool PluginHost::Render(const Performance& performance, int64_t frames, RenderResult& out,
                        std::string& error) {
  // The result is cleared first, so a failed call leaves no output from an earlier render.
  out = RenderResult{};
  if (!m_effect || !m_started) return error = "no started plug-in", false;
  if (frames < 0) return error = "negative length", false;
  const int channels = m_effect->numOutputs;
  if (channels < 1 || channels > 64) return error = "the plug-in has no usable outputs", false;
  const int inputs = std::clamp(m_effect->numInputs, 0, 64);
  const bool replacing =
      (m_effect->flags & Vst2::EffectFlag::kCanReplacing) && m_effect->processReplacing;
  if (!replacing && !m_effect->process) return error = "the plug-in has no process call", false;

  const size_t block = static_cast<size_t>(m_settings.blockSize);
  std::vector<std::vector<float>> outBuffers(channels, std::vector<float>(block));
  std::vector<std::vector<float>> inBuffers(inputs, std::vector<float>(block));
  // There is at least one input pointer slot, so data() is a valid array even for a plug-in
  // without inputs.
  std::vector<float*> outPointers(channels), inPointers(std::max(inputs, 1), nullptr);
  for (int c = 0; c < channels; ++c) outPointers[c] = outBuffers[c].data();
  for (int c = 0; c < inputs; ++c) inPointers[c] = inBuffers[c].data();
  out.channels = channels;
  out.frames = frames;
  // Output starts as silence, frames × channels samples.
  out.interleaved.assign(static_cast<size_t>(frames) * channels, 0.0f);

  using Clock = std::chrono::steady_clock;
  Clock::duration busy{};
  const std::vector<HostEvent>& events = performance.events;
  size_t next = 0;
  // The last block is shorter: 1000 frames at a block of 512 run as 512 and then 488.
  for (int64_t start = 0; start < frames; start += static_cast<int64_t>(block)) {
    const int32_t n =
        static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(block), frames - start));
    FillTime(start, performance.tempo, start == 0);
    // Events held back from a full block come at the start of this one.
    const size_t end = std::min(BlockEnd(events, next, start, n), next + kMaxEventsPerBlock);
    int32_t count = 0;
    for (; next < end; ++next, ++count) {
      const HostEvent& e = events[next];
      Vst2::MidiEvent& m = m_midiEvents[count];
      m = Vst2::MidiEvent{};
      m.type = Vst2::EventType::kMidi;
      m.byteSize = sizeof(Vst2::MidiEvent);
      // Held-back events whose frame lies before this block get a delta of 0 instead of a negative
      // one.
      m.deltaFrames = static_cast<int32_t>(std::max<int64_t>(e.frame - start, 0));
      // m was zeroed, so the bytes of a two-byte message after its data stay 0.
      for (int b = 0; b < e.size && b < 3; ++b) m.midiData[b] = static_cast<char>(e.bytes[b]);
      // The list points into m_midiEvents; both are members, so the pointers stay valid for the
      // whole event call.
      m_eventList.events[count] = reinterpret_cast<Vst2::Event*>(&m);
    }
    m_eventList.numEvents = count;
    // Buffers are cleared each block because the accumulating process call adds into them instead
    // of overwriting.
    for (auto& buffer : outBuffers) std::fill(buffer.begin(), buffer.end(), 0.0f);

    tl_inProcess = true;
    // Only the event and process calls are timed, so processSeconds, and RealTimeFactor from it,
    // leave out the host's own work.
    const Clock::time_point before = Clock::now();
    if (count > 0) Dispatch(Vst2::EffectOp::kProcessEvents, 0, 0, m_eventList.AsEvents());
    if (replacing) {
      m_effect->processReplacing(m_effect, inPointers.data(), outPointers.data(), n);
    } else {
      m_effect->process(m_effect, inPointers.data(), outPointers.data(), n);
    }
    busy += Clock::now() - before;
    tl_inProcess = false;

    // Planar data becomes interleaved: sample i of channel c goes to (start + i) × channels + c.
    float* dest = out.interleaved.data() + static_cast<size_t>(start) * channels;
    for (int32_t i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c) *dest++ = outBuffers[c][i];
  }
  out.processSeconds = std::chrono::duration<double>(busy).count();
  return true;
}

bool PluginHost::SaveChunk(std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  if (!m_effect) return error = "no plug-in loaded", false;
  if (!(m_effect->flags & Vst2::EffectFlag::kProgramChunks))
    return error = "the plug-in keeps no state chunk", false;
  void* data = nullptr;
  // The plug-in returns the size and points `data` at its bytes, which are copied into `out` at
  // once.
  const intptr_t size = Dispatch(Vst2::EffectOp::kGetChunk, 0, 0, &data);
  if (size <= 0 || !data) return error = "the plug-in gave no state chunk", false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  out.assign(bytes, bytes + size);
  return true;
}

bool PluginHost::RestoreChunk(const std::vector<uint8_t>& chunk, std::string& error) {
  if (!m_effect) return error = "no plug-in loaded", false;
  if (!(m_effect->flags & Vst2::EffectFlag::kProgramChunks))
    return error = "the plug-in keeps no state chunk", false;
  if (chunk.empty()) return error = "empty state chunk", false;
  // The interface hands the bytes over as writable; a copy keeps the caller's own intact.
  // Some plug-ins save text and read it back as a C string, so a zero follows the bytes.
  std::vector<uint8_t> copy(chunk.size() + 1, 0);
  std::copy(chunk.begin(), chunk.end(), copy.begin());
  // The value carries the caller's size, so the extra zero lies past the stated chunk. True means
  // the chunk was handed over; the plug-in's return value is not consulted.
  Dispatch(Vst2::EffectOp::kSetChunk, 0, static_cast<intptr_t>(chunk.size()), copy.data());
  return true;
}

}  // namespace VstHost
