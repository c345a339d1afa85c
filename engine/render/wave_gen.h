#pragma once
// The render engine: nine engine replicas that receive every event in the same
// order, eight worker threads that help render the voices, and the common stage
// on the calling thread.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/params/part_chain.h"
#include "engine/render/lfo_led_meter.h"
#include "engine/render/peak_meter.h"
#include "engine/render/render_workers.h"
#include "engine/resample/engine_source.h"

class CDspSimHandle;
class CSampleRateConverter;
class CVt6Sim;
struct VoiceLaneBlock;

// The interface the conductor plays an instance through; every operation has a
// default behaviour.
class AWaveGen : public IEngineSource {
 public:
  explicit AWaveGen(float sampleRate) : m_sampleRate(sampleRate) {}
  ~AWaveGen() override = default;
  AWaveGen(const AWaveGen&) = delete;
  AWaveGen& operator=(const AWaveGen&) = delete;

  virtual bool Start() { return false; }
  virtual bool Stop() { return false; }
  virtual void SetSampleRate(float rate) { m_sampleRate.store(rate, std::memory_order_release); }
  // At a block boundary, on the thread that renders: the rate the engine renders at from here
  // on. An engine that makes a new rate's constants elsewhere keeps rendering at the old rate
  // until they are ready; this one follows SetSampleRate at once.
  virtual float AdoptPreparedRate() { return SampleRate(); }
  // Hands a host-rate block to the converter, which pulls the engine-rate
  // frames it needs through Render. Nothing happens without a channel and a frame.
  virtual void ProcessResampled(float** outputs, int32_t channels, int32_t frames,
                                CSampleRateConverter& converter);
  // Renders `frames` engine-rate frames into the first channel (left) and the
  // second (right) of those given.
  void Render(float** outputs, int32_t channels, int32_t frames) override;
  virtual void RenderFrame(float* left, float* right) {}
  virtual float GetLfoLedLevel(int32_t indicator) { return 0.0f; }
  virtual void SampleLfoLed() {}
  virtual void SetParameter(uint32_t code, int32_t value) {}
  virtual void NoteOff(int32_t key, int32_t velocity) {}
  virtual void NoteOn(int32_t key, int32_t velocity) {}
  virtual void ControlChange(int32_t controller, int32_t value);
  virtual void ProgramChange(int32_t program) {}
  virtual void PitchBend(int32_t value) {}
  virtual void PolyPressure(int32_t key, int32_t pressure) {}
  virtual void ChannelPressure(int32_t pressure) {}
  virtual void SetTempo(int32_t tempoTimes10) {}
  virtual void ClockTick(int32_t position) {}
  virtual void SetTransportFlags(int32_t playing) {}
  virtual void SetSongPosition(double quarterNotes) {}
  virtual void SetCycle(int32_t on, double start, double end) {}
  virtual void Modulation(int32_t value) {}
  virtual void SetVolume(int32_t value) {}
  virtual void Pan(int32_t value) {}
  virtual void Expression(int32_t value) {}
  virtual void Hold(int32_t flag) {}
  virtual void AllNotesOff() {}

  // The largest absolute output sample of channel 0 (left) or 1 (right) since
  // the last call for it; any thread.
  float TakePeakLevel(int32_t channel);
  // The rate last asked for; any thread.
  float SampleRate() const { return m_sampleRate.load(std::memory_order_acquire); }

 protected:
  // Raises the peaks to a block's peaks; never waits for a reader.
  void MergePeaks(float left, float right) { m_peakMeter.Merge(left, right); }

  std::atomic<float> m_sampleRate;
  CPeakMeter m_peakMeter;
};

class CWaveGen : public AWaveGen, private IPassVoices {
 public:
  static constexpr int kVoiceCount = 8;
  static constexpr int kPartCount = 9;  // parts 0..7 render voices, part 8 the common stage
  static constexpr int32_t kMaxBlock = 4096;  // frames per pass; longer blocks are split
  // Engine frames after the last reading of the indicator during which voice
  // 0's LFO still runs for it at rest (a shown editor reads every 50 ms).
  static constexpr int64_t kLedWatchFrames = 65536;
  // Events that arrive while the engine is busy (started, stopped or switching
  // its rate on another thread) wait here; beyond it they are dropped and counted.
  static constexpr int32_t kDeferredEvents = 4096;

  static std::unique_ptr<CWaveGen> Create(const SEngineThreads& threads = {});
  // With another control chain per replica (the factory must outlive the engine).
  static std::unique_ptr<CWaveGen> Create(const IPartChainFactory& factory,
                                          const SEngineThreads& threads = {});

