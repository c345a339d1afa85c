#pragma once
// The VST 2.4 binary interface between a host and a plug-in library, declared in our own
// names. Only the layout and the numbers are fixed by the interface; every record here is
// checked against the 64-bit layout (Windows x64 and Linux x86-64) below.
//
// Integers that the interface calls 32-bit are int32_t on both systems (`long` is 32-bit on
// Win64 but 64-bit on Linux, so it is never used); pointer-sized integers are intptr_t.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Vst2 {

struct Effect;

// Host callback: (effect, opcode, index, value, ptr, opt). The effect is null while the
// entry runs, before the plug-in has made its record.
using HostCallback = intptr_t (*)(Effect* effect, int32_t opcode, int32_t index, intptr_t value,
                                  void* ptr, float opt);
using DispatcherProc = intptr_t (*)(Effect* effect, int32_t opcode, int32_t index, intptr_t value,
                                    void* ptr, float opt);
using ProcessProc = void (*)(Effect* effect, float** inputs, float** outputs, int32_t frames);
using ProcessDoubleProc = void (*)(Effect* effect, double** inputs, double** outputs,
                                   int32_t frames);
using SetParameterProc = void (*)(Effect* effect, int32_t index, float value);
using GetParameterProc = float (*)(Effect* effect, int32_t index);

// The library's entry: exported as "VSTPluginMain" (older libraries: "main").
using EntryProc = Effect* (*)(HostCallback host);

// 'VstP': the first field of every effect record.
inline constexpr int32_t kEffectMagic = 0x56737450;
// The interface version a 2.4 host and plug-in report.
inline constexpr int32_t kInterfaceVersion = 2400;

// The record a plug-in hands to its host.
struct Effect {
  int32_t magic;
  DispatcherProc dispatcher;
  ProcessProc process;  // accumulating; superseded by processReplacing
  SetParameterProc setParameter;
  GetParameterProc getParameter;
  int32_t numPrograms;
  int32_t numParams;
  int32_t numInputs;
  int32_t numOutputs;
  int32_t flags;
  intptr_t hostReserved;  // free for the host's own use
  intptr_t reserved2;
  int32_t initialDelay;
  int32_t realQualities;
  int32_t offQualities;
  float ioRatio;
  void* object;  // the plug-in's own object
  void* user;
  int32_t uniqueId;
  int32_t version;
  ProcessProc processReplacing;
  ProcessDoubleProc processDoubleReplacing;
  char future[56];
};

// Effect::flags.
namespace EffectFlag {
inline constexpr int32_t kHasEditor = 1 << 0;
inline constexpr int32_t kCanReplacing = 1 << 4;
inline constexpr int32_t kProgramChunks = 1 << 5;
inline constexpr int32_t kIsSynth = 1 << 8;
inline constexpr int32_t kNoSoundInStop = 1 << 9;
inline constexpr int32_t kCanDoubleReplacing = 1 << 12;
}  // namespace EffectFlag

