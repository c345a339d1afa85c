/*
 * Simulates the VELTRA-6 DSP program: a CVt6Sim keeps voice blocks, a common block, six areas and
 * ring and reverb memory, and exposes their words through register and program tables built from
 * definition lists. The constructor zeroes every word, allocates ring and reverb memory except for
 * the Voice role, and limits the readable register range by role. Each render call returns silence
 * while the startup countdown runs, otherwise runs the voice or common program, and advances ramps
 * once. Reset, clear, constant setup and rate adoption all begin by clearing the rest tracking.
 */
#include "engine/sim/vt6_sim.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/sim/register_table.h"
#include "engine/sim/vt6_constants.h"
#include "engine/sim/vt6_memory_map.h"

namespace {

struct ProgramDef {
  const char* name;
  int32_t variants;
};
// Slot order gives the program index; SelectProgram rejects variants at or above the count, so
// Prog_ID_VCF accepts only 0 or 1.
constexpr ProgramDef kProgramDefs[CVt6Sim::kProgramCount] = {
    {"Prog_ID_LFO", 3}, {"Prog_ID_Osc1", 12}, {"Prog_ID_Osc2", 12},
    {"Prog_ID_VCF", 2}, {"Prog_ID_EFX", 6},   {"Prog_ID_DLY", 6},
};

struct AreaDef {
  int32_t first;
  int32_t words;
};
// CommonWord maps a word k with first <= k < first + words to areas[i][k - first], in the order
// area1 to area6.
constexpr AreaDef kAreas[6] = {
    {CVt6Sim::kArea1First, CVt6Sim::kArea1Words}, {CVt6Sim::kArea2First, CVt6Sim::kArea2Words},
    {CVt6Sim::kArea3First, CVt6Sim::kArea3Words}, {CVt6Sim::kArea4First, CVt6Sim::kArea4Words},
    {CVt6Sim::kArea5First, CVt6Sim::kArea5Words}, {CVt6Sim::kArea6First, CVt6Sim::kArea6Words},
};

// One allocation holds every ring in kRingLayout order and then the reverb memory; the constructor
// carves it in that order, and FootprintBytes counts it with this same total.
constexpr size_t MemoryFloats() {
  size_t n = CVt6Sim::kReverbMemoryLength;
  for (const RingLayout& r : kRingLayout) n += static_cast<size_t>(r.length);
  return n;
}

}  // namespace

// The range test keeps NaN, negative and huge rates out of the cast; they become 0 and take the
// default. 44100.7 truncates to 44100 and matches, while 47999.9 becomes 47999 and falls to
// {96000, false}.
CVt6Sim::ConstantRate CVt6Sim::ConstantRateFor(float sampleRate) {
  // Truncated toward zero, as the rate is compared with the set's rate.
  const int32_t r =
      (sampleRate >= 0.0f && sampleRate < 1.0e9f) ? static_cast<int32_t>(sampleRate) : 0;
  switch (r) {
    case 44100: return {44100.0, true};
    case 48000: return {48000.0, true};
    case 88200: return {88200.0, false};
    default: return {96000.0, false};
  }
}

namespace {
// Shared by all instances; the pre-increment gives each simulator a distinct lane identity
// starting at 1, even when several are built concurrently.
std::atomic<uint64_t> g_simulatorsMade{0};
}  // namespace

