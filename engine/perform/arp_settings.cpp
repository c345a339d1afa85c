/*
 * Turns one part's arpeggio settings into arpeggiator state. The DRIFTEX preset tables give, for
 * each type and depth, seven control offsets, a rhythm base, a pattern kind and an octave delta.
 * Once its mode, range, type and depth are all set, CArpPatternSelector::Update reads them,
 * selects pattern, rate and octave range on CKbdArp, and writes the controls into the parameter
 * layer. CArpSettings stores the user's values and pushes a change into the selector only when the
 * selector holds something else. When the switch flips, it hands held and latched keys between the
 * direct keyboard path and the arpeggiator.
 */
#include "engine/perform/arp_settings.h"

#include <algorithm>

#include "engine/perform/arpeggio.h"
#include "engine/perform/assign.h"
#include "engine/perform/kbd_ctrl.h"

namespace {

using Row = int32_t[15];  // depth -7 .. 7

// Each row is indexed by depth plus 7, so index 0 is depth -7 and index 14 is depth +7; kZero
// serves every field a type leaves at 0.
constexpr Row kZero = {};
constexpr Row kSymmetric = {100, 80, 65, 50, 30, 20, 10, 0, 10, 20, 30, 50, 65, 80, 100};
constexpr Row kNegativeHalf = {100, 80, 65, 50, 30, 20, 10, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr Row kPositiveHalf = {0, 0, 0, 0, 0, 0, 0, 0, 10, 20, 30, 50, 65, 80, 100};
// Rhythm bases add to the rate row in CKbdArp::SetRhythm: base 2 at range 3 gives rhythm 2 + 1 =
// 3, which is 8 ticks a step.
constexpr Row kType0Rhythm = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2};
constexpr Row kType1Control1 = {-100, -100, -50, -40, -30, -20, -10, 0, 10, 20, 30, 40, 50, 0, 0};
constexpr Row kType1Control2 = {100, 100, 30, 20, 15, 10, 5, 0, 10, 20, 30, 40, 50, 100, 100};
constexpr Row kType1Control3 = {100, 100, 50,  40,  30,  20,   10,  0,
                                -10, -20, -30, -40, -50, -100, -100};
constexpr Row kType1Rhythm = {0, 0, -2, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 0, 0};
constexpr Row kType1Octave = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 2, 0, 0};
constexpr Row kType2Rhythm = {0, 0, -2, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2};
constexpr Row kType3Control5 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0};
constexpr Row kType3Control7 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0};
constexpr Row kType4Rhythm = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0};
constexpr Row kType4Octave = {0, 0, -1, -1, -1, -1, -1, 0, 1, 1, 1, 1, 2, 0, 0};
constexpr Row kDepth5Rhythm = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0};
constexpr Row kType8Control1 = {0, 0, -25, -20, -15, -10, -5, 0, 5, 10, 15, 20, 25, 0, 0};
constexpr Row kType8Control3 = {0, 0, 15, 12, 9, 6, 3, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr Row kType8Control4 = {0, 0, 50, 40, 30, 20, 10, 0, 10, 20, 30, 40, 50, 0, 0};
constexpr Row kType8Control6 = {0, 0, 25, 20, 15, 10, 5, 0, 5, 10, 15, 20, 25, 0, 0};
// Pattern kind 1 makes SelectPattern pick a shift order by mode, 2 the transposed rows and 3 the
// random order; 0 keeps the mode's own order.
constexpr Row kType8Kind = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr Row kType8Octave = {0, 0, -1, -1, -1, -1, -1, 0, 1, 1, 1, 1, 1, 0, 0};
constexpr Row kType9Rhythm = {0, 0, -2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0};
constexpr Row kType9Kind = {0, 0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0, 0};

// [type][field]: controls 1..7, rhythm base, pattern kind, octave delta.
// clang-format off
constexpr const Row* kPresets[10][kPresetFieldCount] = {
    {&kSymmetric, &kSymmetric, &kZero, &kZero, &kZero, &kNegativeHalf, &kPositiveHalf, &kType0Rhythm, &kZero, &kZero},
    {&kType1Control1, &kType1Control2, &kType1Control3, &kZero, &kZero, &kZero, &kZero, &kType1Rhythm, &kZero,
     &kType1Octave},
    {&kZero, &kZero, &kZero, &kZero, &kZero, &kZero, &kZero, &kType2Rhythm, &kZero, &kZero},
    {&kZero, &kZero, &kZero, &kZero, &kType3Control5, &kZero, &kType3Control7, &kType1Rhythm, &kZero, &kZero},
    {&kZero, &kZero, &kZero, &kZero, &kZero, &kZero, &kZero, &kType4Rhythm, &kZero, &kType4Octave},
    {&kZero, &kZero, &kZero, &kZero, &kZero, &kZero, &kZero, &kDepth5Rhythm, &kZero, &kZero},
    {&kZero, &kZero, &kZero, &kZero, &kZero, &kZero, &kZero, &kZero, &kZero, &kZero},
    {&kZero, &kZero, &kZero, &kZero, &kZero, &kZero, &kZero, &kDepth5Rhythm, &kZero, &kZero},
    {&kType8Control1, &kZero, &kType8Control3, &kType8Control4, &kZero, &kType8Control6, &kZero, &kDepth5Rhythm,
     &kType8Kind, &kType8Octave},
    {&kType1Control1, &kType1Control2, &kType1Control3, &kZero, &kZero, &kZero, &kZero, &kType9Rhythm, &kType9Kind,
     &kType1Octave},
};
// clang-format on

}  // namespace