// Dispatcher opcodes, host to plug-in. Gaps are opcodes retired before 2.4.
namespace EffectOp {
inline constexpr int32_t kOpen = 0;
inline constexpr int32_t kClose = 1;
inline constexpr int32_t kSetProgram = 2;
inline constexpr int32_t kGetProgram = 3;
inline constexpr int32_t kSetProgramName = 4;
inline constexpr int32_t kGetProgramName = 5;
inline constexpr int32_t kGetParamLabel = 6;
inline constexpr int32_t kGetParamDisplay = 7;
inline constexpr int32_t kGetParamName = 8;
inline constexpr int32_t kSetSampleRate = 10;
inline constexpr int32_t kSetBlockSize = 11;
inline constexpr int32_t kMainsChanged = 12;  // value 0: suspend, 1: resume
inline constexpr int32_t kEditGetRect = 13;
inline constexpr int32_t kEditOpen = 14;
inline constexpr int32_t kEditClose = 15;
inline constexpr int32_t kEditIdle = 19;
inline constexpr int32_t kGetChunk = 23;
inline constexpr int32_t kSetChunk = 24;
inline constexpr int32_t kProcessEvents = 25;
inline constexpr int32_t kCanBeAutomated = 26;
inline constexpr int32_t kString2Parameter = 27;
inline constexpr int32_t kGetProgramNameIndexed = 29;
inline constexpr int32_t kGetInputProperties = 33;
inline constexpr int32_t kGetOutputProperties = 34;
inline constexpr int32_t kGetPlugCategory = 35;
inline constexpr int32_t kOfflineNotify = 38;
inline constexpr int32_t kOfflinePrepare = 39;
inline constexpr int32_t kOfflineRun = 40;
inline constexpr int32_t kProcessVarIo = 41;
inline constexpr int32_t kSetSpeakerArrangement = 42;
inline constexpr int32_t kSetBypass = 44;
inline constexpr int32_t kGetEffectName = 45;
inline constexpr int32_t kGetVendorString = 47;
inline constexpr int32_t kGetProductString = 48;
inline constexpr int32_t kGetVendorVersion = 49;
inline constexpr int32_t kVendorSpecific = 50;
inline constexpr int32_t kCanDo = 51;
inline constexpr int32_t kGetTailSize = 52;
inline constexpr int32_t kGetParameterProperties = 56;
inline constexpr int32_t kGetVstVersion = 58;
inline constexpr int32_t kEditKeyDown = 59;  // index: character, value: virtual key, opt: modifiers
inline constexpr int32_t kEditKeyUp = 60;
inline constexpr int32_t kSetEditKnobMode = 61;
inline constexpr int32_t kGetMidiProgramName = 62;
inline constexpr int32_t kGetCurrentMidiProgram = 63;
inline constexpr int32_t kGetMidiProgramCategory = 64;
inline constexpr int32_t kHasMidiProgramsChanged = 65;
inline constexpr int32_t kGetMidiKeyName = 66;
inline constexpr int32_t kBeginSetProgram = 67;
inline constexpr int32_t kEndSetProgram = 68;
inline constexpr int32_t kGetSpeakerArrangement = 69;
inline constexpr int32_t kShellGetNextPlugin = 70;
inline constexpr int32_t kStartProcess = 71;
inline constexpr int32_t kStopProcess = 72;
inline constexpr int32_t kSetTotalSampleToProcess = 73;
inline constexpr int32_t kSetPanLaw = 74;
inline constexpr int32_t kBeginLoadBank = 75;
inline constexpr int32_t kBeginLoadProgram = 76;
inline constexpr int32_t kSetProcessPrecision = 77;
inline constexpr int32_t kGetNumMidiInputChannels = 78;
inline constexpr int32_t kGetNumMidiOutputChannels = 79;
}  // namespace EffectOp

// Host callback opcodes, plug-in to host. Gaps are opcodes retired before 2.4.
namespace HostOp {
inline constexpr int32_t kAutomate = 0;  // index: parameter, opt: normalized value
inline constexpr int32_t kVersion = 1;
inline constexpr int32_t kCurrentId = 2;
inline constexpr int32_t kIdle = 3;
inline constexpr int32_t kGetTime = 7;  // value: mask of the TimeFlag bits wanted
inline constexpr int32_t kProcessEvents = 8;
inline constexpr int32_t kIoChanged = 13;
inline constexpr int32_t kSizeWindow = 15;
inline constexpr int32_t kGetSampleRate = 16;
inline constexpr int32_t kGetBlockSize = 17;
inline constexpr int32_t kGetInputLatency = 18;
inline constexpr int32_t kGetOutputLatency = 19;
inline constexpr int32_t kGetCurrentProcessLevel = 23;
inline constexpr int32_t kGetAutomationState = 24;
inline constexpr int32_t kOfflineStart = 25;
inline constexpr int32_t kOfflineRead = 26;
inline constexpr int32_t kOfflineWrite = 27;
inline constexpr int32_t kOfflineGetCurrentPass = 28;
inline constexpr int32_t kOfflineGetCurrentMetaPass = 29;
inline constexpr int32_t kGetVendorString = 32;
inline constexpr int32_t kGetProductString = 33;
inline constexpr int32_t kGetVendorVersion = 34;
inline constexpr int32_t kVendorSpecific = 35;
inline constexpr int32_t kCanDo = 37;
inline constexpr int32_t kGetLanguage = 38;
inline constexpr int32_t kGetDirectory = 41;
inline constexpr int32_t kUpdateDisplay = 42;
inline constexpr int32_t kBeginEdit = 43;  // index: parameter
inline constexpr int32_t kEndEdit = 44;
inline constexpr int32_t kOpenFileSelector = 45;
inline constexpr int32_t kCloseFileSelector = 46;
}  // namespace HostOp

// Answers to HostOp::kGetCurrentProcessLevel.
namespace ProcessLevel {
inline constexpr int32_t kUnknown = 0;
inline constexpr int32_t kUser = 1;
inline constexpr int32_t kRealtime = 2;
inline constexpr int32_t kPrefetch = 3;
inline constexpr int32_t kOffline = 4;
}  // namespace ProcessLevel

