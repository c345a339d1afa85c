// The plug-in object through its effect record, as a host drives it, with a recording engine.
#include "plugin/vst2/vst2_processor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/params/param_manifest.h"
#include "instance/tests/recording_engine.h"
#include "qel/model/system_object.h"
#include "tools/vsthost/performance.h"
#include "tools/vsthost/smf_reader.h"

namespace {

// A host callback with one transport; one host at a time.
struct FakeHost {
  // The answer to the version request; 0 makes the entry refuse the host.
  intptr_t version = Vst2::kInterfaceVersion;
  Vst2::TimeInfo time{};
  // When false, a time request gets a null pointer, as from a host with no transport.
  bool answerTime = true;
  // The mask of the last time request, -1 until one arrives.
  intptr_t lastTimeMask = -1;
  int32_t timeRequests = 0;
};
// The callback has no user pointer to reach a host, so the one in use is reached through this
// global; each fixture sets it in SetUp and clears it in TearDown.
FakeHost* g_host = nullptr;

// Answers only the version and time requests; every other opcode, and any call while no host is
// set, gets 0.
intptr_t HostCallback(Vst2::Effect*, int32_t opcode, int32_t, intptr_t value, void*, float) {
  if (!g_host) return 0;
  switch (opcode) {
    case Vst2::HostOp::kVersion: return g_host->version;
    case Vst2::HostOp::kGetTime:
      g_host->lastTimeMask = value;
      ++g_host->timeRequests;
      return g_host->answerTime ? reinterpret_cast<intptr_t>(&g_host->time) : 0;
    default: return 0;
  }
}

class ProcessorTest : public ::testing::Test {
 protected:
  // The transport plays at 120 before the instance exists; then it is opened, given a rate and
  // block size and switched on, in a host's order, so each test starts from a running processor.
  void SetUp() override {
    g_host = &m_host;
    m_host.time.tempo = 120.0;
    m_host.time.flags = Vst2::TimeFlag::kTempoValid | Vst2::TimeFlag::kTransportPlaying;
    CVst2Processor* processor =
        CVst2Processor::CreateEffectInstance(&HostCallback, RecordingFactory(m_log));
    ASSERT_NE(processor, nullptr);
    m_effect = processor->GetEffect();
    Dispatch(Vst2::EffectOp::kOpen);
    Dispatch(Vst2::EffectOp::kSetSampleRate, 0, 0, nullptr, 48000.0f);
    Dispatch(Vst2::EffectOp::kSetBlockSize, 0, 512);
    Dispatch(Vst2::EffectOp::kMainsChanged, 0, 1);
  }
  void TearDown() override {
    // An assertion in SetUp leaves the effect null, and then there is nothing to close.
    if (m_effect) Dispatch(Vst2::EffectOp::kClose);
    g_host = nullptr;
  }

  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                    float opt = 0.0f) {
    return m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt);
  }
  // The buffer is filled with 'x' and ended at its last byte, so a call that writes nothing leaves
  // a long run of 'x': an empty result shows the plug-in wrote a terminator.
  std::string Text(int32_t opcode, int32_t index = 0) {
    char text[256];
    std::memset(text, 'x', sizeof text);
    text[255] = '\0';
    Dispatch(opcode, index, 0, text);
    return text;
  }
  void Process(int32_t frames) {
    // Outputs are prefilled with 5.0 and hold at least one sample, so a block of 0 or -4 frames
    // still leaves a sample to check that nothing was written.
    m_left.assign(std::max(frames, 1), 5.0f);
    m_right.assign(std::max(frames, 1), 5.0f);
    float* outputs[2] = {m_left.data(), m_right.data()};
    m_effect->processReplacing(m_effect, nullptr, outputs, frames);
  }

  FakeHost m_host;
  EngineLog m_log;
  Vst2::Effect* m_effect = nullptr;
  std::vector<float> m_left, m_right;
};

