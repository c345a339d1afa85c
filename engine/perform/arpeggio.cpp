/*
 * An arpeggiator driven by clock ticks. Held keys sit in a slot list, kept either in pitch order
 * or in press order. A pattern of rows by steps decides which rows sound at each step. Tick
 * advances an idle, running and releasing state machine and processes every received tick: it ends
 * notes whose gate has run out, and at each step boundary it loads any queued pattern and calls
 * PlayStep. PlayStep asks the current note-order rule for a key per row, applies the octave and
 * hands the note to NoteOn. CKbdArp binds this to the voice assigner, builds pattern records from
 * the constant tables and scales step velocities.
 */
#include "engine/perform/arpeggio.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/perform/arp_patterns.h"
#include "engine/perform/assign.h"

namespace {

// Step lengths in ticks (even step, odd step) at 24 ticks per quarter note.
constexpr uint16_t kRhythm[10][2] = {{24, 24}, {16, 16}, {12, 12}, {8, 8}, {6, 6},
                                     {4, 4},   {3, 3},   {2, 2},   {1, 1}, {1, 1}};
// Gate length in percent of the step length.
constexpr uint16_t kGatePercent[10] = {30, 40, 50, 60, 70, 80, 90, 98, 120, 0};

// In m_keyRow, kNoRow (-128) marks a key that no row is sounding; other entries hold the row
// index.
constexpr int8_t kNoRow = static_cast<int8_t>(0x80);

// A cell's low seven bits are its step velocity; bit 7 marks a cell that continues the note of the
// step before, and a cell with only bit 7 set starts no note.
bool HasVelocity(uint8_t cell) { return (cell & 0x7F) != 0; }

// Keeps the pitch class of a note transposed out of 0..127.
int32_t Fold(int32_t note) {
  // 130 gives 116 + 2 = 118, the same pitch class, so notes above range land in 116..127; -1 gives
  // 11, so notes below land in 0..11.
  if (note > 127) return 116 + (note - 128) % 12;
  if (note < 0) return 11 - (-note - 1) % 12;
  return note;
}

}  // namespace

// --- keys ---

void CArpeggio::Init() {
  // The switch goes off first, which clears keys and ends notes; the defaults after it are 4-tick
  // steps with a 50 percent gate, octave 0 and the up order.
  SetSwitch(false);
  ClearKeys();
  m_pendingPattern = nullptr;
  m_patternPending = false;
  m_ticksReceived = m_ticksProcessed = 0;
  m_counting = true;
  m_state = State::Idle;
  SetPattern(nullptr);
  SetTiming(5, 2);
  m_octave = 0;
  m_octaveRange = 0;
  SetNoteOrder(kUp);
  ClearPattern();
}

void CArpeggio::SetSwitch(bool on) {
  if (on == m_switch) return;
  if (!on) ClearKeys();  // stops the arpeggiator and ends its notes
  m_switch = on;
}

void CArpeggio::KeyPress(int32_t key, int32_t velocity) {
  if (key < 0 || key > 127) return;
  // A velocity of 0 counts as a release.
  velocity = std::clamp<int32_t>(velocity, 0, 127);
  if (velocity == 0) {
    KeyRelease(key);
    return;
  }
  // The press count saturates at 32767; further presses of that key are ignored.
  if (m_pressCount[key] == 32767) return;
  // m_pressedKeys counts distinct keys pressed at least once, while m_keyCount counts the keys
  // listed in m_slots.
  if (m_pressCount[key]++ == 0) ++m_pressedKeys;
  m_keyVelocity[key] = static_cast<int8_t>(velocity);
  if (m_listed[key]) return;
  // In play order, a key takes the first free slot, so slots keep press order with holes where
  // keys were released; otherwise insertion keeps the slots rising from slot 0.
  if (m_playOrder) {
    int32_t slot = 0;
    while (slot < 128 && m_slots[slot] >= 0) ++slot;
    if (slot == 128) return;
    m_slots[slot] = static_cast<int8_t>(key);
  } else {
    int32_t i = m_keyCount;
    for (; i > 0 && m_slots[i - 1] > key; --i) m_slots[i] = m_slots[i - 1];
    m_slots[i] = static_cast<int8_t>(key);
  }
  m_listed[key] = true;
  ++m_keyCount;
  m_lastKey = static_cast<int8_t>(key);
}

void CArpeggio::ReleaseKey(int32_t key, int32_t) { KeyRelease(key); }

