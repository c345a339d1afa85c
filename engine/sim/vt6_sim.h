#pragma once
// The VELTRA-6 DSP program as a sample-by-sample simulator: its data memory,
// register file, program variants, constants and render entries.
//
// One simulator per engine part. A part has a role: a voice part renders one
// voice and never touches the delay, chorus and reverb memories, so it does
// not allocate them; the common part runs the common stage; a full simulator
// (the default) can do both, which tools and tests use.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/sim/dsp_sim.h"
#include "engine/sim/vt6_constant_rate.h"
#include "engine/sim/vt6_registers.h"

struct VoiceLaneBlock;

class CVt6Sim : public CDspSim {
 public:
  enum class Role { Full, Voice, Common };

  static constexpr int kVoiceCount = 8;
  static constexpr int kVoiceBlockWords = kVt6VoiceBlockWords;
  static constexpr int kVoiceOutputWord = 1510;
  static constexpr int kCommonBlockWords = 689;  // common words 0..688
  static constexpr int kVoiceRegisters = 135;
  static constexpr int kFirstCommonRegister = 1080;
  static constexpr int kRegisterCount = 1330;
  static constexpr int kProgramCount = 6;
  static constexpr int32_t kStartupMuteSamples = 960;
  static constexpr int32_t kReverbRestartBlocks = 256;
  static constexpr int kReverbAddressCount = 34;  // 0..15 group A, 16..33 group B
  static constexpr int32_t kDelayMemoryLength = 524288;
  static constexpr int32_t kChorusMemoryLength = 8192;
  static constexpr int32_t kReverbMemoryLength = 65536;
  static constexpr int kRingCount = 10;

  // Program slots, in table order.
  enum ProgramSlot { kProgLfo = 0, kProgOsc1, kProgOsc2, kProgVcf, kProgEfx, kProgDly };

  // Rings (a delay or chorus memory with its ring word), in memory order.
  enum Ring {
    kRingDelay1 = 0,  // variant-0 delay, left
    kRingDelay2,  // variant-0 delay, right
    kRingDelay3,  // tap delay
    kRingChorus1,  // chorus
    kRingChorus2,  // flanger, left
    kRingChorus3,  // flanger, right
    kRingDelay4,  // variant-5 delay, left
    kRingDelay5,  // variant-5 delay, right
    kRingChorus4,  // variant-5 chorus, left
    kRingChorus5,  // variant-5 chorus, right
  };

  // A 16-byte data-memory word. Its value is `f`; a three-float word keeps an
  // interpolated ring read in f, f1, f2.
  struct Word {
    float f;
    float f1;
    float f2;
    float pad;
  };
  static_assert(sizeof(Word) == 16);

  struct VoiceBlock {
    Word w[kVoiceBlockWords];
    Word& operator[](int k) { return w[k]; }
    const Word& operator[](int k) const { return w[k]; }
  };

  // Follows each ring memory: the write position and the power-of-two length.
  struct RingWord {
    int32_t position;
    int32_t length;
    int32_t pad[2];
  };

  // The words between the memories, each area named by its first common word.
  static constexpr int kArea1First = 262835, kArea1Words = 60;  // variant-0 tail, tap head
  static constexpr int kArea2First = 393968, kArea2Words = 86;  // tap tail, chorus head
  static constexpr int kArea3First = 396103, kArea3Words = 95;  // chorus tail, flanger head
  static constexpr int kArea4First = 400296, kArea4Words = 69;  // flanger tail, v5 delay head
  static constexpr int kArea5First = 662511, kArea5Words = 96;  // v5 delay tail, v5 chorus head
  static constexpr int kArea6First = 666705, kArea6Words = 50;  // v5 chorus tail, reverb head
  static constexpr int kReverbWritePositionWord = 666753;  // int, kept in reverbWritePosition
  static constexpr int kReverbRestartCounterWord = 666754;  // int, kept in reverbRestartCounter

  // Which rate the rate-dependent constants are computed for, and whether the
  // constants take the 44100 Hz set's form (its filter kernels, low-pass
  // sections and hand-set values) or the 96000 Hz set's.
  using ConstantRate = Vt6ConstantRate;
  static ConstantRate ConstantRateFor(float sampleRate);

