/*
 * Keeps one replica's keyboard state. Each note-on and note-off is range-checked, clamped and
 * routed to one of two places: the arpeggiator, through the held and latched key lists, or the
 * voice assigner, through the direct and latched key maps. The hold flags decide whether a
 * released key is latched rather than ended, and clearing a hold ends what it latched. Note-ons
 * also record each key's velocity and move the key to the front of the press order, which
 * ReleaseDirectLatched and the resync in ClockTick read back.
 */
#include "engine/perform/kbd_ctrl.h"

#include <algorithm>

#include "engine/perform/arpeggio.h"
#include "engine/perform/assign.h"

namespace {
// The velocity of every release the controller makes itself rather than passing on from a
// note-off.
constexpr int32_t kHeldReleaseVelocity = 64;
}

// --- key sets ---

void CKbdCtrl::KeyList::Add(int32_t key) {
  // A listed key is not added twice, and once 128 keys are listed further adds are dropped.
  if (Contains(key) || m_count >= 128) return;
  m_keys[m_count++] = key;
}

void CKbdCtrl::KeyList::Remove(int32_t key) {
  int32_t i = 0;
  while (i < m_count && m_keys[i] != key) ++i;
  if (i == m_count) return;
  for (; i + 1 < m_count; ++i) m_keys[i] = m_keys[i + 1];
  --m_count;
}

bool CKbdCtrl::KeyList::Contains(int32_t key) const {
  return std::find(m_keys, m_keys + m_count, key) != m_keys + m_count;
}

CKbdCtrl::KeyMap::KeyMap() { std::fill(std::begin(m_keys), std::end(m_keys), uint8_t{255}); }

bool CKbdCtrl::KeyMap::SetIfEmpty(int32_t key) {
  if (IsSet(key)) return false;
  m_keys[key] = static_cast<uint8_t>(key);
  return true;
}

bool CKbdCtrl::KeyMap::Take(int32_t key) {
  if (!IsSet(key)) return false;
  m_keys[key] = 255;
  return true;
}

bool CKbdCtrl::KeyMap::Any() const {
  return std::any_of(std::begin(m_keys), std::end(m_keys), [](uint8_t k) { return k != 255; });
}

// --- controller ---

CKbdCtrl::CKbdCtrl(CKbdArp& arp, CAssign& assign) : m_arp(arp), m_assign(assign) {
  std::fill(std::begin(m_keyOrder), std::end(m_keyOrder), -1);
}

void CKbdCtrl::NoteOn(uint8_t key, uint8_t velocity) {
  if (m_keyModePending) {
    // Requested modes 1 and 2 both apply as 1, any other value as 0. The pending mode is applied
    // before the range check, so even a rejected key applies it.
    m_keyMode = (m_requestedKeyMode == 1 || m_requestedKeyMode == 2) ? 1 : 0;
    m_keyModePending = false;
  }
  if (key > 127) return;
  // Velocities beyond MIDI's range play as the loudest.
  velocity = std::min<uint8_t>(velocity, 127);
  if (m_arpRouting)
    ArpKeyOn(key, velocity);
  else
    DirectKeyOn(key, velocity);
  // Stored after routing, even when the path ignored an already held key; ClockTick re-enters
  // arpeggiator keys with this velocity.
  m_velocity[key] = velocity;
  // Finds the key's old place or the first empty entry, moves everything before it back one and
  // puts the key in front: [67, 64, 60] with 60 pressed gives i = 2 and [60, 67, 64].
  int32_t i = 0;
  while (i < 127 && m_keyOrder[i] != key && m_keyOrder[i] != -1) ++i;
  for (; i > 0; --i) m_keyOrder[i] = m_keyOrder[i - 1];
  m_keyOrder[0] = key;
}

void CKbdCtrl::NoteOff(uint8_t key, uint8_t velocity) {
  if (key > 127) return;
  velocity = std::min<uint8_t>(velocity, 127);
  if (m_arpRouting)
    ArpKeyOff(key, velocity);
  else
    DirectKeyOff(key, velocity);
}

void CKbdCtrl::AllNotesOff() {
  // The voices go first: released one by one while they sound, the keys would move a MONO voice
  // to a key still down before it ends.
  m_assign.ControlChange(123, 0);
  // Every key still down is lifted as its note-off would lift it, so that neither the arpeggiator
  // nor a later hand-over between the paths plays it again; the hold keeps what it holds.
  for (int32_t k = 0; k < 128; ++k) {
    if (m_heldKeys.Contains(k)) ArpKeyOff(k, kHeldReleaseVelocity);
    if (m_directNotes.IsSet(k)) DirectKeyOff(k, kHeldReleaseVelocity);
  }
}

void CKbdCtrl::SetArpHold(bool flag) {
  if (flag == m_arpHold) return;
  m_arpHold = flag;
  if (!flag) ReleaseArpLatched();
}

void CKbdCtrl::SetDirectHold(bool flag) {
  if (flag == m_directHold) return;
  m_directHold = flag;
  if (!flag) ReleaseDirectLatched(m_keyMode);
}

int32_t CKbdCtrl::SetKeyMode(int32_t mode) {
  const int32_t previous = m_requestedKeyMode;
  // The check compares the stored byte, so values equal modulo 256 count as unchanged. The
  // previously requested mode is returned, which may not have been applied yet.
  if (static_cast<uint8_t>(mode) != m_requestedKeyMode) {
    m_requestedKeyMode = static_cast<uint8_t>(mode);
    m_keyModePending = true;
  }
  return previous;
}

