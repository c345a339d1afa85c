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

#include "engine/control/lfo_led_meter.h"
#include "engine/control/part_chain.h"
#include "engine/resample/engine_source.h"

class CDspSimHandle;
class CSampleRateConverter;
class CVt6Sim;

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
  virtual void SetSampleRate(float rate) { m_sampleRate = rate; }
  // Hands a host-rate block to the converter, which pulls the engine-rate
  // frames it needs through Render. Nothing happens without a channel and a frame.
  virtual void ProcessResampled(float** outputs, int32_t channels, int32_t frames, CSampleRateConverter& converter);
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
  float SampleRate() const { return m_sampleRate; }

 protected:
  // Raises the peaks to a block's peaks.
  void MergePeaks(float left, float right);

  float m_sampleRate;
  std::mutex m_meterMutex;
  float m_peaks[2] = {0.0f, 0.0f};
  std::mutex m_ledMutex;
};

class CWaveGen : public AWaveGen {
 public:
  static constexpr int kVoiceCount = 8;
  static constexpr int kPartCount = 9;        // parts 0..7 render voices, part 8 the common stage
  static constexpr int32_t kMaxBlock = 4096;  // frames per pass; longer blocks are split
  // Workers waiting awake are offered passes from kOfferFrames frames; a pass
  // wakes sleeping ones from kWakeFrames. Shorter passes are over before a
  // worker could help.
  static constexpr int32_t kOfferFrames = 4;
  static constexpr int32_t kWakeFrames = 16;
  // How long a worker waits awake for the next pass before it sleeps, at most;
  // a worker whose wait ends empty halves its next one.
  static constexpr int32_t kWorkerSpinMicroseconds = 40;
  // How long the calling thread waits awake for a voice a worker renders.
  static constexpr int32_t kCallerSpinMicroseconds = 40;

  static std::unique_ptr<CWaveGen> Create();
  // With another control chain per replica (the factory must outlive the engine).
  static std::unique_ptr<CWaveGen> Create(const IPartChainFactory& factory);

  explicit CWaveGen(const IPartChainFactory& factory);
  ~CWaveGen() override;

  bool Start() override;
  bool Stop() override;
  void SetSampleRate(float rate) override;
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

  int32_t ActiveVoiceCount();
  bool IsStarted();
  // For tests and tools, between render calls: the simulator and handle of a part.
  CVt6Sim* PartSim(int part) { return m_parts[part].sim.get(); }
  CDspSimHandle* PartHandle(int part) { return m_parts[part].handle.get(); }

 protected:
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

  // One render worker: a thread that waits until a pass is published and then
  // renders voices it claims from the pass, its own voice first.
  struct CExec {
    std::thread thread;
    int32_t spinMicroseconds = 0;  // how long it now waits awake for the next pass
  };

  enum class State { Constructed, Started, Stopped };

  // Parts must not be touched unless started; callers hold m_engineMutex.
  bool Running() const { return m_state == State::Started; }
  bool BuildParts();
  void StopWorkers();
  void RenderPass(float* left, float* right, int32_t frames);
  void WorkerMain(int index);
  // Waits awake, for a bounded time, until a pass after `seen` is published.
  bool SpinForPass(const CExec& worker, uint32_t seen);
  // Renders voices of the published pass until none is left unclaimed: voice
  // `first` if it is still there, then the lowest (a worker) or highest (the
  // caller). False when it rendered none.
  bool RenderClaimedVoices(int first, bool fromTop);
  void RenderVoice(int voice, int32_t frames);
  void ApplyToLayers(int32_t id, int32_t value);
  static void WriteSilence(float** outputs, int32_t channels, int32_t frames);

  const IPartChainFactory& m_factory;
  int32_t m_activeVoiceCount = kVoiceCount;
  State m_state = State::Constructed;
  std::mutex m_engineMutex;  // the voice count, the lifecycle state and the parts
  std::array<Part, kPartCount> m_parts;
  std::array<std::vector<float>, 2 * kVoiceCount> m_voiceBuffers;
  std::vector<float> m_scratch[2];  // stands in for an output channel the caller did not give
  CLfoLedMeter m_lfoLedMeter;

  // The pass in hand. Each voice is a job that whoever claims it first renders:
  // the calling thread claims too, so it never waits for a worker to wake, only
  // for voices a worker has claimed and is rendering.
  int32_t m_passFrames = 0;                // written before the pass is published
  int32_t m_passVoices = 0;
  std::atomic<uint32_t> m_unclaimed{0};    // bit v: voice v is still to be claimed
  std::atomic<int32_t> m_finished{0};      // voices of the pass rendered
  std::atomic<uint32_t> m_passCount{0};    // passes offered to the workers
  std::atomic<int32_t> m_spinning{0};      // workers waiting awake for the next pass
  std::mutex m_doneMutex;                  // the calling thread sleeps on m_doneCond for
  std::condition_variable m_doneCond;      // the last voice a worker renders
  // Workers sleep on m_wakeCond until the pass count changes or they must quit.
  std::mutex m_wakeMutex;
  std::condition_variable m_wakeCond;
  bool m_quit = false;
  // Workers a pass asks for at most: more threads than processors only take turns.
  int32_t m_helpers = kVoiceCount - 1;
  std::array<CExec, kVoiceCount> m_workers;
};