void CArpeggio::KeyRelease(int32_t key) {
  if (key < 0 || key > 127 || m_pressCount[key] == 0) return;
  // A key pressed twice needs two releases before it leaves the list.
  if (--m_pressCount[key] != 0) return;
  if (m_pressedKeys > 0) --m_pressedKeys;
  RemoveKey(key);
}

void CArpeggio::RemoveKey(int32_t key) {
  if (key < 0 || key > 127 || !m_listed[key]) return;
  // In play order the slot is only emptied and later keys keep their places; the sorted list
  // closes the gap.
  if (m_playOrder) {
    for (int32_t i = 0; i < 128; ++i) {
      if (m_slots[i] == key) {
        m_slots[i] = -1;
        break;
      }
    }
  } else {
    int32_t i = 0;
    while (i < m_keyCount && m_slots[i] != key) ++i;
    for (; i + 1 < m_keyCount; ++i) m_slots[i] = m_slots[i + 1];
    if (m_keyCount > 0) m_slots[m_keyCount - 1] = -1;
  }
  --m_keyCount;
  m_listed[key] = false;
  m_lastKey = m_keyCount > 0 ? m_slots[m_keyCount - 1] : -1;
  // With the list empty, position and octave restart, and notes are ended here only when no key is
  // pressed either.
  if (m_keyCount == 0) {
    m_position = 0;
    m_octave = 0;
    m_octaveAdvance = false;
    if (m_pressedKeys == 0 && m_state != State::Idle) {
      m_state = State::Idle;
      ReleaseAllNotes();
    }
  }
}

void CArpeggio::ClearKeys() {
  if (m_state != State::Idle) {
    m_state = State::Idle;
    ReleaseAllNotes();
  }
  // Counts and slots are dropped without a per-key note-off; the notes were ended above.
  std::fill(std::begin(m_pressCount), std::end(m_pressCount), uint16_t{0});
  std::fill(std::begin(m_slots), std::end(m_slots), int8_t{-1});
  std::fill(std::begin(m_listed), std::end(m_listed), false);
  std::fill(std::begin(m_keyRow), std::end(m_keyRow), kNoRow);
  m_pressedKeys = 0;
  m_keyCount = 0;
  m_lastKey = -1;
}

// --- notes and clock ---

void CArpeggio::EndRow(int32_t r) {
  Row& row = m_rows[r];
  NoteOff(row.note, 64);
  if (row.source < 128) m_keyRow[row.source] = kNoRow;
  row.note = kNone;
}

void CArpeggio::ReleaseAllNotes() {
  for (int32_t r = 0; r < kRows; ++r)
    if (m_rows[r].note != kNone) EndRow(r);
}

void CArpeggio::Tick() {
  const bool active = m_keyCount > 0 || m_pressedKeys > 0;
  // From Idle, the first step is scheduled for the next processed tick, and m_stepIndex -1 makes
  // PlayStep start at step 0. Running with no keys ends its notes and spends one tick in
  // Releasing; keys that return by then resume the run without restarting the pattern.
  if (m_state == State::Idle && active) {
    m_nextStepTick = m_ticksProcessed + 1;
    m_window = 0;
    m_voicingWindow = m_voicingKeys = -1;
    m_stepIndex = -1;
    m_state = State::Running;
  } else if (m_state == State::Running && !active) {
    ReleaseAllNotes();
    m_state = State::Releasing;
  } else if (m_state == State::Releasing) {
    if (active) {
      m_state = State::Running;
    } else {
      m_state = State::Idle;
      ReleaseAllNotes();
    }
  }
  // Ticks are counted only while m_counting is set. While Idle, processed catches up with
  // received, so no backlog of ticks plays at the next start.
  if (m_counting) ++m_ticksReceived;
  if (m_state == State::Idle) {
    m_ticksProcessed = m_ticksReceived;
    return;
  }
  // Each tick since the last call is handled in order, so a late call still ends gates and plays
  // steps on their exact ticks.
  while (m_ticksProcessed != m_ticksReceived) {
    const uint32_t t = ++m_ticksProcessed;
    for (int32_t r = 0; r < m_rowsInUse; ++r)
      if (m_rows[r].note != kNone && m_rows[r].offTick == t) EndRow(r);
    if (t != m_nextStepTick) continue;
    // A queued pattern replaces the current one only at a step boundary, after all notes are
    // ended.
    if (m_patternPending) {
      ReleaseAllNotes();
      LoadPattern(m_pendingPattern);
      ComputeGates();
      m_patternPending = false;
    }
    PlayStep(t);
  }
}

