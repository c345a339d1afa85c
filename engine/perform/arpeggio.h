#pragma once
// The arpeggiator of one engine replica: plays a step pattern over the held
// keys on the 24-ticks-per-quarter clock and hands its notes to the voice
// assigner.
#include <cstdint>

#include "engine/params/part_chain.h"

class CAssign;

class CArpeggio {
 public:
  static constexpr int32_t kRows = 16;
  static constexpr int32_t kSteps = 32;
  static constexpr int32_t kRecordSize = 550;
  static constexpr int32_t kRowBytes = 34;
  static constexpr uint8_t kNone = 0x80;
  enum class State { Idle, Running, Releasing };
  // How each sounding pattern row takes one of the held keys.
  enum Order : int32_t {
    kUp = 0,  // the next key upwards, one key per sounding row
    kSpread,  // outer rows on the outer keys, inner rows slide up one key per cycle
    kShift,  // every row slides up one key per cycle
    kDown,  // the next key downwards
    kSpreadFalling,  // as kSpread, the inner rows sliding down
    kShiftFalling,  // as kShift, sliding down
    kUpDown,  // upwards, then back down without repeating the ends
    kSpreadBouncing,  // as kSpread, the inner rows sliding up and back down
    kShiftBouncing,  // as kShift, sliding up and back down
    kRandomVoicing,  // rows on random rising keys, drawn again each cycle
    kRandom,  // a random key, and a random octave when there is a range
    kTransposedRows,  // the pattern's own row keys, moved to the last key pressed
    kDirect,  // row r on key r
    kTopRows,  // row 0 on the lowest key, the others on the highest keys
    kDirectTopHighest,  // as kDirect, the top row on the highest key
    kUpInPlayOrder,  // upwards through the keys in the order they were played
    kDownInPlayOrder,
    kUpDownInPlayOrder,  // up, then down, turning at the ends of the octave range
    kRandomInPlayOrder,  // a random key and a random octave
    kOrderCount
  };

  CArpeggio() = default;

  void Init();
  void SetSwitch(bool on);
  void KeyPress(int32_t key, int32_t velocity);
  void ReleaseKey(int32_t key, int32_t velocity);
  void KeyRelease(int32_t key);
  void RemoveKey(int32_t key);
  void ClearKeys();
  void ReleaseAllNotes();
  void Tick();
  void SetTiming(int32_t rhythmIndex, int32_t gateIndex);
  // A 550-byte pattern record, or nullptr for the empty pattern.
  void SetPattern(const uint8_t* record);
  void QueuePattern(const uint8_t* record);
  void SetNoteOrder(int32_t order);
  void SetOctaveRange(int32_t range);
  uint16_t NextRandom(uint16_t k);
  void SetPlayOrderList(bool playOrder) { m_playOrder = playOrder; }
  bool PlayOrder() const { return m_playOrder; }

  // Read-only views for tests.
  State GetState() const { return m_state; }
  int32_t KeyCount() const { return m_keyCount; }
  int32_t PressedKeyCount() const { return m_pressedKeys; }
  bool Listed(int32_t key) const { return m_listed[key]; }
  int32_t Slot(int32_t i) const { return m_slots[i]; }
  int32_t KeyVelocity(int32_t key) const { return m_keyVelocity[key]; }
  int32_t StepCount() const { return m_stepCount; }
  int32_t RowsInUse() const { return m_rowsInUse; }
  int32_t RowKey(int32_t r) const { return m_rows[r].key; }
  uint8_t CellValue(int32_t step, int32_t r) const { return m_cells[step][r].value; }
  uint16_t CellGate(int32_t step, int32_t r) const { return m_cells[step][r].gate; }
  uint16_t StepLength(int32_t step) const { return m_steps[step].length; }
  int32_t BaseKey() const { return m_baseKey; }
  int32_t NoteOrder() const { return m_noteOrder; }
  int32_t OctaveRange() const { return m_octaveRange; }
  int32_t CurrentOctave() const { return m_octave; }

 protected:
  ~CArpeggio() = default;

  virtual void NoteOn(int32_t note, int32_t stepVelocity, int32_t keyVelocity) = 0;
  virtual void NoteOff(int32_t note, int32_t releaseVelocity) = 0;

  void EnableTickCounting() { m_counting = true; }
  int32_t m_position = 0;  // key position p
  bool m_started = false;  // S
  bool m_playOrder = false;

 private:
  struct Step {
    uint16_t length, gate;
  };
  struct Row {
    uint8_t key, note, source;
    uint32_t offTick;
  };
  struct Cell {
    uint8_t value;
    uint16_t gate;
  };