void CKbdCtrl::ArpKeyOn(int32_t key, int32_t velocity) {
  if (m_arpHold && m_heldKeys.IsEmpty())
    ReleaseArpLatched();  // a new chord replaces the latched one
  if (m_heldKeys.Contains(key)) return;
  m_heldKeys.Add(key);
  // A latched key is still listed in the arpeggiator, so pressing it again only moves it from
  // latched to held; its velocity there is not updated.
  if (!m_arpLatchedKeys.Contains(key)) m_arp.AddKey(key, velocity);
  m_arpLatchedKeys.Remove(key);
}

void CKbdCtrl::ArpKeyOff(int32_t key, int32_t velocity) {
  if (!m_heldKeys.Contains(key)) return;
  m_heldKeys.Remove(key);
  if (m_arpHold)
    m_arpLatchedKeys.Add(key);
  else
    m_arp.ReleaseKey(key, velocity);
}

void CKbdCtrl::DirectKeyOn(int32_t key, int32_t velocity) {
  // A new chord after all keys were lifted ends the held one first.
  if (m_directHold && !m_directNotes.Any()) ReleaseDirectLatched(0);
  m_directNotes.SetIfEmpty(key);
  // With the hold on, pressing a latched key clears its latch so that the note-on below reaches
  // the assigner again.
  if (m_directHold) m_directLatched.Take(key);
  if (!m_directLatched.IsSet(key)) m_assign.NoteOn(key, velocity);
}

void CKbdCtrl::DirectKeyOff(int32_t key, int32_t velocity) {
  m_directNotes.Take(key);
  // A latched key keeps sounding because the note-off below is skipped. Take's result is
  // unchecked, so under the hold even a key never pressed gets latched.
  if (m_directHold) m_directLatched.SetIfEmpty(key);
  if (!m_directLatched.IsSet(key)) m_assign.NoteOff(key, velocity);
}

void CKbdCtrl::ReleaseDirectLatched(int32_t mode) {
  // Mode 1 ends latched keys from the highest key number down, ignoring the press order.
  if (mode == 1) {
    for (int32_t k = 127; k >= 0; --k) {
      if (!m_directLatched.IsSet(k)) continue;
      m_assign.NoteOff(k, kHeldReleaseVelocity);
      m_directLatched.Clear(k);
    }
    return;
  }
  // Walks the press order from the oldest entry (index 127) to the newest, so the first-pressed
  // latched key ends first; -1 entries are skipped.
  for (int32_t i = 127; i >= 0; --i) {
    const int32_t k = m_keyOrder[i];
    if (k < 0 || !m_directLatched.IsSet(k)) continue;
    m_assign.NoteOff(k, kHeldReleaseVelocity);
    m_directLatched.Clear(k);
  }
  // A key released but never pressed has no place in the press order; left
  // latched it would never sound again.
  for (int32_t k = 0; k < 128; ++k) {
    if (!m_directLatched.IsSet(k)) continue;
    m_assign.NoteOff(k, kHeldReleaseVelocity);
    m_directLatched.Clear(k);
  }
}

void CKbdCtrl::ReleaseArpLatched() {
  for (int32_t k = 0; k < 128; ++k) {
    if (!m_arpLatchedKeys.Contains(k)) continue;
    m_arp.ReleaseKey(k, kHeldReleaseVelocity);
    m_arpLatchedKeys.Remove(k);
  }
}

void CKbdCtrl::RemoveArpKeys() {
  for (int32_t k = 0; k < 128; ++k) {
    if (m_arpLatchedKeys.Contains(k)) {
      m_arp.ReleaseKey(k, kHeldReleaseVelocity);
      m_arpLatchedKeys.Remove(k);
    } else if (m_heldKeys.Contains(k)) {
      m_arp.ReleaseKey(k, kHeldReleaseVelocity);
      m_heldKeys.Remove(k);
    }
  }
  m_arp.ClearKeys();
}

void CKbdCtrl::ClockTick() {
  // Acts only while a resync is pending, and only when the CountTick count is a multiple of the
  // period (24 after SetResyncDivision of 3 or more, else 12). A count still at 0 passes at once.
  if (!m_resyncRequest) return;
  const uint32_t period = m_resyncQuarterNote ? 24 : 12;
  if (m_tickCount % period != 0) return;
  m_resyncRequest = false;
  // The lists are copied before RemoveArpKeys empties them. The position is saved so that
  // re-adding the keys does not restart the pattern.
  const KeyList held = m_heldKeys;
  const KeyList latched = m_arpLatchedKeys;
  const uint8_t position = m_arp.GetPosition();
  RemoveArpKeys();
  // Held keys return first, in held order, with their last press velocity. Latched keys not also
  // held follow, which rebuilds both lists.
  for (int32_t i = 0; i < held.Count(); ++i) {
    m_arp.AddKey(held[i], m_velocity[held[i]]);
    m_heldKeys.Add(held[i]);
  }
  for (int32_t i = 0; i < latched.Count(); ++i) {
    if (held.Contains(latched[i])) continue;
    m_arp.AddKey(latched[i], m_velocity[latched[i]]);
    m_arpLatchedKeys.Add(latched[i]);
  }
  m_arp.SetPosition(position);
}