CVt6Sim::CVt6Sim(float sampleRate, Role role, int voice)
    : CDspSim(sampleRate), m_laneIdentity(++g_simulatorsMade), m_role(role) {
  std::memset(voices, 0, sizeof(voices));
  std::memset(common, 0, sizeof(common));
  std::memset(area1, 0, sizeof(area1));
  std::memset(area2, 0, sizeof(area2));
  std::memset(area3, 0, sizeof(area3));
  std::memset(area4, 0, sizeof(area4));
  std::memset(area5, 0, sizeof(area5));
  std::memset(area6, 0, sizeof(area6));
  std::memset(rings, 0, sizeof(rings));

  // A Voice simulator has no ring or reverb memory, so RenderCommon gives it silence and
  // ClearReverbMemory skips the memset.
  if (role != Role::Voice) {
    m_memory.reset(new float[MemoryFloats()]());
    float* p = m_memory.get();
    for (int i = 0; i < kRingCount; ++i) {
      m_ringMemory[i] = p;
      p += kRingLayout[i].length;
    }
    m_reverbMemory = p;
  }

  switch (role) {
    case Role::Full: SetReadRange(0, kRegisterCount - 1); break;
    case Role::Common: SetReadRange(kFirstCommonRegister, kRegisterCount - 1); break;
    case Role::Voice: {
      // Out-of-range voices are clamped rather than rejected: -3 reads voice 0. With 135 registers
      // per voice, voice 2 reads registers 270 to 404.
      const int v = voice < 0 ? 0 : (voice >= kVoiceCount ? kVoiceCount - 1 : voice);
      SetReadRange(v * kVoiceRegisters, v * kVoiceRegisters + kVoiceRegisters - 1);
      break;
    }
  }
}

CVt6Sim::~CVt6Sim() = default;

// Vectors are counted by capacity, not size, so reserved but unused space is included.
std::size_t CVt6Sim::FootprintBytes() const {
  std::size_t n = sizeof(*this);
  n += m_registers.capacity() * sizeof(Register);
  n += m_ramps.capacity() * sizeof(Ramp);
  n += m_activeRamps.capacity() * sizeof(int);
  n += m_programs.capacity() * sizeof(Program);
  if (m_memory) n += MemoryFloats() * sizeof(float);
  return n;
}

// The two reverb words and any index outside the common block and every area give null. AdoptRate
// checks for null, but BuildRegisterTable and ClearState dereference the result, so their word
// lists must avoid those indices.
CVt6Sim::Word* CVt6Sim::CommonWord(int k) {
  if (k >= 0 && k < kCommonBlockWords) return &common[k];
  if (k == kReverbWritePositionWord || k == kReverbRestartCounterWord) return nullptr;
  Word* const areas[6] = {area1, area2, area3, area4, area5, area6};
  for (int i = 0; i < 6; ++i) {
    if (k >= kAreas[i].first && k < kAreas[i].first + kAreas[i].words) {
      return &areas[i][k - kAreas[i].first];
    }
  }
  return nullptr;
}

// ---- Tables ----

const char* CVt6Sim::RegisterName(int index) {
  if (index < 0 || index >= kRegisterCount) return nullptr;
  // Voice names repeat in each voice through the modulo, so FindRegister finds voice 0's copy
  // first; pass from = v * kVoiceRegisters to reach voice v.
  if (index < kFirstCommonRegister) return kVoiceRegisterDefs[index % kVoiceRegisters].name;
  return kCommonRegisterDefs[index - kFirstCommonRegister].name;
}

int CVt6Sim::FindRegister(std::string_view name, int from) {
  for (int i = from < 0 ? 0 : from; i < kRegisterCount; ++i) {
    if (name == RegisterName(i)) return i;
  }
  return -1;
}

const CDspSim::Register* CVt6Sim::GetRegister(int index) const {
  if (index < 0 || index >= m_registerCount) return nullptr;
  return &m_registers[static_cast<size_t>(index)];
}

// Voice registers come first, then common ones, matching the indices of vt6_registers.h. Each
// entry points straight at its word, so writing through value changes the simulator.
void CVt6Sim::BuildRegisterTable() {
  m_registers.clear();
  m_registers.reserve(kRegisterCount);
  auto append = [this](const RegisterDef& d, float* value) {
    Register r;
    r.name = d.name;
    r.defaultValue = d.defaultValue;
    r.kind = d.kind;
    r.size = 1;
    r.value = value;
    m_registers.push_back(r);
  };
  for (int v = 0; v < kVoiceCount; ++v) {
    for (const RegisterDef& d : kVoiceRegisterDefs) append(d, &voices[v].w[d.word].f);
  }
  for (const RegisterDef& d : kCommonRegisterDefs) append(d, &CommonWord(d.word)->f);
  m_registerCount = static_cast<int>(m_registers.size());
}