  void LoadPattern(const uint8_t* record);
  void ClearPattern();
  void SortRows();
  void ComputeGates();
  void PlayStep(uint32_t tick);
  void EndRow(int32_t r);
  int32_t ChooseKey(int32_t row);
  // One rule per note order: the key for a row, or a negative value for no note.
  int32_t UpKey(int32_t row);
  int32_t SpreadKey(int32_t row);
  int32_t ShiftKey(int32_t row);
  int32_t DownKey(int32_t row);
  int32_t SpreadFallingKey(int32_t row);
  int32_t ShiftFallingKey(int32_t row);
  int32_t UpDownKey(int32_t row);
  int32_t SpreadBouncingKey(int32_t row);
  int32_t ShiftBouncingKey(int32_t row);
  int32_t RandomVoicingKey(int32_t row);
  int32_t RandomKey(int32_t row);
  int32_t TransposedRowKey(int32_t row);
  int32_t DirectKey(int32_t row);
  int32_t TopRowsKey(int32_t row);
  int32_t DirectTopHighestKey(int32_t row);
  int32_t UpInPlayOrderKey(int32_t row);
  int32_t DownInPlayOrderKey(int32_t row);
  int32_t UpDownInPlayOrderKey(int32_t row);
  int32_t RandomInPlayOrderKey(int32_t row);
  // Shared by the rules.
  int32_t SpareKeys() const;
  int32_t BouncingOffset() const;
  int32_t SpreadOver(int32_t row, int32_t offset) const;
  void Wrap(int32_t position);
  int32_t TakeAndMove(int32_t key, int32_t step);
  void OctaveStep();
  int32_t Get(int32_t i) const;
  int32_t Occupied(int32_t j) const;

  uint16_t m_random = 31415;
  bool m_switch = false;
  int32_t m_rhythmIndex = 0, m_gateIndex = 0;
  uint32_t m_ticksReceived = 0, m_ticksProcessed = 0;
  bool m_counting = false;
  const uint8_t* m_pendingPattern = nullptr;
  bool m_patternPending = false;
  State m_state = State::Idle;
  int32_t m_window = 0;
  int32_t m_voicingWindow = -1, m_voicingKeys = -1;
  int8_t m_voicing[kRows] = {};
  uint16_t m_pressCount[128] = {};
  int32_t m_pressedKeys = 0;
  int8_t m_keyVelocity[128] = {};
  Step m_steps[kSteps] = {};
  Row m_rows[kRows] = {};
  Cell m_cells[kSteps][kRows] = {};
  uint32_t m_nextStepTick = 0;
  int8_t m_rowsInUse = 0;
  int8_t m_stepCount = 1;
  int32_t m_stepIndex = -1;
  uint8_t m_baseKey = 60;
  int8_t m_slots[128] = {};
  int32_t m_keyCount = 0;
  bool m_listed[128] = {};
  int8_t m_keyRow[128] = {};
  int8_t m_lastKey = -1;
  bool m_up = true;  // D
  bool m_octaveAdvance = false;  // O
  int32_t m_octave = 0;
  int32_t m_octaveRange = 0;
  int32_t m_noteOrder = 0;
};

// The arpeggiator bound to the replica's voice assigner, with the pattern
// selection of the arpeggio settings.
class CKbdArp final : public CArpeggio, public IPartArpeggiator {
 public:
  explicit CKbdArp(CAssign& assign);

  void AddKey(int32_t key, int32_t velocity);
  void ClearKeys() { CArpeggio::ClearKeys(); }
  void SetSwitch(bool on) { CArpeggio::SetSwitch(on); }
  uint8_t GetPosition() const { return static_cast<uint8_t>(m_position); }
  void SetPosition(int32_t position);

  void SelectPattern(int32_t mode, int32_t type, int32_t depthIndex, int32_t kind);
  void SetRhythm(int32_t rateIndex, int32_t base);
  void OffsetOctaveRange(int32_t delta);
  void SetPlayOrderKind(int32_t kind) { m_playOrderKind = kind; }
  void SetPlayOrderRange(int32_t range) { m_playOrderRange = range; }

  // The render engine's view.
  void Init() override { CArpeggio::Init(); }
  void SetPlayOrder(bool playOrder) override { SetPlayOrderList(playOrder); }
  void Tick() override { CArpeggio::Tick(); }

  const uint8_t* PatternBuffer() const { return m_buffer; }
  int32_t RhythmIndex() const { return m_rhythm; }

 protected:
  void NoteOn(int32_t note, int32_t stepVelocity, int32_t keyVelocity) override;
  void NoteOff(int32_t note, int32_t releaseVelocity) override;

 private:
  CAssign& m_assign;
  uint8_t m_buffer[kRecordSize] = {};
  uint8_t m_rhythm = 0;
  uint8_t m_order = 0;
  uint8_t m_gate = 0;
  int8_t m_range = 0;
  uint8_t m_velocityDepth = 0;
  uint8_t m_fixedVelocity = 0;
  int32_t m_playOrderKind = 0;
  int32_t m_playOrderRange = 0;
};