TEST_F(ProcessorTest, PresentsItsIdentity) {
  EXPECT_EQ(m_effect->magic, Vst2::kEffectMagic);
  // The four characters pack with the first in the high byte: 'T' 0x54, 'q' 0x71, '4' 0x34, 'e'
  // 0x65 give 0x54713465.
  EXPECT_EQ(m_effect->uniqueId, Vst2::FourCharCode("Tq4e"));
  EXPECT_EQ(m_effect->uniqueId, 0x54713465);
  EXPECT_EQ(m_effect->numInputs, 0);
  EXPECT_EQ(m_effect->numOutputs, 2);
  EXPECT_EQ(m_effect->numPrograms, 1);
  EXPECT_EQ(m_effect->numParams,
            ParamManifest::HostCount());  // the fixed table, whether or not a model is attached
  EXPECT_EQ(m_effect->flags, Vst2::EffectFlag::kIsSynth | Vst2::EffectFlag::kProgramChunks |
                                 Vst2::EffectFlag::kCanReplacing);
  EXPECT_NE(m_effect->processReplacing, nullptr);
  EXPECT_EQ(Text(Vst2::EffectOp::kGetEffectName), "VELTRA-6");
  EXPECT_EQ(Text(Vst2::EffectOp::kGetProductString), "VELTRA-6");
  EXPECT_EQ(Text(Vst2::EffectOp::kGetVendorString), "Orvane Depot");
  EXPECT_EQ(Dispatch(Vst2::EffectOp::kGetVendorVersion), 1090);
  EXPECT_EQ(Dispatch(Vst2::EffectOp::kGetVstVersion), 2400);
  EXPECT_EQ(Dispatch(Vst2::EffectOp::kGetPlugCategory), Vst2::PlugCategory::kSynth);
}

TEST_F(ProcessorTest, AnswersCanDo) {
  struct Case {
    const char* text;
    intptr_t answer;
  };
  // Matching is exact: the plural "receiveVstMidiEvents" and the empty text answer -1 like any
  // unsupported capability, and a null text does too.
  for (const Case& c : std::vector<Case>{{"receiveVstEvents", 1},
                                         {"receiveVstMidiEvent", 1},
                                         {"sendVstMidiEvent", -1},
                                         {"receiveVstTimeInfo", -1},
                                         {"", -1},
                                         {"receiveVstMidiEvents", -1}}) {
    char text[64];
    std::strcpy(text, c.text);
    EXPECT_EQ(Dispatch(Vst2::EffectOp::kCanDo, 0, 0, text), c.answer) << c.text;
  }
  EXPECT_EQ(Dispatch(Vst2::EffectOp::kCanDo, 0, 0, nullptr), -1);
}

TEST_F(ProcessorTest, DescribesTwoStereoOutputs) {
  // Indices -1 and 2 fall outside the two outputs: the answer is 0 and the label stays empty.
  // Indices 0 and 1 both describe the one stereo pair and add the stereo flag to the active flag
  // already set.
  for (int32_t index : {-1, 0, 1, 2}) {
    Vst2::PinProperties pin{};
    pin.flags = Vst2::PinFlag::kIsActive;
    const intptr_t answer = Dispatch(Vst2::EffectOp::kGetOutputProperties, index, 0, &pin);
    if (index < 0 || index > 1) {
      EXPECT_EQ(answer, 0);
      EXPECT_EQ(pin.label[0], '\0');
    } else {
      EXPECT_EQ(answer, 1);
      EXPECT_STREQ(pin.label, "Stereo Out");
      EXPECT_EQ(pin.flags, Vst2::PinFlag::kIsActive | Vst2::PinFlag::kIsStereo);
    }
  }
}