  explicit CWaveGen(const IPartChainFactory& factory, const SEngineThreads& threads = {});
  ~CWaveGen() override;

  // Start and Stop may wait for a render in flight; call them off the audio thread.
  bool Start() override;
  bool Stop() override;
  // Never waits and never allocates once a started engine has rendered: the new
  // rate's constants are then made on a thread of its own while the engine goes
  // on rendering and taking events at the old rate, and AdoptPreparedRate
  // switches every part at a block boundary. Before the first render of a start
  // no stream runs yet, and the change is made at once.
  void SetSampleRate(float rate) override;
  // Switches when the constants of the rate asked for last are ready, and that
  // rate was asked for before the previous call; never waits. Also wakes the
  // rate thread for a request whose wake found its lock taken.
  float AdoptPreparedRate() override;
  // Makes those constants on the calling thread unless the rate thread has, and
  // returns once they are ready, so that a test drives a change without waiting
  // on time. Not on the audio thread; the engine must be started.
  void PrepareRate();
  // Renders silence instead of waiting while another thread holds the engine.
  void Render(float** outputs, int32_t channels, int32_t frames) override;
  float GetLfoLedLevel(int32_t indicator) override;
  void SampleLfoLed() override;
  void SetParameter(uint32_t code, int32_t value) override;
  void NoteOff(int32_t key, int32_t velocity) override;
  void NoteOn(int32_t key, int32_t velocity) override;
  void PitchBend(int32_t value) override;
  void SetTempo(int32_t tempoTimes10) override;
  void ClockTick(int32_t position) override;
  void Modulation(int32_t value) override;
  void SetVolume(int32_t value) override;
  void Expression(int32_t value) override;
  void Hold(int32_t flag) override;
  void AllNotesOff() override;

  int32_t ActiveVoiceCount() const { return m_activeVoiceCount.load(std::memory_order_acquire); }
  bool IsStarted() const { return m_started.load(std::memory_order_acquire); }
  // Whether the parts run at the rate last asked for.
  bool IsRateApplied() const {
    return m_rateHandled.load(std::memory_order_acquire) ==
           m_rateRequests.load(std::memory_order_acquire);
  }
  // Events dropped because too many waited while the engine was busy.
  uint32_t DroppedEventCount() const { return m_droppedEvents.load(std::memory_order_relaxed); }
  // Whether sounding voices render side by side in vector lanes (where the
  // processor has the unit; the default there) or one by one. The sound is
  // the same bits either way. Between render calls.
  void SetVoiceLanes(bool on);
  bool VoiceLanes() const { return m_voiceLanes; }
  // Fewer voices than this render one by one: a lane pass costs about what
  // one and a half voices cost alone, however many lanes hold a voice.
  static constexpr int kMinLaneVoices = 2;
  // For tests and tools, between render calls: the simulator and handle of a part.
  CVt6Sim* PartSim(int part) { return m_parts[part].sim.get(); }
  CDspSimHandle* PartHandle(int part) { return m_parts[part].handle.get(); }

 protected:
  // The lock under which the rate thread tests for a request; a derived engine
  // (a test) may hold it to find that no render or rate change waits for it.
  std::mutex& RateMutex() { return m_rateMutex; }
  // Starts worker i's thread; throws what the thread library throws.
  virtual void StartWorkerThread(int index);
  // The processors this process may run on; Start sizes a pass's help by it.
  virtual int32_t UsableProcessors() const;

 private:
  struct Part {
    std::unique_ptr<CVt6Sim> sim;
    std::unique_ptr<CDspSimHandle> handle;
    PartChain chain;  // destroyed before the handle and the simulator
  };

  // An event operation, kept while the engine is busy.
  struct Event {
    enum class Op : uint8_t {
      Parameter,
      NoteOff,
      NoteOn,
      PitchBend,
      Tempo,
      ClockTick,
      Modulation,
      Volume,
      Expression,
      Hold,
      AllNotesOff
    };
    Op op;
    uint32_t code;
    int32_t a, b;
  };

  enum class State { Constructed, Started, Stopped };

