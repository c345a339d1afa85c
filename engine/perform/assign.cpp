/*
 * Assigns incoming keys to a fixed set of voices in four modes: Poly1, Poly2, Mono and Unison.
 * NoteOn and NoteOff record held keys in four 32-bit words and pass the key to Dispatch, which
 * picks the mode routine. The routines share helpers that cache each voice's note and gate and
 * write a parameter only when a value changes. A rotation list orders voices by how recently they
 * were started, and StealVoice takes a voice from either end of it. SetVoiceCount resets every
 * piece of this state, and CAssignB routes parameter reads and writes to its layer.
 */
#include "engine/perform/assign.h"

#include <algorithm>

namespace {

// Sets the low count bits, so 3 gives 0b111; zero or less gives 0, and 32 or more gives all bits,
// which avoids a shift by 32.
constexpr uint32_t MaskOf(int32_t count) {
  return count <= 0 ? 0u : (count >= 32 ? ~0u : (1u << count) - 1u);
}

// How UNISON shares the voices: the group sizes from one key on every voice
// down to one voice per key, and for each step down the voices released and
// the voices that then take the new key. The keys already sounding keep the
// first part of their group.
struct UnisonPlan {
  int32_t sizes[4];
  int32_t sizeCount;
  uint32_t release[3];
  uint32_t start[3];
};

// With eight voices in two sounding groups of four, voices 2, 3, 6 and 7 are released and only 6
// and 7 take the new key, so 2 and 3 are left as the silent group for the next key.
constexpr UnisonPlan kUnison8 = {{8, 4, 2, 1}, 4, {0xF0, 0xCC, 0xAA}, {0xF0, 0xC0, 0x80}};
constexpr UnisonPlan kUnison6 = {{6, 3, 2, 1}, 4, {0x38, 0x0C, 0x2A}, {0x38, 0x0C, 0x20}};
constexpr UnisonPlan kUnison4 = {{4, 2, 1}, 3, {0x0C, 0x0A}, {0x0C, 0x08}};
constexpr UnisonPlan kUnison2 = {{2, 1}, 2, {0x02}, {0x02}};

// Counts without an even split: every voice on the first key, then one each.
UnisonPlan PlanFor(int32_t count) {
  switch (count) {
    case 8: return kUnison8;
    case 6: return kUnison6;
    case 4: return kUnison4;
    case 2: return kUnison2;
    case 1: return {{1}, 1, {}, {}};
    // For three voices: sizes 3 then 1, release voices 1 and 2, start voice 2, which leaves voice
    // 1 free. Dispatch never reaches this with a count of zero or less.
    default: return {{count, 1}, 2, {MaskOf(count) & ~1u}, {1u << (count - 1)}};
  }
}

// Returns -1 for an empty mask.
int32_t LowestBit(uint32_t mask) {
  for (int32_t v = 0; v < 32; ++v)
    if (mask & (1u << v)) return v;
  return -1;
}

}  // namespace

// Resets with the current count but sends no gate-off to voices that are sounding.
void CAssignVt6::Init() { SetVoiceCount(m_count); }

void CAssignVt6::Refresh(int32_t kind) {
  if (kind != kRefreshAssignMode) return;
  ReadAssignMode();
  ReadLegato();
}

void CAssignVt6::ReadLegato() {
  int32_t legato = 0;
  // A failed read keeps the previous value.
  if (GetParam(kCategoryAssign, PrmId::kLegato, legato)) m_legato = legato;
}

void CAssignVt6::ReadAssignMode() {
  int32_t mode = 0;
  if (!GetParam(kCategoryAssign, PrmId::kAssignMode, mode) || mode == m_assignMode) return;
  // Clears only the state the new mode starts from: followers for Poly1, held keys for Mono, the
  // group layout for Unison.
  switch (mode) {
    case kPoly1: m_followerMask = 0; break;
    case kMono: std::fill(std::begin(m_keyBits), std::end(m_keyBits), 0u); break;
    case kUnison: m_unisonLayout = 0; break;
    default: break;
  }
  m_assignMode = mode;
}