TEST_F(ProcessorTest, AnswersParameterProgramAndChunkCallsWithoutState) {
  // Without a state to read, each text call writes only a terminator, a parameter set to 0.7 still
  // reads 0, the chunk calls report no bytes, and program, vendor, tail and unknown opcodes such
  // as 9999 all return 0.
  for (int32_t opcode : {Vst2::EffectOp::kGetParamName, Vst2::EffectOp::kGetParamDisplay,
                         Vst2::EffectOp::kGetParamLabel, Vst2::EffectOp::kGetProgramName})
    EXPECT_EQ(Text(opcode, 3), "") << opcode;
  m_effect->setParameter(m_effect, 0, 0.7f);
  EXPECT_EQ(m_effect->getParameter(m_effect, 0), 0.0f);
  // The pointer starts at a known address, so any write by the plug-in would show.
  void* data = &m_host;
  EXPECT_EQ(Dispatch(Vst2::EffectOp::kGetChunk, 0, 0, &data), 0);
  EXPECT_EQ(data, &m_host);  // untouched
  uint8_t bytes[4] = {1, 2, 3, 4};
  EXPECT_EQ(Dispatch(Vst2::EffectOp::kSetChunk, 0, 4, bytes), 0);
  EXPECT_EQ(Dispatch(Vst2::EffectOp::kSetChunk, 0, 0, bytes), 0);
  EXPECT_EQ(Dispatch(Vst2::EffectOp::kGetProgram), 0);
  EXPECT_EQ(Dispatch(Vst2::EffectOp::kVendorSpecific, 0x73744341, 0x57686565, nullptr, 1.0f), 0);
  EXPECT_EQ(Dispatch(Vst2::EffectOp::kGetTailSize), 0);
  EXPECT_EQ(Dispatch(9999), 0);
}

TEST_F(ProcessorTest, ProcessesNothingForAnEmptyBlock) {
  // The note is queued before blocks of 0 and -4 frames; neither block writes the outputs or asks
  // the host for time, and the note still reaches the engine at frame 0 of the next 8-frame block.
  Vst2::EventList<1> list{};
  Vst2::MidiEvent note{Vst2::EventType::kMidi, sizeof(Vst2::MidiEvent), 0};
  note.midiData[0] = static_cast<char>(0x90);
  note.midiData[1] = 60;
  note.midiData[2] = 100;
  list.numEvents = 1;
  list.events[0] = reinterpret_cast<Vst2::Event*>(&note);
  Dispatch(Vst2::EffectOp::kProcessEvents, 0, 0, list.AsEvents());
  for (int32_t frames : {0, -4}) {
    Process(frames);
    EXPECT_EQ(m_left[0], 5.0f);
    EXPECT_EQ(m_host.timeRequests, 0);
  }
  // The queued note is still there for the next real block.
  Process(8);
  EXPECT_EQ(m_log.Only({"NoteOn"}), (std::vector<EngineCall>{{"NoteOn", 0, 60, 100}}));
}

TEST_F(ProcessorTest, QueuesOnlyMidiEventsAtTheirOffsets) {
  // The list mixes a SysEx event with two MIDI events; only the MIDI ones reach the engine, each
  // at its own delta frame, and a null event list is accepted and adds nothing.
  Vst2::EventList<3> list{};
  char dump[3] = {static_cast<char>(0xF0), 0x7E, static_cast<char>(0xF7)};
  Vst2::SysExEvent sysex{Vst2::EventType::kSysEx, sizeof(Vst2::SysExEvent), 3, 0, 3, 0, dump, 0};
  Vst2::MidiEvent on{Vst2::EventType::kMidi, sizeof(Vst2::MidiEvent), 12};
  on.midiData[0] = static_cast<char>(0x90);
  on.midiData[1] = 64;
  on.midiData[2] = 1;
  Vst2::MidiEvent bend{Vst2::EventType::kMidi, sizeof(Vst2::MidiEvent), 20};
  bend.midiData[0] = static_cast<char>(0xE0);
  bend.midiData[1] = 0x7F;
  bend.midiData[2] = 0x7F;
  list.numEvents = 3;
  list.events[0] = reinterpret_cast<Vst2::Event*>(&sysex);
  list.events[1] = reinterpret_cast<Vst2::Event*>(&on);
  list.events[2] = reinterpret_cast<Vst2::Event*>(&bend);
  EXPECT_EQ(Dispatch(Vst2::EffectOp::kProcessEvents, 0, 0, list.AsEvents()), 0);
  EXPECT_EQ(Dispatch(Vst2::EffectOp::kProcessEvents, 0, 0, nullptr), 0);
  Process(64);
  // The bend's two 7-bit bytes 0x7F, 0x7F form the full-up value 16383, logged as 8191, that is
  // 16383 less the centre 8192.
  EXPECT_EQ(m_log.Only({"NoteOn", "PitchBend", "ControlChange"}),
            (std::vector<EngineCall>{{"ControlChange", 0, 120, 0},  // resume
                                     {"NoteOn", 12, 64, 100},
                                     {"PitchBend", 20, 8191}}));
  EXPECT_EQ(m_left[63], 0.25f);  // the engine wrote the block
}

