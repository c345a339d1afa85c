#pragma once
// The keyboard controller of one engine replica: routes keys to direct play
// or to the arpeggiator, holds released keys while the hold pedal is down,
// remembers each key's velocity and the order of presses, and re-enters the
// arpeggiator's keys on the beat when a resync is asked for.
#include <cstdint>

#include "engine/params/part_chain.h"

class CAssign;
class CKbdArp;

class CKbdCtrl final : public IPartKeyboard {
 public:
  // Keys in the order they were added, each at most once.
  class KeyList {
   public:
    void Add(int32_t key);
    void Remove(int32_t key);
    bool Contains(int32_t key) const;
    bool IsEmpty() const { return m_count == 0; }
    int32_t Count() const { return m_count; }
    int32_t operator[](int32_t i) const { return m_keys[i]; }

   private:
    int32_t m_count = 0;
    int32_t m_keys[128] = {};
  };

  // One byte per key: 255 empty, else the key itself.
  class KeyMap {
   public:
    KeyMap();
    bool SetIfEmpty(int32_t key);
    bool Take(int32_t key);
    void Clear(int32_t key) { m_keys[key] = 255; }
    bool IsSet(int32_t key) const { return m_keys[key] != 255; }
    bool Any() const;

   private:
    uint8_t m_keys[128];
  };

  CKbdCtrl(CKbdArp& arp, CAssign& assign);

  void NoteOn(uint8_t key, uint8_t velocity) override;
  void NoteOff(uint8_t key, uint8_t velocity) override;
  // Ends every voice, then lifts every key still down as its note-off would.
  void AllNotesOff() override;
  void CountTick() override { ++m_tickCount; }
  void ClockTick() override;

  void SetArpRouting(bool flag) { m_arpRouting = flag; }
  void SetArpHold(bool flag);
  void SetDirectHold(bool flag);
  int32_t SetKeyMode(int32_t mode);
  void SetResyncDivision(int32_t division) { m_resyncQuarterNote = division >= 3; }
  void RequestResync() { m_resyncRequest = true; }

  void ArpKeyOn(int32_t key, int32_t velocity);
  void ArpKeyOff(int32_t key, int32_t velocity);
  void DirectKeyOn(int32_t key, int32_t velocity);
  void DirectKeyOff(int32_t key, int32_t velocity);

  // What the arpeggio settings read when they hand keys between the paths.
  int32_t KeyMode() const { return m_keyMode; }
  const KeyList& HeldKeys() const { return m_heldKeys; }
  const KeyList& ArpLatchedKeys() const { return m_arpLatchedKeys; }
  const KeyMap& DirectNotes() const { return m_directNotes; }
  const KeyMap& DirectLatched() const { return m_directLatched; }
  uint8_t Velocity(int32_t key) const { return m_velocity[key]; }
  // Keys, most recently pressed first; -1 for an empty entry.
  int32_t KeyOrder(int32_t i) const { return m_keyOrder[i]; }
  bool ResyncRequested() const { return m_resyncRequest; }

 private:
  void ReleaseDirectLatched(int32_t mode);
  void ReleaseArpLatched();
  void RemoveArpKeys();

  uint32_t m_tickCount = 0;
  bool m_arpRouting = false;
  bool m_resyncQuarterNote = false;
  bool m_resyncRequest = false;
  uint8_t m_keyMode = 0;
  uint8_t m_requestedKeyMode = 0;
  bool m_keyModePending = false;
  bool m_arpHold = false;
  bool m_directHold = false;
  KeyList m_heldKeys;
  KeyList m_arpLatchedKeys;
  KeyMap m_directNotes;
  KeyMap m_directLatched;
  CKbdArp& m_arp;
  CAssign& m_assign;
  uint8_t m_velocity[128] = {};
  int32_t m_keyOrder[128];
};