// Each entry points at programSelection[i], so SelectProgram stores the variant in place.
void CVt6Sim::BuildProgramTable() {
  m_programs.clear();
  m_programs.reserve(kProgramCount);
  for (int i = 0; i < kProgramCount; ++i) {
    Program p;
    p.name = kProgramDefs[i].name;
    p.variantCount = kProgramDefs[i].variants;
    p.selected = &programSelection[i];
    m_programs.push_back(p);
  }
  m_programCount = static_cast<int>(m_programs.size());
}

// ---- Commands ----

int CVt6Sim::SelectProgram(int slot, int variant) {
  // Returns 0 for a bad slot or variant and 1 on success; checking m_programCount makes calls
  // before BuildProgramTable fail instead of indexing an empty vector.
  if (slot < 0 || slot >= kProgramCount || slot >= m_programCount) return 0;
  const Program& p = m_programs[static_cast<size_t>(slot)];
  if (variant < 0 || variant >= p.variantCount) return 0;
  *p.selected = variant;
  return 1;
}

void CVt6Sim::SetReverbAddress(int index, int address) {
  // Bad indices are ignored; the address is only recorded as pending here.
  if (index < 0 || index >= kReverbAddressCount) return;
  pendingReverbAddress[index] = address;
}

void CVt6Sim::RestartReverb(int flag) {
  // Only a zero flag restarts; any other value leaves the counter alone.
  if (flag == 0) reverbRestartCounter = kReverbRestartBlocks;
}

void CVt6Sim::StartMuteCountdown() { startupCountdown = kStartupMuteSamples; }

// ---- Reset and clear ----

void CVt6Sim::ResetRegisters() {
  ClearRest();
  for (int i = 0; i < m_registerCount; ++i) {
    const Register& r = m_registers[static_cast<size_t>(i)];
    *r.value = r.defaultValue;
    // The default is also the ramp's target: a later smoothed write of any
    // other value moves the register.
    if (r.kind == 1 && static_cast<size_t>(r.indexInKind) < m_ramps.size()) {
      // The bounds check skips ramp registers whose ramp slot does not exist.
      StopRamp(r.indexInKind, r.defaultValue);
    }
  }
}

void CVt6Sim::ClearRest() {
  ++m_voiceTouches;
  for (VoiceRest& r : m_rest) r = VoiceRest{};
  ClearCommonRest();
}

void CVt6Sim::ClearCommonRest() {
  // The ring tracking is saved before the reset and then restored, because clearing the rest state
  // leaves ring contents unchanged.
  const CommonRest old = m_commonRest;
  m_commonRest = CommonRest{};
  // What the rings hold is known only while it is tracked; a clearing below
  // starts the count afresh.
  for (int i = 0; i < kRingCount; ++i) {
    m_commonRest.ringRun[i] = old.ringRun[i];
    m_commonRest.ringValue[i] = old.ringValue[i];
  }
}

// Reverb memory is not touched here; ClearReverbMemory clears it separately.
void CVt6Sim::ClearState() {
  ClearRest();
  for (VoiceBlock& block : voices) {
    for (const WordRange& r : kVoiceStateWords) {
      std::memset(&block.w[r.first], 0, sizeof(Word) * static_cast<size_t>(r.last - r.first + 1));
    }
  }
  for (const WordRange& r : kCommonStateWords) {
    for (int32_t k = r.first; k <= r.last; ++k) *CommonWord(k) = Word{};
  }
  for (int i = 0; i < kRingCount; ++i) {
    if (m_ringMemory[i]) {
      std::memset(m_ringMemory[i], 0, sizeof(float) * static_cast<size_t>(kRingLayout[i].length));
    }
    rings[i] = RingWord{0, kRingLayout[i].length, {0, 0}};
    // After zeroing, each ring is recorded as holding 0.0 along its full length.
    m_commonRest.ringRun[i] = kRingLayout[i].length;
    m_commonRest.ringValue[i] = 0.0f;
  }
}

void CVt6Sim::ClearProgramSelections() {
  for (size_t i = 0; i < m_programs.size() && i < kProgramCount; ++i) *m_programs[i].selected = 0;
}

void CVt6Sim::ClearReverbMemory() {
  reverbRestartCounter = 0;
  reverbWritePosition = 0;
  reverbFadeGain = 0.0f;
  if (m_reverbMemory) std::memset(m_reverbMemory, 0, sizeof(float) * kReverbMemoryLength);
}