void CAssignVt6::NoteOn(int32_t key, int32_t velocity) {
  if (key < 0 || key > 127) return;
  velocity = std::clamp<int32_t>(velocity, 0, 127);
  // Key 70 goes to word 2, bit 6. Velocity 0 counts as a release.
  const uint32_t bit = 1u << (key % 32);
  if (velocity != 0)
    m_keyBits[key / 32] |= bit;
  else
    m_keyBits[key / 32] &= ~bit;
  Dispatch(key, velocity);
}

void CAssignVt6::NoteOff(int32_t key, int32_t) {
  if (key < 0 || key > 127) return;
  m_keyBits[key / 32] &= ~(1u << (key % 32));
  Dispatch(key, 0);
}

void CAssignVt6::ControlChange(int32_t controller, int32_t) {
  // Only controller 123, MIDI All Notes Off, is handled.
  if (controller == 123) AllVoicesOff();
}

void CAssignVt6::PitchBend(int32_t value) {
  // Turns the MIDI bend range around its centre: 8192 becomes 0 and 16383 becomes 8191.
  SetParam(kCategoryVoice, PrmId::kPitchBend, std::min<int32_t>(value - 8192, 8191));
}

void CAssignVt6::Dispatch(int32_t key, int32_t velocity) {
  // Mono runs before the portamento read and the count check, so it drives voice 0 even with no
  // voice count.
  if (m_assignMode == kMono) {
    Mono(key, velocity);
    return;
  }
  int32_t portamento = 0;
  // If portamento cannot be read, the key is dropped.
  if (!GetParam(kCategoryAssign, PrmId::kPortamento, portamento)) return;
  if (m_count <= 0) return;
  if (velocity == 0) {
    ReleaseKey(key);
    return;
  }
  if (m_assignMode == kUnison)
    Unison(key, velocity, portamento != 0);
  else if (m_assignMode == kPoly2)
    Poly2(key, velocity, portamento != 0);
  else
    Poly1(key, velocity, portamento != 0);
}

// --- shared voice operations ---

void CAssignVt6::StartVoice(int32_t v, int32_t note, int32_t gate) {
  Voice& voice = m_voices[v];
  // Both writes happen only on a change. The gate is also written whenever the cached gate was 0,
  // so a start after a release always reopens it.
  if (voice.note != note) SetParam(kCategoryVoice, PrmId::kNoteVoice1 + v, note);
  if (voice.gate != gate || voice.gate == 0) SetParam(kCategoryVoice, PrmId::kGateVoice1 + v, gate);
  voice.note = static_cast<uint8_t>(note);
  voice.gate = static_cast<uint8_t>(gate);
}

void CAssignVt6::StartVoices(uint32_t mask, int32_t note, int32_t gate) {
  for (int32_t v = 0; v < m_count; ++v)
    if (mask & (1u << v)) StartVoice(v, note, gate);
}

void CAssignVt6::SetVoiceNote(int32_t v, int32_t note) {
  if (m_voices[v].note != note) SetParam(kCategoryVoice, PrmId::kNoteVoice1 + v, note);
  m_voices[v].note = static_cast<uint8_t>(note);
}

void CAssignVt6::ReleaseVoice(int32_t v) {
  if (Sounding(v)) SetParam(kCategoryVoice, PrmId::kGateVoice1 + v, 0);
  m_voices[v].gate = 0;
}

void CAssignVt6::ReleaseVoices(uint32_t mask) {
  for (int32_t v = 0; v < m_count; ++v)
    if (mask & (1u << v)) ReleaseVoice(v);
}

// Moves v to index 0 and shifts the others back: [2,0,1,3] with v = 1 gives [1,2,0,3]. Nothing
// happens if v is already first or is not in the list.
void CAssignVt6::MoveToFront(int32_t v) {
  for (int32_t i = m_rotationLength - 1; i >= 1; --i) {
    if (m_rotation[i] != v) continue;
    for (int32_t j = i; j > 0; --j) m_rotation[j] = m_rotation[j - 1];
    m_rotation[0] = v;
    return;
  }
}

void CAssignVt6::ReleaseKey(int32_t key) {
  uint32_t mask = 0;
  for (int32_t v = 0; v < m_count; ++v)
    if (Sounding(v) && m_voices[v].note == key) mask |= 1u << v;
  ReleaseVoices(mask);
}