  explicit CVt6Sim(float sampleRate, Role role = Role::Full, int voice = 0);
  ~CVt6Sim() override;

  Role GetRole() const { return m_role; }
  bool HasMemories() const { return m_memory != nullptr; }
  // Bytes this simulator holds: the object, its tables and its memories.
  std::size_t FootprintBytes() const;

  // Register record by index, or nullptr outside 0..count-1.
  const Register* GetRegister(int index) const;
  // First register at or after `from` whose stored name is exactly `name`; -1 if none.
  static int FindRegister(std::string_view name, int from = 0);
  static const char* RegisterName(int index);

  int SelectProgram(int slot, int variant) override;
  void SetReverbAddress(int index, int address) override;
  void RestartReverb(int flag) override;
  void StartMuteCountdown() override;
  void ResetRegisters() override;
  void SetupConstants() override;
  void ClearState() override;
  void ClearProgramSelections() override;
  void ClearReverbMemory() override;
  void BuildRegisterTable() override;
  void BuildProgramTable() override;

  // A rate change whose constants come from `prepared`, a simulator set up at the new rate
  // (made where its time does not matter): the same result as SetSampleRate at that rate, with
  // no constant computed here. The state is cleared as SetSampleRate clears it.
  void AdoptRate(const CVt6Sim& prepared);

  // One sample of voice `voice` (0..7) to both outputs, then the ramps advance.
  void RenderVoice(int voice, float* out0, float* out1);
  // One frame of the common stage from the first sample of each voice's pair
  // (inputs[2k]), then the ramps advance.
  void RenderCommon(const float* const inputs[16], float* outLeft, float* outRight);

  // The DSP program, called by the render entries after the start-up silence.
  // RunVoice: one sample of voice v on voices[v] and common words 0..9 and
  // 608 + 2v; it leaves the sample in word 1510 of the block.
  //
  // A voice rests when its gate is off, its output has been exactly 0 and
  // both envelopes below 2^-20 for kVoiceQuietSamples since the last
  // register write or oscillator program change, and one more sample
  // changed none of its settling state (glide, envelope flags, delay fade,
  // velocity and level smoothing, tone shelves). Silence from before a
  // change proves nothing about what the change plays: a note-off notify,
  // for one, holds a new gate back for a call, which is then silent and
  // settled although the gate is open. Resting, a call does nothing but
  // count: no register, ramp or oscillator selection has changed, so the routine would
  // only move free-running state and keep the output at 0. The first call
  // after such a change wakes the voice and runs the routine in full: the LFO
  // and fluctuation phases first move on by the samples skipped; oscillator,
  // filter states resume where they stood; the noise source and the drift
  // path are stepped on by the calls skipped, so they stand where a voice that
  // never rested has them. Voice 0's LFO runs on at rest while the panel's
  // indicator follows it; its wake puts the LFO back where the rest began
  // before moving the phase on, so the sound never depends on the indicator.
  void RunVoice(int v);
  static constexpr int32_t kVoiceQuietSamples = 256;
  // True when the next call of RunVoice(v) would skip the routine. Cheap; not
  // while another thread renders this simulator.
  bool VoiceAtRest(int v) const;
  // Both render `frames` calls of a part at rest at once, exactly as the
  // calls one by one would, and return true; they render nothing and return
  // false unless the part is running, past its start-up silence, no register
  // is moving and it rests (for the common stage: the caller also vouches
  // that every voice sample of these frames is 0). A skipped voice leaves its
  // outputs to the caller (they are 0). Given `watch`, voice 0's LFO runs on
  // frame by frame for the panel's indicator, and the values of the two
  // registers `watch` names after each frame go to seen[0][j] and seen[1][j];
  // without it voice 0 skips as any other.
  bool SkipVoiceAtRest(int voice, int32_t frames, const int* watch = nullptr,
                       float* const* seen = nullptr);
  bool RenderCommonAtRest(int32_t frames, float* outLeft, float* outRight);
  // Steps the noise source and drift path of resting voices through the calls
  // they skipped, all of them side by side in vector lanes: voice voices[i] of
  // sims[i] (null: none). The same bits as a wake steps one voice alone, for a
  // fraction of the time. Until one of them owes kRestStepsShared calls it
  // leaves them for a later call (or their wakes): setting up the lanes costs
  // more than a few steps alone.
  static void CatchUpResting(CVt6Sim* const* sims, const int* voices, int count);
  static constexpr int64_t kRestStepsShared = 1024;