// Answers to HostOp::kGetAutomationState.
namespace AutomationState {
inline constexpr int32_t kUnsupported = 0;
inline constexpr int32_t kOff = 1;
inline constexpr int32_t kRead = 2;
inline constexpr int32_t kWrite = 3;
inline constexpr int32_t kReadWrite = 4;
}  // namespace AutomationState

// Answers to EffectOp::kGetPlugCategory.
namespace PlugCategory {
inline constexpr int32_t kUnknown = 0;
inline constexpr int32_t kEffect = 1;
inline constexpr int32_t kSynth = 2;
inline constexpr int32_t kAnalysis = 3;
inline constexpr int32_t kMastering = 4;
inline constexpr int32_t kSpatializer = 5;
inline constexpr int32_t kRoomFx = 6;
inline constexpr int32_t kSurroundFx = 7;
inline constexpr int32_t kRestoration = 8;
inline constexpr int32_t kOfflineProcess = 9;
inline constexpr int32_t kShell = 10;
inline constexpr int32_t kGenerator = 11;
}  // namespace PlugCategory

// EffectOp::kSetProcessPrecision values.
namespace ProcessPrecision {
inline constexpr int32_t k32Bit = 0;
inline constexpr int32_t k64Bit = 1;
}  // namespace ProcessPrecision

// Text sizes, terminating zero included, that the text opcodes may fill.
inline constexpr size_t kMaxProgramNameLength = 24;
inline constexpr size_t kMaxParamTextLength = 8;
inline constexpr size_t kMaxVendorTextLength = 64;
inline constexpr size_t kMaxProductTextLength = 64;
inline constexpr size_t kMaxEffectNameLength = 32;
inline constexpr size_t kMaxLabelLength = 64;
inline constexpr size_t kMaxShortLabelLength = 8;

// Event::type.
namespace EventType {
inline constexpr int32_t kMidi = 1;
inline constexpr int32_t kSysEx = 6;
}  // namespace EventType

// The common head of every event; `data` stands for the type's own fields.
struct Event {
  int32_t type;
  int32_t byteSize;  // size of the record after this field
  int32_t deltaFrames;  // sample offset in the current block
  int32_t flags;
  char data[16];
};

struct MidiEvent {
  int32_t type;  // EventType::kMidi
  int32_t byteSize;
  int32_t deltaFrames;
  int32_t flags;  // MidiEventFlag
  int32_t noteLength;
  int32_t noteOffset;
  char midiData[4];  // 1 to 3 bytes, the rest 0
  char detune;
  char noteOffVelocity;
  char reserved1;
  char reserved2;
};

namespace MidiEventFlag {
inline constexpr int32_t kIsRealtime = 1 << 0;
}  // namespace MidiEventFlag

struct SysExEvent {
  int32_t type;  // EventType::kSysEx
  int32_t byteSize;
  int32_t deltaFrames;
  int32_t flags;
  int32_t dumpBytes;
  intptr_t reserved1;
  char* sysexDump;
  intptr_t reserved2;
};

// The list handed to EffectOp::kProcessEvents: numEvents pointers follow `reserved`; the
// declared two are the least a list has room for, a longer one is allocated with more.
// Indexing `events` past 1 leaves the declared array, so a list is read and written only
// through EventAt and SetEventAt.
struct Events {
  int32_t numEvents;
  intptr_t reserved;
  Event* events[2];
};

// The pointer at `index` (0 to numEvents - 1) of a list the host allocated with room for it,
// read from the list's bytes by offset, which stays defined at any length.
inline Event* EventAt(const Events* list, int32_t index) {
  Event* event = nullptr;
  std::memcpy(&event,
              reinterpret_cast<const unsigned char*>(list) + offsetof(Events, events) +
                  sizeof(Event*) * static_cast<size_t>(index),
              sizeof event);
  return event;
}

// Writes the pointer at `index` of a list allocated with room for it.
inline void SetEventAt(Events* list, int32_t index, Event* event) {
  std::memcpy(reinterpret_cast<unsigned char*>(list) + offsetof(Events, events) +
                  sizeof(Event*) * static_cast<size_t>(index),
              &event, sizeof event);
}

// A host's own event list with room for N events: the same layout as Events, with the
// pointer array long enough to be indexed in bounds.
template <size_t N>
struct EventList {
  int32_t numEvents;
  intptr_t reserved;
  Event* events[N];

