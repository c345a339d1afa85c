// A stand-in VST 2.4 instrument for the host's tests. Its output marks each MIDI event in
// the sample it was given for: a note-on puts its velocity on the left channel and its key
// on the right, a note-off puts -1 and its key. Controller 7 is reported to the host as an
// automation gesture of parameter 0, whose value the state chunk carries.
#include <cstring>
#include <new>

#include "plugin/vst2/vst2_abi.h"
#include "tools/vsthost/tests/stand_in_log.h"

namespace {

// Shared by every instance in the library and reset by each Create, so it describes the host of
// the most recently created instance; StandInGetLog returns its address.
StandInLog g_log;

// One plug-in instance, allocated in Create and deleted by kClose; effect.object points back here
// so every callback can find it through Self.
struct StandIn {
  Vst2::Effect effect{};
  Vst2::HostCallback host = nullptr;
  float gain = 1.0f;
  uint8_t chunk[8] = {};
  int32_t pendingCount = 0;
  // MIDI events queued by kProcessEvents for the next Render call, which consumes and clears them;
  // events beyond 2048 in one interval are dropped.
  Vst2::MidiEvent pending[2048];
};

StandIn* Self(Vst2::Effect* e) { return static_cast<StandIn*>(e->object); }

// Calls the host with this instance's effect, the same pointer Create handed out, so the host can
// tell which plug-in is asking.
intptr_t Host(StandIn* s, int32_t opcode, int32_t index = 0, intptr_t value = 0,
              void* ptr = nullptr, float opt = 0.0f) {
  return s->host(&s->effect, opcode, index, value, ptr, opt);
}

void CopyText(void* ptr, const char* text) { std::strcpy(static_cast<char*>(ptr), text); }

intptr_t Dispatcher(Vst2::Effect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                    float opt) {
  StandIn* s = Self(e);
  using namespace Vst2::EffectOp;
  switch (opcode) {
    case kOpen:
      ++g_log.opens;
      // Rate and block size are asked once, at open, and truncated to integers for the log.
      g_log.hostRate = static_cast<int32_t>(Host(s, Vst2::HostOp::kGetSampleRate));
      g_log.hostBlockSize = static_cast<int32_t>(Host(s, Vst2::HostOp::kGetBlockSize));
      return 0;
    case kClose:
      ++g_log.closes;
      // The instance owns the effect the host holds, so once this returns the host's effect
      // pointer no longer points at a live object.
      delete s;
      return 1;
    case kMainsChanged: g_log.resumed = value != 0; return 0;
    case kProcessEvents: {
      const auto* list = static_cast<const Vst2::Events*>(ptr);
      for (int32_t i = 0; i < list->numEvents; ++i) {
        const Vst2::Event* event = Vst2::EventAt(list, i);
        // Non-MIDI events are skipped; once the queue is full, further MIDI events are neither
        // queued nor counted in eventCount.
        if (event->type != Vst2::EventType::kMidi || s->pendingCount == 2048) continue;
        s->pending[s->pendingCount++] = *reinterpret_cast<const Vst2::MidiEvent*>(event);
        ++g_log.eventCount;
      }
      return 1;
    }
    case kGetChunk: {
      // The chunk is a four-byte tag followed by the gain's raw float bytes; the host receives a
      // pointer into the instance, which is rewritten on each kGetChunk and freed with the
      // instance.
      std::memcpy(s->chunk, "SI\0\0", 4);
      std::memcpy(s->chunk + 4, &s->gain, 4);
      *static_cast<void**>(ptr) = s->chunk;
      return sizeof s->chunk;
    }
    case kSetChunk: {
      const auto* bytes = static_cast<const uint8_t*>(ptr);
      // Anything but an 8-byte chunk starting with the same tag leaves the gain unchanged; the
      // answer is 0 either way.
      if (value == 8 && std::memcmp(bytes, "SI\0\0", 4) == 0) std::memcpy(&s->gain, bytes + 4, 4);
      return 0;
    }
    case kGetEffectName: CopyText(ptr, "Stand-in synth"); return 1;
    case kGetVendorString: CopyText(ptr, "Veltra tests"); return 1;
    case kGetProductString: CopyText(ptr, "Stand-in"); return 1;
    case kGetVendorVersion: return 7;
    case kGetPlugCategory: return Vst2::PlugCategory::kSynth;
    case kGetVstVersion: return Vst2::kInterfaceVersion;
    default: return 0;
  }
}

void Render(Vst2::Effect* e, float** outputs, int32_t frames, bool accumulate) {
  StandIn* s = Self(e);
  StandInBlock block{};
  block.frames = frames;
  const auto* time = reinterpret_cast<const Vst2::TimeInfo*>(Host(
      s, Vst2::HostOp::kGetTime, 0, Vst2::TimeFlag::kPpqPosValid | Vst2::TimeFlag::kTempoValid));
  if (time) {
    block.samplePos = time->samplePos;
    block.ppqPos = time->ppqPos;
    block.tempo = time->tempo;
    block.timeFlags = time->flags;
  }
  block.processLevel = static_cast<int32_t>(Host(s, Vst2::HostOp::kGetCurrentProcessLevel));
  // Only the first 64 blocks are recorded, but blockCount counts every block, so a test can tell
  // how many ran in total.
  if (g_log.blockCount < 64) g_log.blocks[g_log.blockCount] = block;
  ++g_log.blockCount;

  if (!accumulate)
    for (int c = 0; c < 2; ++c) std::memset(outputs[c], 0, sizeof(float) * frames);
  for (int32_t i = 0; i < s->pendingCount; ++i) {
    const Vst2::MidiEvent& m = s->pending[i];
    const int32_t at = m.deltaFrames;
    // Events timed outside this block are not rendered, and the reset at the end of Render
    // discards them as well.
    if (at < 0 || at >= frames) continue;
    const uint8_t status = static_cast<uint8_t>(m.midiData[0]) & 0xF0;
    const uint8_t key = static_cast<uint8_t>(m.midiData[1]);
    const uint8_t velocity = static_cast<uint8_t>(m.midiData[2]);
    // Example: a note-on with key 60 and velocity 100 at deltaFrames 10, with gain 1, adds 100 to
    // left[10] and 60 to right[10]. A note-on with velocity 0 falls to the next branch and counts
    // as a note-off.
    if (status == 0x90 && velocity > 0) {
      outputs[0][at] += velocity * s->gain;
      outputs[1][at] += key;
    } else if (status == 0x80 || status == 0x90) {
      outputs[0][at] += -1.0f;
      outputs[1][at] += key;
    } else if (status == 0xB0 && key == 7) {
      // Controller value 127 gives gain 1.0 and 64 gives about 0.504; events are handled in queue
      // order, so the new gain applies to later note-ons in the same block.
      s->gain = velocity / 127.0f;
      Host(s, Vst2::HostOp::kBeginEdit, 0);
      Host(s, Vst2::HostOp::kAutomate, 0, 0, nullptr, s->gain);
      Host(s, Vst2::HostOp::kEndEdit, 0);
    }
  }
  s->pendingCount = 0;
}

void ProcessReplacing(Vst2::Effect* e, float**, float** outputs, int32_t frames) {
  Render(e, outputs, frames, false);
}

void ProcessAccumulating(Vst2::Effect* e, float**, float** outputs, int32_t frames) {
  Render(e, outputs, frames, true);
}

void SetParameter(Vst2::Effect* e, int32_t index, float value) {
  if (index == 0) Self(e)->gain = value;
}

float GetParameter(Vst2::Effect* e, int32_t index) { return index == 0 ? Self(e)->gain : 0.0f; }

Vst2::Effect* Create(Vst2::HostCallback host, bool replacing) {
  // The log is reset on every creation, so all counts start at zero for each load.
  g_log = StandInLog{};
  // Asked before any instance exists, with a null effect; a host that answers 0 gets no plug-in.
  g_log.hostVersion = static_cast<int32_t>(host(nullptr, Vst2::HostOp::kVersion, 0, 0, nullptr, 0));
  if (g_log.hostVersion == 0) return nullptr;
  auto* s = new (std::nothrow) StandIn;
  if (!s) return nullptr;
  s->host = host;
  Vst2::Effect& e = s->effect;
  e.magic = Vst2::kEffectMagic;
  e.dispatcher = Dispatcher;
  e.setParameter = SetParameter;
  e.getParameter = GetParameter;
  e.numPrograms = 1;
  e.numParams = 1;
  e.numInputs = 0;
  e.numOutputs = 2;
  // Program chunks make the host save and restore state through kGetChunk and kSetChunk.
  e.flags = Vst2::EffectFlag::kIsSynth | Vst2::EffectFlag::kProgramChunks;
  e.object = s;
  e.uniqueId = Vst2::FourCharCode("VhSt");
  e.version = 1;
  // The replacing build sets kCanReplacing and processReplacing; otherwise only the accumulating
  // process exists, which adds into the host's buffers instead of clearing them first.
  if (replacing) {
    e.flags |= Vst2::EffectFlag::kCanReplacing;
    e.processReplacing = ProcessReplacing;
  } else {
    e.process = ProcessAccumulating;
  }
  return &e;
}

}  // namespace

extern "C" STAND_IN_EXPORT const StandInLog* StandInGetLog() { return &g_log; }

#if STAND_IN_LEGACY
// An older library: the entry is named "main" and only the accumulating process exists.
extern "C" STAND_IN_EXPORT Vst2::Effect* StandInLegacyMain(Vst2::HostCallback host) __asm__("main");
// The asm label above exports this function under the symbol main, so a host finds the legacy
// library's entry by that name.
extern "C" Vst2::Effect* StandInLegacyMain(Vst2::HostCallback host) { return Create(host, false); }
#else
extern "C" STAND_IN_EXPORT Vst2::Effect* VSTPluginMain(Vst2::HostCallback host) {
  return Create(host, true);
}
#endif