TEST_F(ProcessorTest, ReadsTheHostTransport) {
  // Tempo and position reach the engine scaled by ten and a thousand: 150 gives 1500 and ppq 3.0
  // gives 3000. The flags here leave out the playing flag, so the transport flags are 0.
  m_host.time.tempo = 150.0;
  m_host.time.ppqPos = 3.0;
  m_host.time.cycleStartPos = 1.0;
  m_host.time.cycleEndPos = 5.0;
  m_host.time.flags =
      Vst2::TimeFlag::kTempoValid | Vst2::TimeFlag::kPpqPosValid | Vst2::TimeFlag::kCyclePosValid;
  Process(32);
  EXPECT_EQ(m_host.lastTimeMask, 0x60E);
  EXPECT_EQ(m_log.Only({"SetTempo"}), (std::vector<EngineCall>{{"SetTempo", 0, 1500}}));
  EXPECT_EQ(m_log.Only({"SetTransportFlags"}).back().a, 0);
  EXPECT_EQ(m_log.Only({"SetSongPosition"}).back().a, 3000);
  EXPECT_EQ(m_log.Only({"SetCycle"}).back(), (EngineCall{"SetCycle", 0, 1, 4}));
  // Without an answer the defaults stand: not playing, tempo 120 not sent.
  m_host.answerTime = false;
  // Engine-call frames count on across blocks, so this second block's cycle call lands at frame
  // 32, and with no time answer the cycle falls back to 0, 0.
  Process(32);
  EXPECT_EQ(m_log.Count("SetTempo"), 1);
  EXPECT_EQ(m_log.Only({"SetCycle"}).back(), (EngineCall{"SetCycle", 32, 0, 0}));
}