void CAssignVt6::AllVoicesOff() {
  ReleaseVoices(m_voiceMask);
  for (Voice& voice : m_voices) voice = {kNoNote, 0};
  m_followerMask = 0;
  m_unisonLayout = 0;
  std::fill(std::begin(m_keyBits), std::end(m_keyBits), 0u);
}

bool CAssignVt6::AnySounding(uint32_t mask) const {
  for (int32_t v = 0; v < m_count; ++v)
    if ((mask & (1u << v)) && Sounding(v)) return true;
  return false;
}

int32_t CAssignVt6::StealVoice(bool portamento) const {
  // With portamento the most recently started voice is taken; without it, the voice at the back of
  // the rotation.
  return portamento ? m_rotation[0] : m_rotation[m_rotationLength - 1];
}

// --- resets ---

void CAssignVt6::SetVoiceCount(int32_t n) {
  // Mode and legato go back to Poly1 and 0, and the rotation goes back to 0, 1, 2 and so on.
  m_count = std::clamp<int32_t>(n, 0, kMaxVoices);
  m_voiceMask = MaskOf(m_count);
  m_assignMode = kPoly1;
  m_legato = 0;
  for (Voice& voice : m_voices) voice = {kNoNote, 0};
  std::fill(std::begin(m_startTime), std::end(m_startTime), 0);
  for (int32_t i = 0; i < kMaxVoices; ++i) m_rotation[i] = i;
  m_rotationLength = m_count;
  m_followerMask = 0;
  m_unisonLayout = 0;
  std::fill(std::begin(m_keyBits), std::end(m_keyBits), 0u);
}

void CAssignVt6::ResetVoiceCount(int32_t n) {
  // Releases run under the old count before it changes; mode and legato are then read again,
  // because SetVoiceCount overwrote them.
  AllVoicesOff();
  SetVoiceCount(n);
  ReadAssignMode();
  ReadLegato();
}

// --- modes ---

void CAssignVt6::Poly1(int32_t key, int32_t velocity, bool portamento) {
  int32_t sameKey = -1;
  int32_t free = -1;
  // Scans from the back, so sameKey ends as the front-most voice holding the key, even a silent
  // one, and free is the silent voice nearest the back.
  for (int32_t i = m_rotationLength - 1; i >= 0; --i) {
    const int32_t v = m_rotation[i];
    if (m_voices[v].note == key) sameKey = v;
    if (free < 0 && !Sounding(v)) free = v;
  }
  const int32_t e = sameKey >= 0 ? sameKey : free >= 0 ? free : StealVoice(portamento);

  // Voices are muted while none sounds, and then all become followers. Each follower except e is
  // moved to the new key without opening its gate.
  if (m_legato != 0 && portamento) {
    const bool silent = !AnySounding(m_voiceMask);
    for (int32_t v = 0; v < m_count; ++v)
      SetParam(kCategoryVoice, PrmId::kMuteVoice1 + v, silent ? 1 : 0);
    if (silent) m_followerMask = m_voiceMask;
    for (int32_t v = 0; v < m_count; ++v)
      if (v != e && (m_followerMask & (1u << v))) SetVoiceNote(v, key);
  }
  if (Sounding(e)) {  // retrigger a stolen voice or a key played again on its own voice
    // Closing first leaves the cached gate at 0, so StartVoice writes the gate again and the note
    // restarts.
    SetParam(kCategoryVoice, PrmId::kGateVoice1 + e, 0);
    m_voices[e].gate = 0;
  }
  StartVoice(e, key, velocity);
  m_followerMask &= ~(1u << e);
  MoveToFront(e);
}