  Events* AsEvents() { return reinterpret_cast<Events*>(this); }
};

// The host's transport, answered to HostOp::kGetTime.
struct TimeInfo {
  double samplePos;
  double sampleRate;
  double nanoSeconds;
  double ppqPos;
  double tempo;
  double barStartPos;
  double cycleStartPos;
  double cycleEndPos;
  int32_t timeSigNumerator;
  int32_t timeSigDenominator;
  int32_t smpteOffset;
  int32_t smpteFrameRate;
  int32_t samplesToNextClock;
  int32_t flags;  // TimeFlag
};

namespace TimeFlag {
inline constexpr int32_t kTransportChanged = 1 << 0;
inline constexpr int32_t kTransportPlaying = 1 << 1;
inline constexpr int32_t kTransportCycleActive = 1 << 2;
inline constexpr int32_t kTransportRecording = 1 << 3;
inline constexpr int32_t kAutomationWriting = 1 << 6;
inline constexpr int32_t kAutomationReading = 1 << 7;
inline constexpr int32_t kNanosValid = 1 << 8;
inline constexpr int32_t kPpqPosValid = 1 << 9;
inline constexpr int32_t kTempoValid = 1 << 10;
inline constexpr int32_t kBarsValid = 1 << 11;
inline constexpr int32_t kCyclePosValid = 1 << 12;
inline constexpr int32_t kTimeSigValid = 1 << 13;
inline constexpr int32_t kSmpteValid = 1 << 14;
inline constexpr int32_t kClockValid = 1 << 15;
}  // namespace TimeFlag

// Filled by EffectOp::kGetInputProperties / kGetOutputProperties.
struct PinProperties {
  char label[kMaxLabelLength];
  int32_t flags;  // PinFlag
  int32_t arrangementType;
  char shortLabel[kMaxShortLabelLength];
  char future[48];
};

namespace PinFlag {
inline constexpr int32_t kIsActive = 1 << 0;
inline constexpr int32_t kIsStereo = 1 << 1;
inline constexpr int32_t kUseSpeaker = 1 << 2;
}  // namespace PinFlag

// The editor's rectangle, answered to EffectOp::kEditGetRect by pointer.
struct EditorRect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

// A key event for the editor.
struct KeyCode {
  int32_t character;
  uint8_t virtualKey;  // VirtualKey, 0 for a plain character
  uint8_t modifiers;  // KeyModifier
};

namespace VirtualKey {
inline constexpr uint8_t kBack = 1;
inline constexpr uint8_t kTab = 2;
inline constexpr uint8_t kClear = 3;
inline constexpr uint8_t kReturn = 4;
inline constexpr uint8_t kPause = 5;
inline constexpr uint8_t kEscape = 6;
inline constexpr uint8_t kSpace = 7;
inline constexpr uint8_t kNext = 8;
inline constexpr uint8_t kEnd = 9;
inline constexpr uint8_t kHome = 10;
inline constexpr uint8_t kLeft = 11;
inline constexpr uint8_t kUp = 12;
inline constexpr uint8_t kRight = 13;
inline constexpr uint8_t kDown = 14;
inline constexpr uint8_t kPageUp = 15;
inline constexpr uint8_t kPageDown = 16;
inline constexpr uint8_t kSelect = 17;
inline constexpr uint8_t kPrint = 18;
inline constexpr uint8_t kEnter = 19;
inline constexpr uint8_t kSnapshot = 20;
inline constexpr uint8_t kInsert = 21;
inline constexpr uint8_t kDelete = 22;
inline constexpr uint8_t kHelp = 23;
inline constexpr uint8_t kNumpad0 = 24;  // to kNumpad0 + 9
inline constexpr uint8_t kMultiply = 34;
inline constexpr uint8_t kAdd = 35;
inline constexpr uint8_t kSeparator = 36;
inline constexpr uint8_t kSubtract = 37;
inline constexpr uint8_t kDecimal = 38;
inline constexpr uint8_t kDivide = 39;
inline constexpr uint8_t kF1 = 40;  // to kF1 + 11 (F12)
inline constexpr uint8_t kNumLock = 52;
inline constexpr uint8_t kScroll = 53;
inline constexpr uint8_t kShift = 54;
inline constexpr uint8_t kControl = 55;
inline constexpr uint8_t kAlt = 56;
inline constexpr uint8_t kEquals = 57;
}  // namespace VirtualKey