// The demo file through the plug-in in host blocks: every note reaches the engine in file
// order, at its frame or one later (a note-on after a note-off of the same sample).
TEST_F(ProcessorTest, PlaysAMidiFileAtItsFrames) {
  VstHost::SmfFile file;
  std::string error;
  ASSERT_TRUE(VstHost::ReadSmfFile(VELTRA_DATA_DIR "/demo/demo.mid", file, error)) << error;
  const VstHost::Performance performance = VstHost::PerformanceFromSmf(file, 48000.0, 120.0);
  std::vector<const VstHost::HostEvent*> expected;
  for (const VstHost::HostEvent& e : performance.events) {
    const int kind = e.bytes[0] & 0xF0;
    if (kind == 0x80 || kind == 0x90) expected.push_back(&e);
  }
  ASSERT_GT(expected.size(), 50u);

  constexpr int32_t kBlock = 512;
  // One event record per performance event, indexed like the performance, so every record a
  // block's list points to stays alive until that block has been processed.
  std::vector<Vst2::MidiEvent> midi(performance.events.size());
  Vst2::EventList<1024> list{};
  size_t next = 0;
  // One block past the last event's frame, so events at the final frame are still delivered.
  const int64_t end = performance.EndFrame() + kBlock;
  for (int64_t start = 0; start < end; start += kBlock) {
    list.numEvents = 0;
    // Every event before the end of the current block joins its list, with its frame made relative
    // to the block's start: an event at frame 1000 goes to the block starting at 512 with offset
    // 488.
    for (; next < performance.events.size() && performance.events[next].frame < start + kBlock;
         ++next) {
      const VstHost::HostEvent& e = performance.events[next];
      Vst2::MidiEvent& m = midi[next];
      m = Vst2::MidiEvent{Vst2::EventType::kMidi, sizeof(Vst2::MidiEvent),
                          static_cast<int32_t>(e.frame - start)};
      for (int b = 0; b < 3; ++b) m.midiData[b] = static_cast<char>(e.bytes[b]);
      list.events[list.numEvents++] = reinterpret_cast<Vst2::Event*>(&m);
    }
    Dispatch(Vst2::EffectOp::kProcessEvents, 0, 0, list.AsEvents());
    Process(kBlock);
  }
  const std::vector<EngineCall> notes = m_log.Only({"NoteOn", "NoteOff"});
  ASSERT_EQ(notes.size(), expected.size());
  int64_t lastOff = -1;
  for (size_t i = 0; i < notes.size(); ++i) {
    const VstHost::HostEvent& e = *expected[i];
    // A note-on of velocity 0 counts as a note-off, as MIDI defines.
    const bool on = (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0;
    SCOPED_TRACE(testing::Message() << "note " << i << " at frame " << e.frame);
    EXPECT_EQ(notes[i].what, on ? "NoteOn" : "NoteOff");
    EXPECT_EQ(notes[i].a, e.bytes[1]);
    EXPECT_GE(notes[i].frame, e.frame);
    EXPECT_LE(notes[i].frame, e.frame + 1);
    // A note-on must land after the last note-off; this is where the one-frame delay for a note-on
    // at the same sample as a note-off shows.
    if (on) {
      EXPECT_GT(notes[i].frame, lastOff);
    } else {
      lastOff = notes[i].frame;
    }
  }
}

// Counts the module calls the plug-in objects make.
struct FakeModule : IApplicationModule {
  // The call string logs each module call as a letter: I Initialize, C CreateInstance, R
  // ReleaseInstance, D Shutdown; Start and Stop add S or T followed by the kind as a digit, so
  // "S1" is Start(1).
  bool startSucceeds = true;
  bool makesInstances = true;
  std::string calls;
  CQelSystemObject instance;  // no model: the engine plays alone
  bool Initialize() override { return calls += "I", true; }
  bool Start(int kind) override { return Add('S', kind), startSucceeds; }
  void Stop(int kind) override { Add('T', kind); }
  void Shutdown() override { calls += "D"; }
  void Add(char what, int kind) {
    calls += what;
    calls += static_cast<char>('0' + kind);
  }
  CQelSystemObject* CreateInstance() override {
    calls += "C";
    // Returning the member gives each open the same instance; a null return stands for a module
    // that cannot make one.
    return makesInstances ? &instance : nullptr;
  }
  void ReleaseInstance(CQelSystemObject*) override { calls += "R"; }
};

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_host = &m_host;
    // Every processor created until TearDown removes it uses this module.
    CVst2Processor::SetModule(&m_module);
  }
  void TearDown() override {
    CVst2Processor::SetModule(nullptr);
    g_host = nullptr;
  }
  CVst2Processor* Make() {
    return CVst2Processor::CreateEffectInstance(&HostCallback, RecordingFactory(m_log));
  }

  FakeHost m_host;
  EngineLog m_log;
  FakeModule m_module;
};