  // ---- Eight voices in vector lanes ----
  // Whether this processor has the vector unit the lane form of the voice
  // routine is built for.
  static bool VoiceLanesSupported();
  // True when voice v may render in lanes now: running, past its start-up
  // silence and not resting (a resting voice skips or wakes, which the lanes
  // leave to RenderVoice).
  bool VoiceReadyForLanes(int v) const;
  // Renders `frames` frames of voice voices[i] of sims[i] for i < count (1 to
  // 8, each ready for lanes and of a simulator of its own, all with the same
  // oscillator programs) into
  // out0[i] and out1[i]: the same bits, rest and ramps as RenderVoice frame by
  // frame, one voice per lane of `block`. A voice that begins to rest leaves
  // its lane and goes on through RenderVoice. Given `watch`, the values of the
  // two registers it names in voice voices[watchLane] after each frame go to
  // seen[0][j] and seen[1][j]. The caller sets the engine's floating-point modes.
  static void RenderVoicesInLanes(VoiceLaneBlock& block, CVt6Sim* const* sims, const int* voices,
                                  int count, int32_t frames, float* const* out0, float* const* out1,
                                  int watchLane = -1, const int* watch = nullptr,
                                  float* const* seen = nullptr);

  // RunCommon: one frame; the voice samples stand in word 1510 of each block;
  // it leaves the stereo output in commonOutput[0] and commonOutput[1].
  //
  // The stage rests once it is proven silent for good: every input has been
  // 0 and both outputs constant for kCommonQuietSamples frames, each memory
  // the selected programs use holds one value everywhere (a delay or chorus
  // ring by its writes and a scan beside them, the reverb by a scan), and one
  // more frame changed no state word but the effect LFOs'. Values below
  // 2^-64 count as one value: float rounding can keep a tail circling there
  // for good, and by then it no longer reaches the output's last bit. Resting, a frame gives
  // exactly 0 (not the clipper's offset of silence, near -260 dB) and changes nothing. The first
  // frame with a non-zero input, a register change, another effect or delay program or a reverb
  // restart runs in full again. The effect LFOs (chorus, flanger, phaser, crusher hold) resume
  // where they stood.
  void RunCommon();
  static constexpr int32_t kCommonQuietSamples = 1024;
  // True when the next RunCommon with all-zero inputs would skip the stage.
  // Cheap; not while another thread renders this simulator.
  bool CommonAtRest() const;
  // Writes the constant words of the common stage (all common constants but
  // common words 7 and 8, which belong to the voice constants).
  void SetupCommonConstants(const ConstantRate& rate);

  // Math of the DSP program; deterministic, the same bits in every build.
  static float ScalePow2(float x, int n);
  static double Exp2(double x);
  static float WrapAbove(float x);
  static float WrapPhase(float x);
  static float Triangle(float phase);
  static float NoiseStep(float x);  // defined with the voice routine
  static float PowF(float x, float y);
  static float TanF(float x);

  // Common word k outside the memories and the two reverb integers; nullptr otherwise.
  Word* CommonWord(int k);
  const Word* CommonWord(int k) const { return const_cast<CVt6Sim*>(this)->CommonWord(k); }
  float* RingMemory(int ring) { return m_ringMemory[ring]; }
  float* ReverbMemory() { return m_reverbMemory; }

  // ---- Data memory ----
  VoiceBlock voices[kVoiceCount];
  Word common[kCommonBlockWords];
  Word area1[kArea1Words];
  Word area2[kArea2Words];
  Word area3[kArea3Words];
  Word area4[kArea4Words];
  Word area5[kArea5Words];
  Word area6[kArea6Words];
  RingWord rings[kRingCount];
  int32_t reverbWritePosition = 0;
  int32_t reverbRestartCounter = 0;