// Any out-of-range argument yields 0, the same value a kZero field gives.
int32_t ArpPreset(int32_t type, int32_t field, int32_t depthIndex) {
  if (type < 0 || type >= 10 || field < 0 || field >= kPresetFieldCount || depthIndex < 0 ||
      depthIndex >= 15)
    return 0;
  return (*kPresets[type][field])[depthIndex];
}

// Only the low 16 bits count: 0x1FFFF reads as -1 and, with bounds 127 and 0 in either order,
// clamps to 0.
int32_t ClampToBounds(int32_t value, int32_t a, int32_t b) {
  const int32_t v = static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
  const int32_t lo = std::min(a, b);
  const int32_t hi = std::max(a, b);
  return std::clamp(v, lo, hi);
}

// --- selector ---

void CArpPatternSelector::Update(bool resync) {
  // The selector's fields start at sentinels (-1, and -8 for the depth index, below its 0..14
  // range), so Update does nothing until mode, range, type and depth have all been set.
  if (m_mode == -1 || m_range == -1 || m_type == -1 || m_depthIndex == -8) return;
  const auto preset = [&](int32_t field) { return ArpPreset(m_type, field, m_depthIndex); };
  // SelectPattern must come first: it sets the gate that SetRhythm reuses and the octave range
  // that OffsetOctaveRange adds its delta to.
  m_arp.SelectPattern(m_mode, m_type, m_depthIndex, preset(kPresetPatternKind));
  m_arp.SetRhythm(m_range, preset(kPresetRhythmBase));
  m_arp.OffsetOctaveRange(preset(kPresetOctaveDelta));
  // Controls 1..7 go to consecutive parameter ids from kDriftexControl1, so those ids must stay
  // adjacent.
  for (int32_t i = 0; i < 7; ++i)
    m_layer.ApplyById(PrmId::kDriftexControl1 + i, false, preset(kPresetControl1 + i));
  m_kbd.SetResyncDivision(m_range);
  if (resync) m_kbd.RequestResync();
}

// --- settings ---

void CArpSettings::Reset() {
  // The values go to zero and the switch is forced off, which runs the hand-back to the direct
  // path; type 0 and depth index 7 (depth 0) then reach the selector only where it holds something
  // else.
  m_switch = false;
  m_mode = m_range = m_depth = m_type = 0;
  m_keyHold = false;
  m_kbd.SetDirectHold(false);
  m_kbd.SetArpHold(m_keyHold);
  SetSwitch(false, true);
  if (m_selector.m_type != m_type) {
    m_selector.m_type = m_type;
    m_selector.Update(false);
  }
  if (m_selector.m_depthIndex != m_depth + 7) {
    m_selector.m_depthIndex = m_depth + 7;
    m_selector.Update(false);
  }
}

void CArpSettings::SetSwitch(bool on, bool forced) {
  // forced redoes routing and hand-over even when the switch does not change, which SetMode and
  // SetRange rely on.
  if (on == m_switch && !forced) return;
  m_switch = on;
  if (on) {
    // While turning on, mode and range reach the selector before the keyboard is routed to the
    // arpeggiator.
    if (m_mode >= 0 && m_mode <= 5) ApplyModeRange();
    if (m_range >= 0 && m_range <= 5) ApplyModeRange();
  }
  m_kbd.SetArpRouting(m_switch);
  m_arp.SetSwitch(m_switch);
  if (on)
    HandToArpeggiator();
  else
    HandToDirect();
}

void CArpSettings::HandToArpeggiator() {
  if (m_keyHold) m_kbd.SetArpHold(true);
  // Marks the keys pressed on the arpeggiator only because the direct hold kept them, for the
  // release at the end.
  bool latched[128] = {};
  for (int32_t k = 0; k < 128; ++k) {
    if (!m_kbd.DirectLatched().IsSet(k)) continue;
    latched[k] = true;
    m_kbd.ArpKeyOn(k, m_kbd.Velocity(k));
  }
  if (m_keyHold) m_kbd.SetDirectHold(false);
  for (int32_t k = 0; k < 128; ++k) {
    if (!m_kbd.DirectNotes().IsSet(k)) continue;
    m_kbd.DirectKeyOff(k, 0);
    m_kbd.ArpKeyOn(k, m_kbd.Velocity(k));
  }
  // The latched keys are lifted only now, so that the keys still down do not
  // count as a new chord that would drop them.
  for (int32_t k = 0; k < 128; ++k)
    if (latched[k]) m_kbd.ArpKeyOff(k, 0);
}