TEST_F(ModuleTest, FirstInstanceStartsTheModuleAndTheLastStopsIt) {
  // The first instance initializes and starts kinds 0 and 1; the second adds nothing. Deleting the
  // first adds nothing either; deleting the last stops the kinds in reverse order, T1 then T0, and
  // then shuts down.
  CVst2Processor* first = Make();
  CVst2Processor* second = Make();
  EXPECT_EQ(m_module.calls, "IS0S1");
  EXPECT_EQ(CVst2Processor::InstanceCount(), 2);
  delete first;
  EXPECT_EQ(m_module.calls, "IS0S1");
  delete second;
  EXPECT_EQ(m_module.calls, "IS0S1T1T0D");
  EXPECT_EQ(CVst2Processor::InstanceCount(), 0);
}

TEST_F(ModuleTest, AFailedStartIsRetriedByTheNextInstance) {
  // With start failing, Initialize and Start(0) run and the instance is not counted, so deleting
  // it stops nothing; the next instance initializes again and starts both kinds, appending IS0S1.
  m_module.startSucceeds = false;
  CVst2Processor* failed = Make();
  EXPECT_EQ(CVst2Processor::InstanceCount(), 0);
  delete failed;
  EXPECT_EQ(m_module.calls, "IS0");  // not counted: nothing stopped
  m_module.startSucceeds = true;
  CVst2Processor* next = Make();
  EXPECT_EQ(m_module.calls, "IS0IS0S1");
  EXPECT_EQ(CVst2Processor::InstanceCount(), 1);
  delete next;
}

TEST_F(ModuleTest, OpenWithoutAnInstanceLeavesTheEngineOutAndClearsTheOutputs) {
  // Open asks for an instance (C) and gets none, so no engine is made and a block writes zeros
  // over the 2.0 prefill. Close returns 1 with no release, and it ends the only instance, so the
  // module stops and shuts down inside that call.
  m_module.makesInstances = false;
  Vst2::Effect* effect = Make()->GetEffect();
  effect->dispatcher(effect, Vst2::EffectOp::kOpen, 0, 0, nullptr, 0.0f);
  EXPECT_EQ(m_log.engines, 0);
  std::vector<float> l(16, 2.0f), r(16, 2.0f);
  float* outputs[2] = {l.data(), r.data()};
  effect->processReplacing(effect, nullptr, outputs, 16);
  EXPECT_EQ(l, std::vector<float>(16, 0.0f));
  EXPECT_EQ(r, std::vector<float>(16, 0.0f));
  EXPECT_EQ(effect->dispatcher(effect, Vst2::EffectOp::kClose, 0, 0, nullptr, 0.0f), 1);
  EXPECT_EQ(m_module.calls, "IS0S1CT1T0D");
}

TEST_F(ModuleTest, OpenAttachesTheInstanceAndCloseReleasesIt) {
  // Open creates and attaches the instance and starts the engine once; close stops the engine and
  // releases the instance (R) before the module stops.
  Vst2::Effect* effect = Make()->GetEffect();
  effect->dispatcher(effect, Vst2::EffectOp::kOpen, 0, 0, nullptr, 0.0f);
  EXPECT_EQ(m_log.starts, 1);
  effect->dispatcher(effect, Vst2::EffectOp::kClose, 0, 0, nullptr, 0.0f);
  EXPECT_EQ(m_log.stops, 1);
  EXPECT_EQ(m_module.calls, "IS0S1CRT1T0D");
}

TEST(PluginEntry, RefusesAHostWithoutAVersion) {
  FakeHost host;
  host.version = 0;
  g_host = &host;
  // A host that answers version 0, and a null callback, both get no effect and leave no instance
  // counted.
  EXPECT_EQ(CVst2Processor::PluginMain(&HostCallback), nullptr);
  EXPECT_EQ(CVst2Processor::PluginMain(nullptr), nullptr);
  EXPECT_EQ(CVst2Processor::InstanceCount(), 0);
  g_host = nullptr;
}

}  // namespace