void CArpeggio::PlayStep(uint32_t t) {
  // Passing the last step returns to step 0 and advances the window that the window-based note
  // orders read.
  if (++m_stepIndex >= m_stepCount) {
    m_stepIndex = 0;
    ++m_window;
  }
  // Even and odd steps can differ in length, so the next step tick comes from the step just
  // entered.
  m_nextStepTick += m_steps[m_stepIndex].length;
  for (int32_t r = 0; r < m_rowsInUse; ++r) {
    const int32_t v = m_cells[m_stepIndex][r].value & 0x7F;
    // A row whose cell has no velocity leaves its previous note sounding; the gate ComputeGates
    // gave that note covers the continuation.
    if (v == 0 || m_keyCount == 0) continue;
    const int32_t key = ChooseKey(r);
    if (key < 0 || key > 127) continue;
    const int32_t e = m_keyRow[key];
    // A key still sounding from an earlier step, on this or a higher row, is ended so that this
    // row can take it.
    if (e != kNoRow) {
      if (e < r) continue;  // a key sounds at most once in a step
      EndRow(e);
    }
    if (m_rows[r].note != kNone) EndRow(r);
    // The octave moves only after the key is chosen, so a run that has just wrapped plays its
    // first key in the new octave.
    OctaveStep();
    const int32_t note = Fold(key + 12 * m_octave);
    m_keyRow[key] = static_cast<int8_t>(r);
    m_rows[r].source = static_cast<uint8_t>(key);
    m_rows[r].note = static_cast<uint8_t>(note);
    // A step at tick 100 with a cell gate of 6 ends at tick 106.
    m_rows[r].offTick = t + m_cells[m_stepIndex][r].gate;
    NoteOn(note, v, m_keyVelocity[key]);
  }
}

// --- note orders ---

int32_t CArpeggio::Get(int32_t i) const {
  // An index outside 0..127 or at an empty slot falls back to the last listed slot. With sorted
  // keys 48, 52, 55, Get(5) gives 55; with no keys it gives -1.
  if (i < 0 || i > 127 || m_slots[i] < 0) i = m_keyCount - 1;
  return i >= 0 && i <= 127 ? m_slots[i] : -1;
}

// Gives the j-th filled slot, skipping holes, or the last filled one when j runs past them: slots
// 60, -1, 64, 67 give 64 for j = 1 and 67 for j = 5.
int32_t CArpeggio::Occupied(int32_t j) const {
  int32_t last = -1;
  for (int32_t i = 0; i < 128; ++i) {
    if (m_slots[i] < 0) continue;
    if (j-- == 0) return m_slots[i];
    last = m_slots[i];
  }
  return last;
}

void CArpeggio::SetNoteOrder(int32_t order) {
  // Unknown orders fall back to kDirect.
  m_noteOrder = order >= 0 && order < kOrderCount ? order : kDirect;
}

void CArpeggio::SetOctaveRange(int32_t range) {
  // Any range change restarts at octave 0.
  m_octave = 0;
  m_octaveRange = range;
}

uint16_t CArpeggio::NextRandom(uint16_t k) {
  // A 16-bit linear congruential step. The result m * k / 65535 lies in 0..k and reaches k only
  // when the state is 65535.
  m_random = static_cast<uint16_t>(m_random * 18813u + 1u);
  return static_cast<uint16_t>(static_cast<int32_t>(m_random) * static_cast<int32_t>(k) / 65535);
}