// ---- Constants ----

void CVt6Sim::SetupConstants() {
  // The voice constants are computed once into an image and copied into every voice; noise scale
  // and offset go to common words 7 and 8.
  ClearRest();
  const ConstantRate rate = ConstantRateFor(m_sampleRate);
  SetupVoiceConstants(rate);
  SetupCommonConstants(rate);
}

void CVt6Sim::SetupVoiceConstants(const ConstantRate& rate) {
  VoiceConstantImage image;
  ComputeVoiceConstants(rate, &image);
  for (VoiceBlock& block : voices) {
    for (const WordRange& r : kVoiceConstantWords) {
      for (int32_t w = r.first; w <= r.last; ++w) block.w[w].f = image.value[w];
    }
  }
  common[7].f = image.noiseScale;
  common[8].f = image.noiseOffset;
}

// Copies constants from a simulator already set up at the new rate instead of recomputing them. A
// non-finite, non-positive or unchanged rate is ignored. Common words missing on either side are
// skipped, and stored state is cleared at the end.
void CVt6Sim::AdoptRate(const CVt6Sim& prepared) {
  const float rate = prepared.SampleRate();
  if (!std::isfinite(rate) || rate <= 0.0f || rate == m_sampleRate) return;
  m_sampleRate = rate;
  for (Ramp& ramp : m_ramps) ramp.sampleRate = rate;
  ClearRest();
  for (int v = 0; v < kVoiceCount; ++v) {
    for (const WordRange& r : kVoiceConstantWords) {
      for (int32_t w = r.first; w <= r.last; ++w) voices[v].w[w].f = prepared.voices[v].w[w].f;
    }
  }
  for (const WordRange& r : kCommonConstantWords) {
    for (int32_t k = r.first; k <= r.last; ++k) {
      const Word* from = prepared.CommonWord(k);
      if (Word* to = CommonWord(k); from && to) to->f = from->f;
    }
  }
  ClearState();
}

// ---- Render entries ----

void CVt6Sim::RenderVoice(int voice, float* out0, float* out1) {
  // When stopped, the outputs are left unwritten, not zeroed.
  if (!m_running) return;
  *out0 = 0.0f;
  *out1 = 0.0f;
  if (startupCountdown > 0) {
    --startupCountdown;
  } else if (voice >= 0 && voice < kVoiceCount) {
    RunVoice(voice);
    const float s = voices[voice].w[kVoiceOutputWord].f;
    *out0 = s;
    *out1 = s;
  }
  AdvanceRamps();
}

void CVt6Sim::RenderCommon(const float* const inputs[16], float* outLeft, float* outRight) {
  if (!m_running) return;
  *outLeft = 0.0f;
  *outRight = 0.0f;
  if (startupCountdown > 0) {
    --startupCountdown;
  } else if (m_memory) {
    // The stage keeps each voice's sample in word 1510 of its block.
    for (int k = 0; k < kVoiceCount; ++k) {
      // Only even inputs are read, inputs[2 * k] for voice k; a null input feeds 0.
      voices[k].w[kVoiceOutputWord].f = inputs[2 * k] ? *inputs[2 * k] : 0.0f;
    }
    RunCommon();
    *outLeft = commonOutput[0];
    *outRight = commonOutput[1];
  }
  AdvanceRamps();
}

bool CVt6Sim::RenderCommonAtRest(int32_t frames, float* outLeft, float* outRight) {
  // Returns false, writing nothing, unless the common path is idle; the caller must then render
  // sample by sample. Otherwise it writes frames zeros per side and steps the delay gate by the
  // whole block; a count of zero or less writes nothing and keeps commonOutput.
  if (!m_running || startupCountdown > 0 || !m_activeRamps.empty() || !CommonAtRest()) return false;
  CommonRest& rest = m_commonRest;
  if (rest.gateMoving) rest.gateMoving = StepDelayGate(frames);
  std::fill_n(outLeft, frames, 0.0f);
  std::fill_n(outRight, frames, 0.0f);
  if (frames > 0) {
    commonOutput[0] = 0.0f;
    commonOutput[1] = 0.0f;
  }
  return true;
}