namespace KeyModifier {
inline constexpr uint8_t kShift = 1 << 0;
inline constexpr uint8_t kAlternate = 1 << 1;
inline constexpr uint8_t kCommand = 1 << 2;  // the Ctrl key on Windows
inline constexpr uint8_t kControl = 1 << 3;
}  // namespace KeyModifier

// Four characters read as one big-endian number, as unique ids and vendor codes are written.
constexpr int32_t FourCharCode(const char (&text)[5]) {
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) |
                              static_cast<uint32_t>(static_cast<uint8_t>(text[3])));
}

// Only the 64-bit layout is supported (Windows x64, Linux x86-64).
static_assert(sizeof(void*) == 8, "the 64-bit interface layout is declared here");
static_assert(sizeof(intptr_t) == 8 && sizeof(float) == 4 && sizeof(double) == 8);

static_assert(offsetof(Effect, magic) == 0);
static_assert(offsetof(Effect, dispatcher) == 8);
static_assert(offsetof(Effect, process) == 16);
static_assert(offsetof(Effect, setParameter) == 24);
static_assert(offsetof(Effect, getParameter) == 32);
static_assert(offsetof(Effect, numPrograms) == 40);
static_assert(offsetof(Effect, numParams) == 44);
static_assert(offsetof(Effect, numInputs) == 48);
static_assert(offsetof(Effect, numOutputs) == 52);
static_assert(offsetof(Effect, flags) == 56);
static_assert(offsetof(Effect, hostReserved) == 64);
static_assert(offsetof(Effect, reserved2) == 72);
static_assert(offsetof(Effect, initialDelay) == 80);
static_assert(offsetof(Effect, realQualities) == 84);
static_assert(offsetof(Effect, offQualities) == 88);
static_assert(offsetof(Effect, ioRatio) == 92);
static_assert(offsetof(Effect, object) == 96);
static_assert(offsetof(Effect, user) == 104);
static_assert(offsetof(Effect, uniqueId) == 112);
static_assert(offsetof(Effect, version) == 116);
static_assert(offsetof(Effect, processReplacing) == 120);
static_assert(offsetof(Effect, processDoubleReplacing) == 128);
static_assert(offsetof(Effect, future) == 136);
static_assert(sizeof(Effect) == 192);

static_assert(sizeof(Event) == 32);
static_assert(offsetof(Event, deltaFrames) == 8);
static_assert(offsetof(Event, data) == 16);
static_assert(sizeof(MidiEvent) == 32);
static_assert(offsetof(MidiEvent, noteLength) == 16);
static_assert(offsetof(MidiEvent, midiData) == 24);
static_assert(offsetof(MidiEvent, detune) == 28);
static_assert(offsetof(MidiEvent, noteOffVelocity) == 29);
static_assert(sizeof(SysExEvent) == 48);
static_assert(offsetof(SysExEvent, dumpBytes) == 16);
static_assert(offsetof(SysExEvent, reserved1) == 24);
static_assert(offsetof(SysExEvent, sysexDump) == 32);
static_assert(offsetof(SysExEvent, reserved2) == 40);
static_assert(offsetof(Events, reserved) == 8);
static_assert(offsetof(Events, events) == 16);
static_assert(sizeof(Events) == 32);
static_assert(offsetof(EventList<64>, reserved) == offsetof(Events, reserved));
static_assert(offsetof(EventList<64>, events) == offsetof(Events, events));

static_assert(sizeof(TimeInfo) == 88);
static_assert(offsetof(TimeInfo, ppqPos) == 24);
static_assert(offsetof(TimeInfo, tempo) == 32);
static_assert(offsetof(TimeInfo, cycleEndPos) == 56);
static_assert(offsetof(TimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(TimeInfo, samplesToNextClock) == 80);
static_assert(offsetof(TimeInfo, flags) == 84);

static_assert(sizeof(PinProperties) == 128);
static_assert(offsetof(PinProperties, flags) == 64);
static_assert(offsetof(PinProperties, arrangementType) == 68);
static_assert(offsetof(PinProperties, shortLabel) == 72);
static_assert(offsetof(PinProperties, future) == 80);

static_assert(sizeof(EditorRect) == 8);
static_assert(offsetof(EditorRect, left) == 2);
static_assert(offsetof(EditorRect, right) == 6);
static_assert(sizeof(KeyCode) == 8);
static_assert(offsetof(KeyCode, virtualKey) == 4);
static_assert(offsetof(KeyCode, modifiers) == 5);

}  // namespace Vst2