int32_t CArpeggio::ChooseKey(int32_t row) {
  // How far the window counter may run before it starts over: up to the spare
  // keys for the sliding orders, up and back down for the bouncing ones.
  enum class Window : uint8_t { Kept, Slides, Bounces };
  struct Rule {
    Window window;
    int32_t (CArpeggio::*key)(int32_t row);
  };
  static constexpr Rule kRules[] = {
      {Window::Slides, &CArpeggio::UpKey},
      {Window::Slides, &CArpeggio::SpreadKey},
      {Window::Slides, &CArpeggio::ShiftKey},
      {Window::Slides, &CArpeggio::DownKey},
      {Window::Slides, &CArpeggio::SpreadFallingKey},
      {Window::Slides, &CArpeggio::ShiftFallingKey},
      {Window::Bounces, &CArpeggio::UpDownKey},
      {Window::Bounces, &CArpeggio::SpreadBouncingKey},
      {Window::Bounces, &CArpeggio::ShiftBouncingKey},
      {Window::Kept, &CArpeggio::RandomVoicingKey},
      {Window::Kept, &CArpeggio::RandomKey},
      {Window::Kept, &CArpeggio::TransposedRowKey},
      {Window::Kept, &CArpeggio::DirectKey},
      {Window::Kept, &CArpeggio::TopRowsKey},
      {Window::Kept, &CArpeggio::DirectTopHighestKey},
      {Window::Slides, &CArpeggio::UpInPlayOrderKey},
      {Window::Slides, &CArpeggio::DownInPlayOrderKey},
      {Window::Bounces, &CArpeggio::UpDownInPlayOrderKey},
      {Window::Kept, &CArpeggio::RandomInPlayOrderKey},
  };
  static_assert(std::size(kRules) == kOrderCount);
  // kRules is indexed by m_noteOrder, so its entries must follow the note-order numbering; the
  // static_assert checks only their count.
  const Rule& rule = kRules[m_noteOrder];
  const int32_t spare = SpareKeys();
  // With 5 keys and 3 rows, spare is 2. A sliding window runs 0, 1, 2 and starts over; a bouncing
  // one runs 0..3, which BouncingOffset turns into 0, 1, 2, 1. With no spare keys, both stay at 0.
  if ((rule.window == Window::Slides && m_window > spare) ||
      (rule.window == Window::Bounces && m_window > 2 * spare - 1))
    m_window = 0;
  return (this->*rule.key)(row);
}

// The held keys beyond one per row in use.
int32_t CArpeggio::SpareKeys() const { return std::max(m_keyCount - m_rowsInUse, 0); }

// The window counter folded back at the spare keys: 0, 1 ... spare ... 1.
int32_t CArpeggio::BouncingOffset() const {
  const int32_t spare = SpareKeys();
  return m_window <= spare ? m_window : 2 * spare - m_window;
}

// The top row keeps the highest key and row 0 the lowest; the rows between move by offset.
int32_t CArpeggio::SpreadOver(int32_t row, int32_t offset) const {
  // With 5 keys, 3 rows and offset 2, row 0 takes slot 0, row 1 slot 3 and row 2 slot 4.
  if (row == m_rowsInUse - 1) return Get(m_keyCount - 1);
  return row == 0 ? Get(0) : Get(row + offset);
}

// A run through the keys starts again: the octave moves on at the next note.
void CArpeggio::Wrap(int32_t position) {
  m_position = position;
  m_octaveAdvance = true;
}

int32_t CArpeggio::TakeAndMove(int32_t key, int32_t step) {
  // Returns the key found at the old position; the position moves after it.
  m_started = true;
  m_position += step;
  return key;
}

int32_t CArpeggio::UpKey(int32_t) {
  // Past the top key the run wraps and flags an octave step; the first choice after a start always
  // takes slot 0.
  if (m_position > m_keyCount - 1) Wrap(0);
  if (m_position < 0 || !m_started) m_position = 0;
  return TakeAndMove(Get(m_position), 1);
}

int32_t CArpeggio::SpreadKey(int32_t row) { return SpreadOver(row, m_window); }

int32_t CArpeggio::ShiftKey(int32_t row) { return Get(row + m_window); }

int32_t CArpeggio::DownKey(int32_t) {
  if (m_position > m_keyCount - 1) Wrap(0);
  if (m_position < 0) m_position = 0;
  if (!m_started) {
    // The very first choice takes the lowest key.
    m_position = 0;
    return TakeAndMove(Get(0), 1);
  }
  // Counts down from the top slot by the position.
  return TakeAndMove(Get(m_keyCount - 1 - m_position), 1);
}

int32_t CArpeggio::SpreadFallingKey(int32_t row) { return SpreadOver(row, SpareKeys() - m_window); }

int32_t CArpeggio::ShiftFallingKey(int32_t row) { return Get(row + SpareKeys() - m_window); }

int32_t CArpeggio::UpDownKey(int32_t) {
  const int32_t top = m_keyCount - 1;
  // The position runs 0..2*top and folds back. With 3 keys the slots go 0, 1, 2, 1, 0, then the
  // wrap to 1 gives 1, 2, 1, 0, so the lowest key is not repeated at the turn.
  if (m_position > 2 * top) Wrap(1);
  if (m_position < 0 || !m_started) m_position = 0;
  const int32_t slot = m_position <= top ? m_position : 2 * top - m_position;
  return TakeAndMove(Get(slot), 1);
}