void CArpSettings::HandToDirect() {
  // The order of the hand-back: from the highest key down at velocity 100, or
  // from the oldest press to the newest with each key's own velocity.
  int32_t keys[128];
  int32_t velocities[128];
  int32_t count = 0;
  // In key mode 1 all 128 keys are listed and count ends at 128; only those found latched or held
  // below are moved. In the other mode, KeyOrder entries below 0 are skipped.
  if (m_kbd.KeyMode() == 1) {
    for (int32_t k = 127; k >= 0; --k) {
      keys[count] = k;
      velocities[count++] = 100;
    }
  } else {
    for (int32_t i = 127; i >= 0; --i) {
      const int32_t k = m_kbd.KeyOrder(i);
      if (k < 0) continue;
      keys[count] = k;
      velocities[count++] = m_kbd.Velocity(k);
    }
  }
  if (m_keyHold) m_kbd.SetDirectHold(true);
  bool latched[128] = {};
  for (int32_t i = 0; i < count; ++i) {
    // velocities[i] stays paired with keys[i], so each key arrives with the velocity picked above.
    if (!m_kbd.ArpLatchedKeys().Contains(keys[i])) continue;
    latched[keys[i]] = true;
    m_kbd.DirectKeyOn(keys[i], velocities[i]);
  }
  if (m_keyHold) m_kbd.SetArpHold(false);
  for (int32_t i = 0; i < count; ++i) {
    if (!m_kbd.HeldKeys().Contains(keys[i])) continue;
    m_kbd.ArpKeyOff(keys[i], 0);
    m_kbd.DirectKeyOn(keys[i], velocities[i]);
  }
  // The latched keys are lifted only now: lifted before the held keys come
  // over, the held keys would count as a new chord and end the latched notes.
  for (int32_t i = 0; i < count; ++i)
    if (latched[keys[i]]) m_kbd.DirectKeyOff(keys[i], 0);
}

void CArpSettings::SetMode(int32_t mode) {
  // Values outside 0..5 are ignored. A change forces SetSwitch with the current switch state,
  // redoing routing and the key hand-over; ApplyModeRange then runs even when the value was
  // unchanged.
  if (mode < 0 || mode > 5) return;
  if (mode != m_mode) {
    m_mode = mode;
    SetSwitch(m_switch, true);
  }
  if (m_switch) ApplyModeRange();
}

void CArpSettings::SetRange(int32_t range) {
  // Same rule as SetMode: 0..5 only; a change re-runs the switch path.
  if (range < 0 || range > 5) return;
  if (range != m_range) {
    m_range = range;
    SetSwitch(m_switch, true);
  }
  if (m_switch) ApplyModeRange();
}

void CArpSettings::SetHold(bool flag, bool forced) {
  // forced resends the hold to both the direct and the arpeggiator paths even when it is
  // unchanged.
  if (flag == m_keyHold && !forced) return;
  m_keyHold = flag;
  m_kbd.SetDirectHold(flag);
  m_kbd.SetArpHold(flag);
}

void CArpSettings::SetType(int32_t type, bool forced) {
  if (type < 0 || type > 9 || (type == m_type && !forced)) return;
  m_type = type;
  if (m_selector.m_type != type) {
    m_selector.m_type = type;
    m_selector.Update(false);
  }
}

void CArpSettings::SetDepth(int32_t depth, bool forced) {
  // Depth -7..7 becomes selector index 0..14; depth -3 gives index 4.
  if (depth < -7 || depth > 7 || (depth == m_depth && !forced)) return;
  m_depth = depth;
  if (m_selector.m_depthIndex != depth + 7) {
    m_selector.m_depthIndex = depth + 7;
    m_selector.Update(false);
  }
}

void CArpSettings::SetKeyMode(int32_t mode) { m_kbd.SetKeyMode(mode); }

void CArpSettings::ApplyModeRange() {
  if (m_arp.PlayOrder()) {
    // Play order has only modes and ranges 0..3: mode 5 is lowered to 3 and stored back, so Mode()
    // reports the capped value.
    m_mode = std::min(m_mode, 3);
    m_range = std::min(m_range, 3);
    if (m_selector.m_mode != m_mode) {
      m_selector.m_mode = m_mode;
      m_selector.Update(false);
    }
    m_arp.SetPlayOrderKind(m_mode);
    // Update runs again after each play-order setter, re-selecting the pattern with the play-order
    // kind and range as they now stand.
    m_selector.Update(false);
    m_arp.SetPlayOrderRange(m_range);
    m_selector.Update(false);
    // The selector's range is pinned to 2, which is rate row 4 in SetRhythm, and the resync
    // division to 2, whatever range was asked for.
    if (m_selector.m_range != 2) {
      m_selector.m_range = 2;
      m_selector.Update(true);
    }
    m_kbd.SetResyncDivision(2);
    return;
  }
  if (m_selector.m_mode != m_mode) {
    m_selector.m_mode = m_mode;
    m_selector.Update(false);
  }
  // Only a range change passes resync to Update, which then calls RequestResync on the keyboard.
  if (m_selector.m_range != m_range) {
    m_selector.m_range = m_range;
    m_selector.Update(true);
  }
  m_kbd.SetResyncDivision(m_range);
}