  // Parts must not be touched unless started; callers hold m_engineMutex.
  bool Running() const { return m_state == State::Started; }
  bool BuildParts();
  // Before the first render: runs every part for the start-up's length with nothing
  // playing, so that the program's own smoothing (mute, velocity, level) stands where
  // a running stream has it; a note in the first block then sounds like a later one.
  // The stream does not hear it; the caller holds m_engineMutex.
  void WarmUpParts();
  void StopWorkers();
  void RateMain();
  // Tells the rate thread of a request; never waits.
  void WakeRateThread();
  // Every part to `rate`, its constants taken from `prepared` when given; the
  // caller holds m_engineMutex.
  void ChangePartsRate(float rate, const CVt6Sim* prepared);
  // Applies an event now when the engine is free, or keeps it for later.
  void Post(const Event& event);
  void Apply(const Event& event);
  // The events kept while the engine was busy, in their order; the caller holds m_engineMutex.
  void ApplyDeferred();
  void DropDeferred();
  void SetParameterNow(uint32_t code, int32_t value);
  void RenderPass(float* left, float* right, int32_t frames);
  // A voice of the pass in hand, on whichever thread claimed it.
  void RenderPassVoice(int voice, int32_t frames) override;
  // Renders the voices of `claim` that may go side by side in lanes, and
  // returns the voices left to render one by one.
  uint32_t RenderLanes(uint32_t claim, int32_t frames);
  void ApplyToLayers(int32_t id, int32_t value);
  static void WriteSilence(float** outputs, int32_t channels, int32_t frames);

  const IPartChainFactory& m_factory;
  std::atomic<int32_t> m_activeVoiceCount{kVoiceCount};  // written under m_engineMutex
  State m_state = State::Constructed;
  std::atomic<bool> m_started{false};  // m_state == Started, for readers without the lock
  std::atomic<bool> m_rendered{
      false};  // a render has run since the start; written under m_engineMutex
  std::atomic<float> m_appliedRate;  // the parts' rate; written under m_engineMutex
  // Start, Stop and a rate switch hold it while they change the parts; an event
  // or a render finds it taken and does not wait. Start and Stop are serialized by
  // m_lifecycleMutex.
  std::mutex m_engineMutex;
  std::mutex m_lifecycleMutex;
  std::array<Part, kPartCount> m_parts;
  std::array<std::vector<float>, 2 * kVoiceCount> m_voiceBuffers;
  std::vector<float> m_scratch[2];  // stands in for an output channel the caller did not give
  CLfoLedMeter m_lfoLedMeter;
  bool m_voiceLanes = false;
  std::unique_ptr<VoiceLaneBlock> m_laneBlock;
  std::array<std::vector<float>, 2> m_ledSeen;  // the indicator's registers, frame by frame
  // Readings of the indicator so far (any thread), and the render thread's
  // view of them: voice 0's LFO runs on at rest only while someone reads.
  std::atomic<uint32_t> m_ledReadings{0};
  uint32_t m_ledReadingsSeen = 0;
  int64_t m_framesSinceLedReading = 0;

  // Events kept while the engine was busy: a ring whose lock is held only to
  // move one event in or out.
  std::mutex m_deferredMutex;
  std::array<Event, kDeferredEvents> m_deferred;
  int32_t m_deferredFirst = 0;
  int32_t m_deferredCount = 0;
  std::atomic<bool> m_anyDeferred{false};
  std::atomic<uint32_t> m_droppedEvents{0};

  // The rate thread sleeps on m_rateCond until a rate is asked for.
  std::thread m_rateThread;
  std::mutex m_rateMutex;
  std::condition_variable m_rateCond;
  std::atomic<uint32_t> m_rateRequests{0};  // rates asked for so far
  std::atomic<uint32_t> m_rateHandled{0};  // of them, the last the parts have followed
  bool m_rateQuit = false;  // guarded by m_rateMutex
  std::atomic<bool> m_rateWakeOwed{false};  // a request's wake found m_rateMutex taken
  // A simulator set up at the rate being prepared, made at the start; the rate
  // thread (or PrepareRate) writes it under m_prepareMutex, the switch reads it.
  // m_preparedUse keeps the two apart without a lock: 0 free, else writing or
  // reading.
  std::unique_ptr<CVt6Sim> m_preparedSim;
  std::mutex m_prepareMutex;
  std::atomic<int32_t> m_preparedUse{0};
  std::atomic<uint32_t> m_preparedRequest{0};  // the request whose constants it holds
  uint32_t m_requestsSeenBySwitch = 0;  // the audio thread's, at its last AdoptPreparedRate

  const SEngineThreads m_threads;
  // Declared last: destroyed first, its threads joined before anything they render goes.
  CRenderWorkers m_workers;
};