int32_t CArpeggio::SpreadBouncingKey(int32_t row) { return SpreadOver(row, BouncingOffset()); }

int32_t CArpeggio::ShiftBouncingKey(int32_t row) { return Get(row + BouncingOffset()); }

int32_t CArpeggio::RandomVoicingKey(int32_t row) {
  const int32_t keys = m_keyCount;
  // The voicing is drawn once per window and key count, so every row of a step and every step of a
  // window share it.
  if (m_voicingWindow != m_window || m_voicingKeys != keys) {
    // The rows after the first on rising key indices, with random gaps that use up the spare keys.
    m_voicing[0] = 0;
    int32_t next = 1;
    // With 5 keys and 3 rows, spare starts at 3. A first gap of 2 puts row 1 at slot 3, leaving a
    // gap of 0 or 1 for row 2, at slot 4 or 5; slot 5 is empty, so Get falls back to slot 4.
    int32_t spare = std::max(keys - m_rowsInUse + 1, 0);
    for (int32_t i = 1; i < m_rowsInUse; ++i) {
      const int32_t gap = NextRandom(static_cast<uint16_t>(spare));
      m_voicing[i] = static_cast<int8_t>(next + gap);
      spare -= gap;
      next = std::min(next + gap + 1, keys - 1);
    }
    m_voicingWindow = m_window;
    m_voicingKeys = keys;
  }
  return row == 0 ? Get(0) : Get(m_voicing[row]);
}

int32_t CArpeggio::RandomKey(int32_t) {
  // Slot n can come up; it is empty and gives no note.
  const int32_t slot = NextRandom(static_cast<uint16_t>(m_keyCount));
  const int32_t key = slot <= 127 ? m_slots[slot] : -1;
  // The octave is drawn only with a nonzero range. A draw outside 1..4 gives octave 0, and a
  // negative range makes the octave negative.
  if (m_octaveRange != 0) {
    const int32_t octave =
        static_cast<int16_t>(NextRandom(static_cast<uint16_t>(m_octaveRange + 1)));
    m_octave = octave >= 1 && octave <= 4 ? (m_octaveRange < 0 ? -octave : octave) : 0;
  }
  return key;
}

int32_t CArpeggio::TransposedRowKey(int32_t row) {
  if (m_lastKey < 0) return -1;
  // Pattern rows are shifted so that the base key lands on the newest key: base 60, row key 64 and
  // newest key 67 give 71. A key that is not held borrows the newest key's velocity.
  const int32_t key = m_rows[row].key - m_baseKey + m_lastKey;
  if (key < 0 || key > 127) return -1;
  if (!m_listed[key]) m_keyVelocity[key] = m_keyVelocity[m_lastKey];
  return key;
}

int32_t CArpeggio::DirectKey(int32_t row) { return Get(row); }

int32_t CArpeggio::TopRowsKey(int32_t row) {
  // Row 0 takes the lowest slot and the others the top slots: 5 keys and 3 rows give slots 0, 3,
  // 4. It reads m_slots directly, so an empty slot gives -1 and no note.
  const int32_t slot = row == 0 ? 0 : std::max(m_keyCount - m_rowsInUse + row, 0);
  return slot <= 127 ? m_slots[slot] : -1;
}

int32_t CArpeggio::DirectTopHighestKey(int32_t row) {
  // Rows follow the slots directly, except that the top row takes the highest key.
  return row == m_rowsInUse - 1 ? Get(m_keyCount - 1) : Get(row);
}

int32_t CArpeggio::UpInPlayOrderKey(int32_t) {
  // Positions count filled slots in press order; past the last one, the run wraps and the octave
  // moves on.
  if (m_position >= m_keyCount) Wrap(0);
  return TakeAndMove(Occupied(m_position), 1);
}

int32_t CArpeggio::DownInPlayOrderKey(int32_t) {
  const int32_t last = m_keyCount - 1;
  // A position left past the end by a release is pulled to the last key; below 0, the run wraps to
  // the last key.
  if (m_position > last) m_position = last;
  if (m_position < 0) Wrap(last);
  return TakeAndMove(Occupied(m_position), -1);
}

