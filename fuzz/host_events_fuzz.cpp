// What a host hands the built plug-in library (veltra6.so, loaded as a host loads it) on its
// audio path: event lists, parameter values and the transport it answers when asked for the
// time, interleaved with process calls of at most kFrameBudget frames in all, so that an input
// takes milliseconds. Each input is a list of steps (Steps below) played on one instance, opened
// and resumed as a host does; after it every key is released, the controllers that are not
// parameters are put back and the instance's first state is restored, so that every input meets
// the same sound. Only what a host may send, with any value in any
// field: event lists of any length (each list and each event in a block of its own size, so
// that a read past one is seen), MIDI bytes, offsets and flags of any value, system-exclusive
// dumps, events of other types, a negative count, any host index and any float through
// setParameter, any transport flags and positions, tempo and cycle, and no transport at all.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "fuzz/fuzz_target.h"
#include "plugin/vst2/vst2_abi.h"
#include "tools/vsthost/plugin_library.h"

namespace {

constexpr double kHostRate = 48000.0;
// The block size the host declares; no process call is longer.
constexpr int32_t kMaxBlock = 1024;
// The longest event list one step makes.
constexpr int32_t kMaxEvents = 1024;
// The longest system-exclusive dump one event carries.
constexpr int32_t kMaxDump = 4096;
// The frames that all process steps of one input render together: rendering a sounding note
// is most of an input's time (tens of microseconds a frame under the sanitizers), and two full
// blocks already carry events across a block's end. A process step past the budget asks for
// the frames that are left, at last none.
constexpr int32_t kFrameBudget = 2 * kMaxBlock;
// The block that ends an input and the one after a reset: short, since rendering is most of
// an input's time.
constexpr int32_t kShortBlock = 32;
// A step starts with one byte; its number modulo kStepKinds is its kind.
enum Step : uint8_t { kEventList, kParameter, kTime, kProcess, kStepKinds };
// An event starts with one byte; its number modulo kEventKinds is its kind.
enum EventKind : uint8_t { kMidi, kMidiAgain, kSysEx, kOtherType, kEventKinds };
// The first byte of an event list: with this bit the list's count is negative and it has no
// entries; otherwise a 16-bit count (modulo kMaxEvents + 1) follows.
constexpr uint8_t kNegativeCount = 0x80;
// The first byte of a time step: with this bit the host has no transport to give.
constexpr uint8_t kNoTime = 0x01;
// The first byte of a parameter step: below this, the byte modulo the plug-in's parameter count
// is the host index; from it on, a 32-bit index of any value follows.
constexpr uint8_t kAnyIndex = 0xC0;

// The host's side: what the callback answers while an input plays.
struct Host {
  Vst2::TimeInfo time{};
  bool answerTime = true;
};
Host g_host;

void SaneTransport(Vst2::TimeInfo& time) {
  time = Vst2::TimeInfo{};
  time.sampleRate = kHostRate;
  time.tempo = 120.0;
  time.timeSigNumerator = 4;
  time.timeSigDenominator = 4;
  using namespace Vst2::TimeFlag;
  time.flags = kTransportPlaying | kPpqPosValid | kTempoValid | kTimeSigValid;
}

intptr_t HostCallback(Vst2::Effect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  using namespace Vst2::HostOp;
  switch (opcode) {
    case kVersion: return Vst2::kInterfaceVersion;
    case kGetTime: return g_host.answerTime ? reinterpret_cast<intptr_t>(&g_host.time) : 0;
    case kGetSampleRate: return static_cast<intptr_t>(kHostRate);
    case kGetBlockSize: return kMaxBlock;
    default: return 0;
  }
}

void Dispatch(Vst2::Effect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0,
              void* ptr = nullptr, float opt = 0.0f) {
  effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

struct Plugin {
  VstHost::PluginLibrary library;
  Vst2::Effect* effect = nullptr;
  int32_t parameters = 0;
  std::vector<uint8_t> made;  // the new instance's chunk
};

Plugin& LoadedPlugin() {
  static Plugin* const loaded = [] {
    // The library's module makes its data folders under the user's data folder.
    const std::string data = Fuzz::ScratchFolder() + "/data";
    std::filesystem::create_directories(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    auto* made = new Plugin;
    std::string error;
    Vst2::EntryProc entry = nullptr;
    if (made->library.Open(VELTRA6_LIBRARY, error))
      entry = reinterpret_cast<Vst2::EntryProc>(made->library.Symbol("VSTPluginMain"));
    Vst2::Effect* effect = entry ? entry(&HostCallback) : nullptr;
    if (!effect) {
      std::fprintf(stderr, "%s: no instance: %s\n", VELTRA6_LIBRARY, error.c_str());
      std::abort();
    }
    Dispatch(effect, Vst2::EffectOp::kOpen);
    Dispatch(effect, Vst2::EffectOp::kSetSampleRate, 0, 0, nullptr, static_cast<float>(kHostRate));
    Dispatch(effect, Vst2::EffectOp::kSetBlockSize, 0, kMaxBlock);
    Dispatch(effect, Vst2::EffectOp::kMainsChanged, 0, 1);
    Dispatch(effect, Vst2::EffectOp::kStartProcess);
    made->effect = effect;
    made->parameters = effect->numParams;
    void* chunk = nullptr;
    const intptr_t size = effect->dispatcher(effect, Vst2::EffectOp::kGetChunk, 0, 0, &chunk, 0.0f);
    if (size <= 0 || !chunk) {
      std::fprintf(stderr, "%s: no state chunk\n", VELTRA6_LIBRARY);
      std::abort();
    }
    made->made.assign(static_cast<uint8_t*>(chunk), static_cast<uint8_t*>(chunk) + size);
    return made;
  }();
  return *loaded;
}

// The input's bytes in order; past the end every byte reads as 0.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool AtEnd() const { return m_at >= m_size; }
  void Fill(void* out, size_t n) {
    auto* bytes = static_cast<uint8_t*>(out);
    for (size_t k = 0; k < n; ++k) bytes[k] = m_at < m_size ? m_data[m_at++] : 0;
  }
  template <class T>
  T Read() {
    T value;
    Fill(&value, sizeof value);
    return value;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

// Blocks of exactly their size, each from its own allocation.
using Block = std::unique_ptr<uint8_t[]>;

Block NewBlock(size_t size) { return Block(new uint8_t[size]()); }

// Past the type and the size, a MIDI event's and any other event's fields come from the input.
Block ReadEvent(Reader& in, int32_t type) {
  Block block = NewBlock(sizeof(Vst2::MidiEvent));
  Vst2::MidiEvent event{type, sizeof(Vst2::MidiEvent)};
  in.Fill(reinterpret_cast<uint8_t*>(&event) + offsetof(Vst2::MidiEvent, deltaFrames),
          sizeof event - offsetof(Vst2::MidiEvent, deltaFrames));
  std::memcpy(block.get(), &event, sizeof event);
  return block;
}

void PlayEventList(Reader& in, Vst2::Effect* effect) {
  const uint8_t shape = in.Read<uint8_t>();
  if (shape & kNegativeCount) {
    Block list = NewBlock(offsetof(Vst2::Events, events));
    const int32_t count = in.Read<int32_t>() | INT32_MIN;
    std::memcpy(list.get(), &count, sizeof count);
    effect->dispatcher(effect, Vst2::EffectOp::kProcessEvents, 0, 0, list.get(), 0.0f);
    return;
  }
  const int32_t count = in.Read<uint16_t>() % (kMaxEvents + 1);
  std::vector<Block> events;
  std::vector<Block> dumps;
  for (int32_t k = 0; k < count; ++k) {
    switch (in.Read<uint8_t>() % kEventKinds) {
      case kMidi:
      case kMidiAgain: events.push_back(ReadEvent(in, Vst2::EventType::kMidi)); break;
      case kSysEx: {
        Vst2::SysExEvent sysex{Vst2::EventType::kSysEx, sizeof(Vst2::SysExEvent)};
        sysex.deltaFrames = in.Read<int32_t>();
        sysex.flags = in.Read<int32_t>();
        sysex.dumpBytes = in.Read<uint16_t>() % (kMaxDump + 1);
        if (sysex.dumpBytes > 0) {
          dumps.push_back(NewBlock(static_cast<size_t>(sysex.dumpBytes)));
          in.Fill(dumps.back().get(), static_cast<size_t>(sysex.dumpBytes));
          sysex.sysexDump = reinterpret_cast<char*>(dumps.back().get());
        }
        events.push_back(NewBlock(sizeof sysex));
        std::memcpy(events.back().get(), &sysex, sizeof sysex);
        break;
      }
      case kOtherType: {
        // Any type but the two whose records are longer or read otherwise.
        int32_t type = in.Read<int32_t>();
        if (type == Vst2::EventType::kMidi || type == Vst2::EventType::kSysEx) type = 0;
        events.push_back(ReadEvent(in, type));
        break;
      }
    }
  }
  // The count, the reserved field and one pointer an event, as a host allocates a list.
  Block list = NewBlock(offsetof(Vst2::Events, events) + sizeof(Vst2::Event*) * events.size());
  auto* header = reinterpret_cast<Vst2::Events*>(list.get());
  std::memcpy(list.get() + offsetof(Vst2::Events, numEvents), &count, sizeof count);
  for (int32_t k = 0; k < count; ++k)
    Vst2::SetEventAt(header, k, reinterpret_cast<Vst2::Event*>(events[size_t(k)].get()));
  effect->dispatcher(effect, Vst2::EffectOp::kProcessEvents, 0, 0, list.get(), 0.0f);
}

// setParameter, then what a host reads back of that parameter.
void PlayParameter(Reader& in, Vst2::Effect* effect, int32_t parameters) {
  const uint8_t how = in.Read<uint8_t>();
  const int32_t index = how < kAnyIndex ? how % std::max(parameters, 1) : in.Read<int32_t>();
  const float value = in.Read<float>();
  effect->setParameter(effect, index, value);
  const float back = effect->getParameter(effect, index);
  if (index >= 0 && index < parameters && !(back >= 0.0f && back <= 1.0f)) {
    std::fprintf(stderr, "getParameter(%d) answers %g after setParameter(%g)\n", index,
                 static_cast<double>(back), static_cast<double>(value));
    std::abort();
  }
  char text[256];
  for (int32_t opcode : {Vst2::EffectOp::kGetParamDisplay, Vst2::EffectOp::kGetParamName,
                         Vst2::EffectOp::kGetParamLabel}) {
    std::memset(text, 0, sizeof text);
    effect->dispatcher(effect, opcode, index, 0, text, 0.0f);
  }
}

void PlayTime(Reader& in) {
  const uint8_t how = in.Read<uint8_t>();
  g_host.answerTime = !(how & kNoTime);
  in.Fill(&g_host.time, sizeof g_host.time);
}

struct Outputs {
  std::vector<float> left = std::vector<float>(kMaxBlock);
  std::vector<float> right = std::vector<float>(kMaxBlock);
};

void PlayBlock(Vst2::Effect* effect, Outputs& outputs, int32_t frames) {
  float* channels[2] = {outputs.left.data(), outputs.right.data()};
  effect->processReplacing(effect, nullptr, channels, frames);
  for (int32_t i = 0; i < frames; ++i) {
    if (!std::isfinite(outputs.left[size_t(i)]) || !std::isfinite(outputs.right[size_t(i)])) {
      std::fprintf(stderr, "frame %d of a %d-frame block is not finite\n", i, frames);
      std::abort();
    }
  }
}

// Writes inputs in the steps' format: the seeds.
class Steps {
 public:
  // Each event as a host sends it: a MIDI event with these bytes at this offset.
  struct Midi {
    uint8_t status, data1, data2;
    int32_t offset;
  };

  Steps& EventList(const std::vector<Midi>& events) {
    Put(kEventList);
    Put<uint8_t>(0);
    Put(static_cast<uint16_t>(events.size()));
    for (const Midi& e : events) {
      Put(kMidi);
      Vst2::MidiEvent m{Vst2::EventType::kMidi, sizeof(Vst2::MidiEvent), e.offset};
      m.midiData[0] = static_cast<char>(e.status);
      m.midiData[1] = static_cast<char>(e.data1);
      m.midiData[2] = static_cast<char>(e.data2);
      PutFrom(reinterpret_cast<const char*>(&m) + offsetof(Vst2::MidiEvent, deltaFrames),
              sizeof m - offsetof(Vst2::MidiEvent, deltaFrames));
    }
    return *this;
  }
  // A list of a system-exclusive event, an event of another type and a MIDI event.
  Steps& MixedList(const std::string& dump, int32_t otherType, const Midi& midi) {
    Put(kEventList);
    Put<uint8_t>(0);
    Put<uint16_t>(3);
    Put(kSysEx);
    Put<int32_t>(1);
    Put<int32_t>(0);
    Put(static_cast<uint16_t>(dump.size()));
    m_bytes += dump;
    Put(kOtherType);
    Put(otherType);
    PutFrom(std::string(sizeof(Vst2::MidiEvent) - offsetof(Vst2::MidiEvent, deltaFrames), '\0'));
    const std::string tail = Steps().EventList({midi}).m_bytes;
    m_bytes += tail.substr(4);  // the MIDI event without the list's own head
    return *this;
  }
  Steps& NegativeCount(int32_t count) {
    Put(kEventList);
    Put(kNegativeCount);
    Put(count);
    return *this;
  }
  Steps& Parameter(int32_t index, float value) {
    Put(kParameter);
    Put(kAnyIndex);
    Put(index);
    Put(value);
    return *this;
  }
  Steps& Time(const Vst2::TimeInfo& time) {
    Put(kTime);
    Put<uint8_t>(0);
    Put(time);
    return *this;
  }
  Steps& NoTime() {
    Put(kTime);
    Put(kNoTime);
    Put(Vst2::TimeInfo{});
    return *this;
  }
  Steps& Process(uint16_t frames) {
    Put(kProcess);
    Put(frames);
    return *this;
  }
  const std::string& Bytes() const { return m_bytes; }

 private:
  template <class T>
  void Put(const T& value) {
    m_bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void PutFrom(const char* data, size_t size) { m_bytes.append(data, size); }
  void PutFrom(const std::string& bytes) { m_bytes += bytes; }

  std::string m_bytes;
};

bool IsControllerRecord(const uint8_t* record) {
  return record[0] == 0x10 && record[1] == 0 && record[2] == 0 && record[3] < 0x80;
}

// Back to the state the instance was made with. Its own chunk always lists the same records in
// the same order, so only the records that differ are given, with every controller record, since
// those replace all assignments: a restore of the whole state would be most of an input's time.
void RestoreMade(Plugin& plugin) {
  Vst2::Effect* effect = plugin.effect;
  void* data = nullptr;
  const intptr_t size = effect->dispatcher(effect, Vst2::EffectOp::kGetChunk, 0, 0, &data, 0.0f);
  if (size <= 0 || !data) std::abort();
  const std::vector<uint8_t> now(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  const std::vector<uint8_t>& made = plugin.made;
  if (now == made) return;
  std::vector<uint8_t> changed;
  if (now.size() != made.size()) {
    changed = made;
  } else {
    for (size_t at = 0; at + 8 <= made.size(); at += 8)
      if (IsControllerRecord(&made[at]) || !std::equal(&made[at], &made[at] + 8, &now[at]))
        changed.insert(changed.end(), &made[at], &made[at] + 8);
  }
  Dispatch(effect, Vst2::EffectOp::kSetChunk, 0, static_cast<intptr_t>(changed.size()),
           changed.data());
}

// Every key released, pitch bend at its centre, no pressure, the sustain pedal up, and the
// instance's first state: whatever an input changed that the next could hear.
void Reset(Plugin& plugin, Outputs& outputs) {
  std::vector<Vst2::MidiEvent> events;
  auto add = [&](uint8_t status, uint8_t data1, uint8_t data2) {
    Vst2::MidiEvent m{Vst2::EventType::kMidi, sizeof(Vst2::MidiEvent)};
    m.midiData[0] = static_cast<char>(status);
    m.midiData[1] = static_cast<char>(data1);
    m.midiData[2] = static_cast<char>(data2);
    events.push_back(m);
  };
  for (uint8_t key = 0; key < 0x80; ++key) {
    add(0x80, key, 64);
    add(0xA0, key, 0);
  }
  add(0xE0, 0, 0x40);
  add(0xD0, 0, 0);
  add(0xB0, 64, 0);
  std::vector<uint8_t> list(offsetof(Vst2::Events, events) + sizeof(Vst2::Event*) * events.size());
  auto* header = reinterpret_cast<Vst2::Events*>(list.data());
  header->numEvents = static_cast<int32_t>(events.size());
  for (size_t k = 0; k < events.size(); ++k)
    Vst2::SetEventAt(header, static_cast<int32_t>(k), reinterpret_cast<Vst2::Event*>(&events[k]));
  Vst2::Effect* effect = plugin.effect;
  Dispatch(effect, Vst2::EffectOp::kProcessEvents, 0, 0, list.data());
  RestoreMade(plugin);
  SaneTransport(g_host.time);
  g_host.answerTime = true;
  PlayBlock(effect, outputs, kShortBlock);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Plugin& plugin = LoadedPlugin();
  Vst2::Effect* effect = plugin.effect;
  static Outputs outputs;
  SaneTransport(g_host.time);
  g_host.answerTime = true;
  Reader in(data, size);
  int32_t framesLeft = kFrameBudget;
  while (!in.AtEnd()) {
    switch (in.Read<uint8_t>() % kStepKinds) {
      case kEventList: PlayEventList(in, effect); break;
      case kParameter: PlayParameter(in, effect, plugin.parameters); break;
      case kTime: PlayTime(in); break;
      case kProcess: {
        const int32_t frames = std::min(in.Read<uint16_t>() % (kMaxBlock + 1), framesLeft);
        framesLeft -= frames;
        PlayBlock(effect, outputs, frames);
        break;
      }
    }
  }
  // A host plays on after the last step: whatever was queued meets the engine.
  PlayBlock(effect, outputs, kShortBlock);
  Reset(plugin, outputs);
  return 0;
}

// Lists of 1, 3 and 200 events; parameters at and beyond their range; transports a host may
// give and numbers no host should; a list with a negative count.
std::vector<std::string> FuzzSeeds() {
  using Midi = Steps::Midi;
  std::vector<std::string> seeds;
  seeds.push_back(Steps().EventList({{0x90, 60, 100, 5}}).Process(256).Bytes());
  seeds.push_back(Steps()
                      .MixedList(std::string("\xF0\x7E\x7F\x06\x01\xF7", 6), 4, {0x90, 64, 90, 3})
                      .Process(128)
                      .Bytes());
  seeds.push_back(Steps()
                      .EventList({{0xC0, 5, 0, 0}, {0x90, 48, 100, 2}, {0xE0, 0x7F, 0x7F, 9}})
                      .Process(64)
                      .Bytes());
  std::vector<Midi> many;
  for (int32_t k = 0; k < 200; ++k) {
    const uint8_t key = static_cast<uint8_t>(24 + k % 72);
    const uint8_t kinds[] = {0x90, 0x80, 0xB0, 0xA0, 0xD0, 0xE0, 0x90, 0x80};
    const uint8_t status = static_cast<uint8_t>(kinds[k % 8] | (k % 16));
    many.push_back({status, key, static_cast<uint8_t>(k % 128), k * 5 % 700});
  }
  seeds.push_back(Steps().EventList(many).Process(512).Process(512).Bytes());
  // Offsets before, at and far beyond the block, and data bytes with their top bit set.
  seeds.push_back(Steps()
                      .EventList({{0x90, 200, 255, -5},
                                  {0x80, 60, 0, 2147483647},
                                  {0xB0, 74, 200, 64},
                                  {0x90, 61, 0, 64},
                                  {0xF8, 0, 0, 10}})
                      .Process(64)
                      .Process(0)
                      .Process(64)
                      .Bytes());
  Steps parameters;
  const float values[] = {0.0f, 1.0f, 0.5f, -1.0f, 2.0f, NAN, INFINITY, -INFINITY, 1e-40f};
  for (int32_t index = 0; index < LoadedPlugin().parameters; ++index)
    parameters.Parameter(index, values[size_t(index) % std::size(values)]);
  parameters.Parameter(-1, 0.5f).Parameter(2147483647, 1.0f).Parameter(-2147483647 - 1, NAN);
  parameters.EventList({{0x90, 57, 100, 0}}).Process(512);
  seeds.push_back(parameters.Bytes());
  Vst2::TimeInfo odd{};
  odd.tempo = NAN;
  odd.ppqPos = INFINITY;
  odd.cycleStartPos = 8.0;
  odd.cycleEndPos = 4.0;
  odd.samplePos = -1.0;
  odd.flags = -1;
  Vst2::TimeInfo huge = odd;
  huge.tempo = 1e300;
  huge.ppqPos = -1e300;
  huge.cycleStartPos = NAN;
  huge.cycleEndPos = -INFINITY;
  Vst2::TimeInfo slow = odd;
  slow.tempo = 1e-300;
  slow.ppqPos = NAN;
  Vst2::TimeInfo backwards = odd;
  backwards.tempo = -120.0;
  seeds.push_back(Steps()
                      .EventList({{0x90, 60, 100, 0}})
                      .Time(odd)
                      .Process(256)
                      .Time(huge)
                      .Process(256)
                      .Time(slow)
                      .Process(256)
                      .Time(backwards)
                      .Process(256)
                      .NoTime()
                      .Process(256)
                      .Bytes());
  seeds.push_back(Steps().NegativeCount(-1).NegativeCount(-2147483647 - 1).Process(64).Bytes());
  return seeds;
}
