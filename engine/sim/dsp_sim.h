#pragma once
// Base of a sample-by-sample DSP program simulator: the register file with its
// smoothing ramps, the program-variant table and the lifecycle around rendering.
#include <cstdint>
#include <vector>

class CDspSim {
 public:
  // One named register: a float word of the derived class's data memory.
  struct Register {
    const char* name = nullptr;
    float defaultValue = 0.0f;  // what the register reset writes
    int32_t kind = 0;  // 0: written at once only; 1: smoothable, owns a ramp
    int32_t reserved = 0;
    int32_t indexInKind = 0;  // for kind 1 also the index of its ramp
    int32_t offsetInKind = 0;  // sum of the sizes of earlier registers of the kind
    int32_t size = 1;
    float* value = nullptr;
  };

  // One slot where one of several program variants runs.
  struct Program {
    const char* name = nullptr;
    int32_t reserved = 0;
    int32_t variantCount = 0;
    int32_t* selected = nullptr;  // points into the derived class's tail record
  };

  // Moves one kind-1 register to a target in steps of `interval` samples.
  struct Ramp {
    float* value = nullptr;
    float step = 0.0f;
    float offset = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
    float sampleRate = 0.0f;
    bool active = false;
    int32_t interval = 10;
    int32_t counter = 0;
    bool listed = false;  // stands in the active-ramp list

    void Init(float* valueWord, float rate, int32_t samplesPerStep);
    // True when the ramp was idle before (the caller then lists it).
    bool Start(float target, float timeMs, int32_t samplesPerStep);
    // One sample; false when idle or when it arrives on this call.
    bool Advance();
    // Stores the target and goes idle.
    void Reset();
    // Ends the ramp where it stands: the target becomes `target` and nothing moves.
    void Stop(float target);
  };

  static constexpr int kRampTimeCount = 16;
  static constexpr float kRampTimesMs[kRampTimeCount] = {4,  8,  12, 16, 20, 24, 28, 32,
                                                         36, 40, 48, 56, 64, 72, 80, 96};
  static constexpr int32_t kRampInterval = 10;

  explicit CDspSim(float sampleRate);
  virtual ~CDspSim();
  CDspSim(const CDspSim&) = delete;
  CDspSim& operator=(const CDspSim&) = delete;

  // Builds and initialises the tables, the state, the constants and the registers.
  void Setup();
  void AllocateRamps();
  // One sample of every listed ramp. Between two steps a ramp only counts
  // samples, so those samples are counted once for the whole list and the list
  // is walked only when some ramp is due to step (or an idle one must leave).
  void AdvanceRamps() {
    if (m_activeRamps.empty() || ++m_pendingSamples < m_nextRampPass) return;
    PassRamps();
  }
  void Activate();
  // Stops the simulator; every ramp stores its target and the active list empties.
  void Deactivate();
  // Ignores a rate that is not finite and positive, or equal to the present one.
  void SetSampleRate(float sampleRate);
  // Every moving register takes its target at once and the active list empties, as if each
  // ramp had arrived; for moves nobody has heard yet.
  void LandRamps();

  // Register access by index 0..count-1. Out-of-range indices and non-finite
  // values are ignored (a read gives 0). An immediate write also makes the value
  // the register's ramp target and ends its ramp, so a later smoothed write of
  // any other value always applies.
  void WriteValue(int index, float value);
  float ReadValue(int index) const;
  // Ramp-time index 0..15 (clamped) selects 4..96 ms. Kind-0 registers ignore it.
  void WriteSmoothed(int index, int rampTimeIndex, float value);

  // Virtual operations that the concrete program supplies.
  virtual int SelectProgram(int slot, int variant) = 0;
  virtual void SetReverbAddress(int index, int address) = 0;
  virtual void RestartReverb(int flag) = 0;
  virtual void StartMuteCountdown() = 0;
  virtual void ResetRegisters() = 0;
  virtual void SetupConstants() = 0;
  virtual void ClearState() = 0;
  virtual void ClearProgramSelections() = 0;
  virtual void ClearReverbMemory() = 0;
  virtual void BuildRegisterTable() = 0;
  virtual void BuildProgramTable() = 0;

  float SampleRate() const { return m_sampleRate; }
  bool IsRunning() const { return m_running; }
  int RegisterCount() const { return m_registerCount; }
  int ProgramCount() const { return m_programCount; }
  const std::vector<Register>& Registers() const { return m_registers; }
  // Not while another thread renders: the ramps' sample counters are brought up to date first.
  const std::vector<Ramp>& Ramps() const {
    SettleRampCounters();
    return m_ramps;
  }
  const std::vector<int>& ActiveRamps() const { return m_activeRamps; }
  const std::vector<Program>& Programs() const { return m_programs; }
  // Changes whenever a register may have changed: a write, a ramp's step, a
  // reset. A program that skips work while nothing changes compares it.
  uint32_t WriteSerial() const { return m_writeSerial; }

 protected:
  // Registers outside [first, last] are read by nothing in this simulator: a
  // smoothed write to them lands at once and starts no ramp, so the per-sample
  // ramp work covers only what the program reads. The default is every register.
  void SetReadRange(int first, int last);
  // Ends ramp `rampIndex` where it stands with `target` as its end (Ramp::Stop).
  void StopRamp(int rampIndex, float target);

  float m_sampleRate;
  bool m_running = false;
  std::vector<Register> m_registers;
  int m_registerCount = 0;
  mutable std::vector<Ramp> m_ramps;  // counters settle lazily, see m_pendingSamples
  std::vector<int> m_activeRamps;
  std::vector<Program> m_programs;
  int m_programCount = 0;
  uint32_t m_writeSerial = 0;

 private:
  // Walks the list: adds the samples counted meanwhile, advances, drops finished ramps.
  void PassRamps();
  // Adds the samples counted since the last walk to every moving listed ramp.
  void SettleRampCounters() const;

  int m_readFirst = 0;
  int m_readLast = INT32_MAX;
  // Samples advanced since the list was last walked; no listed ramp was due in them.
  mutable int32_t m_pendingSamples = 0;
  // The walk happens when m_pendingSamples reaches this: never later than the
  // first listed ramp's next step; earlier is harmless.
  mutable int32_t m_nextRampPass = 0;
};