int32_t CArpeggio::UpDownInPlayOrderKey(int32_t) {
  // The direction turns only at the ends of the octave range; between them a
  // run wraps to its start in the next octave.
  const int32_t keys = m_keyCount;
  if (m_up && m_position >= keys) {
    if (m_octave != m_octaveRange) {
      Wrap(0);
    } else {
      m_up = false;
      m_position = keys - 2;
      if (keys <= 1) Wrap(0);
    }
  } else if (!m_up && m_position < 0) {
    if (m_octave != 0) {
      Wrap(keys - 1);
    } else {
      m_up = true;
      m_position = 1;
      if (keys <= 1) Wrap(0);
    }
  }
  return TakeAndMove(Occupied(m_position), m_up ? 1 : -1);
}

int32_t CArpeggio::RandomInPlayOrderKey(int32_t) {
  // Both draws can reach their limit: one octave above the range, a position past the keys.
  m_octave = static_cast<int16_t>(NextRandom(static_cast<uint16_t>(m_octaveRange + 1)));
  m_position = NextRandom(static_cast<uint16_t>(m_keyCount));
  return Occupied(m_position);
}

void CArpeggio::OctaveStep() {
  // Acts once per wrap, and only with a nonzero range.
  if (!m_octaveAdvance || m_octaveRange == 0) return;
  m_octaveAdvance = false;
  if (m_playOrder && m_noteOrder == kRandomInPlayOrder) return;  // it drew the octave itself
  if (m_playOrder && m_noteOrder == kDownInPlayOrder) {
    // Down in play order counts octaves down, going from 0 back to the top of the range.
    if (--m_octave < 0) m_octave = m_octaveRange;
    return;
  }
  if (m_playOrder && m_noteOrder == kUpDownInPlayOrder) {
    // Up-down in play order climbs while rising and descends while falling, held within 0..range.
    m_octave = m_up ? std::min(m_octave + 1, m_octaveRange) : std::max(m_octave - 1, 0);
    return;
  }
  // The other orders cycle away from 0 in the range's direction: range 2 gives 0, 1, 2, 0 and
  // range -2 gives 0, -1, -2, 0.
  if (m_octaveRange > 0) {
    if (++m_octave > m_octaveRange) m_octave = 0;
  } else if (--m_octave < m_octaveRange) {
    m_octave = 0;
  }
}

// --- timing and patterns ---

void CArpeggio::SetTiming(int32_t rhythmIndex, int32_t gateIndex) {
  // Even steps take the rhythm row's first length and odd steps its second. Rhythm 3 with gate
  // index 2 gives 8-tick steps and 4-tick gates; gate index 8 gives 9-tick gates, longer than the
  // step.
  m_rhythmIndex = std::clamp<int32_t>(rhythmIndex, 0, 9);
  m_gateIndex = std::clamp<int32_t>(gateIndex, 0, 9);
  for (int32_t s = 0; s < kSteps; ++s) {
    const uint16_t length = kRhythm[m_rhythmIndex][s & 1];
    m_steps[s] = {length, static_cast<uint16_t>(length * kGatePercent[m_gateIndex] / 100)};
  }
  // Gates depend on step lengths, so they are recomputed whenever timing changes.
  ComputeGates();
}

void CArpeggio::ClearPattern() {
  for (Row& row : m_rows) {
    row.key = kNone;
    row.note = kNone;
  }
  for (auto& step : m_cells)
    for (Cell& cell : step) cell.value = 0;
  // 60 stays the base key until a loaded pattern finds its own.
  m_baseKey = 60;
}

void CArpeggio::LoadPattern(const uint8_t* record) {
  // A null record leaves one step and no rows, so ComputeGates finds no row in use and PlayStep
  // plays nothing.
  if (!record) {
    m_stepCount = 1;
    for (int32_t r = 0; r < kRows; ++r) {
      m_rows[r].key = kNone;
      m_cells[0][r].value = 0;
    }
    return;
  }
  ClearPattern();
  // Byte 0 is the step count, clamped to 1..kSteps; rows start at byte 6, kRowBytes apart, each a
  // key followed by one cell per step.
  m_stepCount = static_cast<int8_t>(std::clamp<int32_t>(record[0], 1, kSteps));
  for (int32_t r = 0; r < kRows; ++r) {
    const uint8_t* row = record + 6 + r * kRowBytes;
    // A row key of kNone or more ends the list of rows.
    if (row[0] >= kNone) break;
    m_rows[r].key = row[0];
    for (int32_t s = 0; s < kSteps; ++s) m_cells[s][r].value = row[1 + s];
  }
  SortRows();
  // The base key is the lowest row key sounding in the first step where any row sounds; cells with
  // bit 7 set do not count.
  for (int32_t s = 0; s < m_stepCount; ++s) {
    int32_t lowest = -1;
    for (int32_t r = 0; r < kRows; ++r) {
      const uint8_t v = m_cells[s][r].value;
      if (m_rows[r].key < kNone && v >= 1 && v <= 127 && (lowest < 0 || m_rows[r].key < lowest))
        lowest = m_rows[r].key;
    }
    if (lowest >= 0) {
      m_baseKey = static_cast<uint8_t>(lowest);
      break;
    }
  }
}