void CAssignVt6::Poly2(int32_t key, int32_t velocity, bool portamento) {
  int32_t e = -1;
  // Takes the lowest-numbered silent voice.
  for (int32_t v = 0; v < m_count && e < 0; ++v)
    if (!Sounding(v)) e = v;
  if (e < 0) e = StealVoice(portamento);
  if (Sounding(e)) {
    SetParam(kCategoryVoice, PrmId::kGateVoice1 + e, 0);
    m_voices[e].gate = 0;
  }
  StartVoice(e, key, velocity);
  const int32_t now = static_cast<int32_t>(Now());
  m_startTime[e] = now;

  // Notes begun together are spread so that lower voices carry lower notes.
  int32_t recent[kMaxVoices];
  Voice pairs[kMaxVoices];
  int32_t count = 0;
  for (int32_t v = 0; v < m_count; ++v) {
    if (!Sounding(v)) continue;
    // The unsigned subtraction keeps the test correct when Now() wraps.
    if (static_cast<uint32_t>(now) - static_cast<uint32_t>(m_startTime[v]) > 100u) continue;
    recent[count] = v;
    pairs[count++] = m_voices[v];
  }
  // Notes and gates that started together are sorted upward and handed back in voice order: voices
  // 0 and 1 holding 64 and 60 end up with 60 and 64.
  for (int32_t pass = 0; pass + 1 < count; ++pass)
    for (int32_t i = 0; i + 1 < count - pass; ++i)
      if (pairs[i].note > pairs[i + 1].note) std::swap(pairs[i], pairs[i + 1]);
  for (int32_t i = 0; i < count; ++i) StartVoice(recent[i], pairs[i].note, pairs[i].gate);
  // After sorting, the new key may sit on a voice other than e.
  for (int32_t v = 0; v < m_count; ++v)
    if (m_voices[v].note == key) MoveToFront(v);
}

void CAssignVt6::Mono(int32_t key, int32_t velocity) {
  const uint32_t others = m_voiceMask & ~1u;
  if (velocity != 0) {
    if (!Sounding(0)) SetParam(kCategoryVoice, PrmId::kGateVoice1, 0);
    StartVoice(0, key, velocity);
    MoveToFront(0);
    ReleaseVoices(others);
    return;
  }
  // Releasing a key that voice 0 is not playing changes nothing.
  if (m_voices[0].note != key) return;
  // Falls back to the lowest key still held and changes the pitch without restarting the gate. The
  // released key's bit was already cleared by the caller.
  for (int32_t k = 0; k < 128; ++k) {
    if (m_keyBits[k / 32] & (1u << (k % 32))) {
      SetVoiceNote(0, k);
      ReleaseVoices(others);
      return;
    }
  }
  ReleaseVoices(m_voiceMask);
  ReleaseVoice(0);  // voice 0 plays even without a voice count; its gate must close too
}

void CAssignVt6::Unison(int32_t key, int32_t velocity, bool portamento) {
  const UnisonPlan plan = PlanFor(m_count);
  if (!AnySounding(m_voiceMask)) {
    StartVoices(m_voiceMask, key, velocity);
    m_unisonLayout = m_count;
    MoveToFront(0);
    return;
  }
  // A layout that is not one of the smaller group sizes plays as one group of all voices.
  int32_t level = 0;
  for (int32_t i = 1; i < plan.sizeCount; ++i)
    if (m_unisonLayout == plan.sizes[i]) level = i;
  const int32_t size = plan.sizes[level];

  for (int32_t leader = 0; leader < m_count; leader += size) {
    if (Sounding(leader)) continue;
    const uint32_t group = MaskOf(std::min(leader + size, m_count)) & ~MaskOf(leader);
    ReleaseVoices(group);
    StartVoices(group, key, velocity);
    if (level > 0) m_unisonLayout = size;
    MoveToFront(leader);
    return;
  }
  if (size == 1) {
    const int32_t v = StealVoice(portamento);
    ReleaseVoice(v);
    StartVoice(v, key, velocity);
    m_unisonLayout = 1;
    MoveToFront(v);
    return;
  }
  // Every group sounds: halve the groups and give the new key the freed voices.
  ReleaseVoices(plan.release[level]);
  StartVoices(plan.start[level], key, velocity);
  m_unisonLayout = plan.sizes[level + 1];
  // For eight voices at size 4, voice 6 moves to the front.
  MoveToFront(LowestBit(plan.start[level]));
}

// --- bound to the parameter layer ---

void CAssignB::SetParam(int32_t, int32_t id, int32_t value) { m_layer.ApplyById(id, false, value); }

// Returns whether the layer had the parameter. Callers keep their own value when it did not.
bool CAssignB::GetParam(int32_t category, int32_t id, int32_t& value) {
  return m_layer.GetById(category, id, value);
}