  // ---- Tail record ----
  float reverbFadeGain = 0.0f;
  int32_t programSelection[kProgramCount] = {};
  int32_t activeReverbAddress[kReverbAddressCount] = {};
  int32_t pendingReverbAddress[kReverbAddressCount] = {};
  int32_t startupCountdown = 0;
  int32_t lastDelayVariant = 0;

  float commonOutput[2] = {};

 private:
  void SetupVoiceConstants(const ConstantRate& rate);

  // The words voice 0's LFO reads and writes, first and count.
  static constexpr int kLfoFirstWord = 46;
  static constexpr int kLfoWordCount = 158 - kLfoFirstWord;
  struct VoiceRest {
    // Consecutive calls since the last change of the inputs below that ended silent with the
    // gate off.
    int32_t quietSamples = 0;
    bool resting = false;
    uint32_t serial = 0;  // WriteSerial() at the last call that ran the routine
    int32_t osc1 = 0, osc2 = 0;  // oscillator variants at that call
    int64_t skipped = 0;  // calls skipped since the rest began
    int64_t owed = 0;  // of them, calls the noise source and drift path have not stepped
    float lfo[kLfoWordCount] = {};  // voice 0: its LFO words when the rest began
  };
  // Identifies this simulator to the lanes, which keep a voice's words from one pass to the next
  // while nothing but their own calls touched them: m_voiceTouches counts the other calls and
  // the lane passes.
  const uint64_t m_laneIdentity;
  uint32_t m_voiceTouches = 0;
  void Wake(int v);
  // Whether the registers and oscillator programs are those the voice's last call ran with.
  bool SameInputs(const VoiceRest& rest) const;
  // Records the inputs of a call about to run; a change of them restarts the quiet count.
  void TakeInputs(VoiceRest& rest);
  // The voice has settled: it rests from the next call on.
  void BeginRest(int v);
  void ClearRest();
  VoiceRest m_rest[kVoiceCount];

  struct CommonRest {
    int32_t quietSamples = 0;  // consecutive frames with +0 inputs and outputs
    int32_t sinceCheck = 0;  // frames since the last full proof was tried
    bool checkNext = false;  // the next frame tries the full proof
    bool resting = false;
    uint32_t serial = 0;
    int32_t efx = 0, dly = 0;
    int32_t ringRun[kRingCount] = {};  // latest writes of ringValue in a row, up to the length
    float ringValue[kRingCount] = {};
    int32_t ringScanned[kRingCount] = {};  // samples from 0 found settled during the run
    float output[2] = {};  // the last frame's output
    bool gateMoving = false;  // resting with the delay gate still moving
  };
  static constexpr int kMaxStateWords = 768;  // common state words, for the rest proof
  // The selected delay program's wet gate and time glide: a counter that runs
  // for seconds after a start, a gain that follows it and a glide toward the
  // set time. They move on their own, from registers alone, and reach the
  // output only through reads of the delay memory: while that memory holds
  // nothing but negligible values and no effect LFO moves, the stage may rest
  // with them still moving, and they are stepped alone, exactly as a full
  // frame would, until one step leaves them unchanged.
  static constexpr int kDelayGateWords = 5;
  // Common word of the first gate word, or -1 when the program has none.
  int32_t DelayGateFirstWord();
  // Frames of the gate and glide alone; false once a frame changed nothing
  // (the rest of the frames would not either).
  bool StepDelayGate(int32_t frames);
  void RunCommonStage();
  void ClearCommonRest();
  bool ReverbMemorySettled() const;
  bool CommonWakes() const;
  CommonRest m_commonRest;
  float m_stateSnapshot[kMaxStateWords] = {};

  Role m_role;
  std::unique_ptr<float[]> m_memory;  // rings and reverb, common and full roles only
  float* m_ringMemory[kRingCount] = {};
  float* m_reverbMemory = nullptr;
};