void CArpeggio::SortRows() {
  // Rows with no velocity in any used step get kNone, which sorts past every real key;
  // ComputeGates relies on this when it stops at the first kNone.
  for (int32_t r = 0; r < kRows; ++r) {
    if (m_rows[r].key >= kNone) continue;
    bool any = false;
    for (int32_t s = 0; s < m_stepCount; ++s) any = any || HasVelocity(m_cells[s][r].value);
    if (!any) m_rows[r].key = kNone;
  }
  // A shell sort with gaps 8, 4, 2, 1 orders rows by rising key, moving each row's cells with its
  // key.
  for (int32_t gap : {8, 4, 2, 1}) {
    for (int32_t i = gap; i < kRows; ++i) {
      for (int32_t j = i; j >= gap && m_rows[j - gap].key > m_rows[j].key; j -= gap) {
        std::swap(m_rows[j].key, m_rows[j - gap].key);
        for (int32_t s = 0; s < m_stepCount; ++s)
          std::swap(m_cells[s][j].value, m_cells[s][j - gap].value);
      }
    }
  }
}

void CArpeggio::ComputeGates() {
  m_rowsInUse = 0;
  const int32_t count = m_stepCount;
  for (int32_t r = 0; r < kRows; ++r) {
    if (m_rows[r].key >= kNone) break;
    ++m_rowsInUse;
    // A row with no sounding cell still counts as in use, but its cells' gates are left as they
    // were.
    int32_t j0 = 0;
    while (j0 < count && !HasVelocity(m_cells[j0][r].value)) ++j0;
    if (j0 == count) continue;
    // Backwards round the cycle, so that a note learns how long the ties after it last.
    uint16_t carry = 0;
    uint8_t later = m_cells[j0][r].value;
    int32_t k = j0;
    for (int32_t i = 0; i < count; ++i) {
      k = (k + count - 1) % count;
      Cell& cell = m_cells[k][r];
      // With 4-tick steps and 2-tick gates, a row of 100, 0x80, 0 gives step 2 no gate; the
      // continuing step 1 passes a carry of 2 back; step 0, followed by a continuation, gets its
      // full 4 ticks plus 2, a gate of 6.
      const uint16_t e = (later & 0x80) ? m_steps[k].length : m_steps[k].gate;
      const bool sounds = HasVelocity(cell.value);
      cell.gate = sounds ? static_cast<uint16_t>(e + carry) : 0;
      const uint16_t c = sounds ? 0 : carry;
      if (e == 0)
        carry = static_cast<uint16_t>(m_steps[k].length + c);
      else if (cell.value & 0x80)
        carry = static_cast<uint16_t>(e + c);
      else
        carry = 0;
      later = cell.value;
    }
  }
}

void CArpeggio::SetPattern(const uint8_t* record) {
  // Unlike QueuePattern, this loads at once, ending any sounding notes first; the step index is
  // wrapped into the new step count.
  if (m_state != State::Idle) ReleaseAllNotes();
  m_pendingPattern = record;
  LoadPattern(record);
  if (m_stepIndex >= m_stepCount) m_stepIndex %= m_stepCount;
  ComputeGates();
}

void CArpeggio::QueuePattern(const uint8_t* record) {
  // Tick loads the record at the next step boundary, so the pointer must stay valid until then.
  m_pendingPattern = record;
  m_patternPending = true;
  if (m_stepIndex >= m_stepCount) m_stepIndex %= m_stepCount;
}

// --- bound to the assigner ---

CKbdArp::CKbdArp(CAssign& assign) : m_assign(assign) {}

void CKbdArp::AddKey(int32_t key, int32_t velocity) {
  // Tick counting resumes with the first key.
  EnableTickCounting();
  KeyPress(key, velocity);
}

void CKbdArp::SetPosition(int32_t position) {
  // Marks the arpeggiator started, so the first-choice resets in UpKey, DownKey and UpDownKey are
  // skipped.
  m_position = position;
  m_started = true;
}

void CKbdArp::NoteOn(int32_t note, int32_t stepVelocity, int32_t keyVelocity) {
  // Step velocity 64, depth 50 and key velocity 100 give level 127 - 63 * 50 / 100 = 96 and
  // velocity 96 * 100 / 127 = 75. Depth 0 passes the key velocity through, a nonzero fixed
  // velocity replaces it, and a result of 0 is raised to 1.
  const int32_t base = m_fixedVelocity != 0 ? m_fixedVelocity : keyVelocity;
  const uint8_t level = static_cast<uint8_t>(127 - (127 - stepVelocity) * m_velocityDepth / 100);
  const uint8_t velocity = static_cast<uint8_t>(level * base / 127);
  m_assign.NoteOn(note, velocity == 0 ? 1 : velocity);
}

void CKbdArp::NoteOff(int32_t note, int32_t) { m_assign.NoteOff(note, 64); }

void CKbdArp::SelectPattern(int32_t mode, int32_t type, int32_t depthIndex, int32_t kind) {
  const uint8_t* entry = ArpPatternEntry(type, depthIndex);
  if (!entry || mode < 0 || mode >= kArpModeCount) return;
  const uint8_t* header = kArpOrderTable[mode];
  // The record joins the mode's header with the entry's rows from byte 6. Bytes 0, 1 and 4 are
  // then replaced by the entry's step count, gate index and velocity depth, scaled back from its
  // header.
  std::memcpy(m_buffer, header, 6);
  std::memcpy(m_buffer + 6, entry + 6, kRecordSize - 6);
  m_buffer[0] = static_cast<uint8_t>(entry[5] / 4);
  m_buffer[1] = static_cast<uint8_t>(entry[1] / 4);
  m_buffer[4] = static_cast<uint8_t>(entry[3] / 2);
  int32_t order = header[2];
  int32_t range = static_cast<int8_t>(header[3]);
  // Kind 1 picks a shift order by mode, 2 the transposed rows and 3 the random order; in play
  // order, the play-order kind and range override both.
  if (kind == 1)
    order = (mode == 1 || mode == 4)   ? kShiftBouncing
            : (mode == 2 || mode == 3) ? kShiftFalling
                                       : kShift;
  else if (kind == 2)
    order = kTransposedRows;
  else if (kind == 3)
    order = kRandom;
  if (m_playOrder) {
    constexpr int32_t kPlayOrders[4] = {kUpInPlayOrder, kUpDownInPlayOrder, kDownInPlayOrder,
                                        kRandomInPlayOrder};
    if (m_playOrderKind >= 0 && m_playOrderKind <= 3) order = kPlayOrders[m_playOrderKind];
    range = m_playOrderRange;
  }
  // The pattern is only queued and takes effect at the next step, but timing, order and range
  // change at once.
  QueuePattern(m_buffer);
  // m_rhythm is still the value from the last SetRhythm; CArpPatternSelector::Update follows with
  // SetRhythm, which uses the new gate.
  SetTiming(m_rhythm, m_buffer[1]);
  SetNoteOrder(order);
  SetOctaveRange(range);
  m_order = static_cast<uint8_t>(order);
  m_range = static_cast<int8_t>(range);
  m_gate = m_buffer[1];
  m_velocityDepth = m_buffer[4];
  m_fixedVelocity = header[5];
}

void CKbdArp::SetRhythm(int32_t rateIndex, int32_t base) {
  // Rate index 0..5 adds 0, 2, 4, 1, 3, 5 to the base. Base -2 at rate 0 clamps to rhythm 0
  // (24-tick steps); base 2 at rate 5 gives 7 (2-tick steps).
  constexpr int32_t kRateRows[6] = {0, 2, 4, 1, 3, 5};
  const int32_t rhythm = base + kRateRows[std::clamp<int32_t>(rateIndex, 0, 5)];
  m_rhythm = static_cast<uint8_t>(std::clamp<int32_t>(rhythm, 0, 255));
  SetTiming(m_rhythm, m_gate);
}

void CKbdArp::OffsetOctaveRange(int32_t delta) {
  // The delta adds to the range from the last SelectPattern and is clamped to -4..4;
  // SetOctaveRange restarts at octave 0.
  m_range = static_cast<int8_t>(std::clamp<int32_t>(m_range + delta, -4, 4));
  SetOctaveRange(m_range);
}
