#pragma once
// A bank of 64 patches and its undo history. Every state is a full copy of the bank (its name and
// one list of records per part) together with the sound of the instance that was playing it, so
// that undo and redo across a patch load can give that instance its sound back.
#include <cstdint>
#include <deque>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "patch/patch_record.h"

class CQelSystemObject;

constexpr int kPatchesPerBank = 64;
// This product has one part; the part arguments of the library select nothing else.
constexpr int kPartCount = 1;
// A history holds at most this many states: 63 that can be undone and the current one.
constexpr int kMaxUndoStates = 64;

// The record each part starts from: new banks, inserted patches and the reader's defaults copy
// it, and its size is the record size of every bank file.
std::vector<CPatchRecord>& InitialPatchTable();
const CPatchRecord& GetInitialPatch(int part);

class CPatchBankState {
 public:
  CQelSystemObject* owner = nullptr;  // the instance whose sound `sound` holds, or none
  std::vector<std::vector<CPatchRecord>> lists;
  std::string name;
  CPatchRecord sound;

  // Name "Initial" and 64 copies of each part's initial record.
  void InitContent();
};

class CPatchBank {
 public:
  // One state with InitContent.
  CPatchBank();

  CPatchBankState& GetCurrentState() { return m_states[static_cast<size_t>(m_current)]; }
  const CPatchBankState& GetCurrentState() const {
    return m_states[static_cast<size_t>(m_current)];
  }
  int32_t GetCurrentIndex() const { return m_current; }
  int32_t GetStateCount() const { return static_cast<int32_t>(m_states.size()); }
  CPatchBankState& GetState(int32_t index) { return m_states[static_cast<size_t>(index)]; }
  void SetCurrentIndex(int32_t index) { m_current = index; }

  // Records the current state before an edit; drops the redo states and, on a full history,
  // the oldest state. With an owner, the state being left keeps the owner's sound.
  void PushUndoState(CQelSystemObject* owner);
  // Keeps only the current state.
  void CollapseHistory();
  // Drops every reference to an instance that is going away.
  void ForgetOwner(CQelSystemObject* owner);

  // Bank files of the current state. ReadFile changes nothing unless the whole file is good;
  // WriteFile replaces the target only with a complete, flushed file.
  bool ReadFile(const std::string& path, CQelSystemObject* object);
  bool WriteFile(const std::string& path) const;
  bool CheckFreeSpace(const std::string& path) const;
  // Patch lists (tab-separated text) through the instance's exchange blocks. ReadText changes
  // nothing when the file holds fewer fields than the header and 64 patches need.
  bool ReadText(const std::string& path, CQelSystemObject* object);
  bool WriteText(const std::string& path, CQelSystemObject* object) const;

 private:
  std::deque<CPatchBankState> m_states;
  int32_t m_current = 0;
};

// The bank file's header checks: the first accepted magic's length of bytes must equal one of
// them; each tag is tried in turn at the same position.
bool ReadBankMagic(std::istream& in, const std::vector<std::string>& accepted, std::string& magic);
bool ReadModelTag(std::istream& in, const std::vector<std::string>& accepted);

// One line of a patch list through the instance's exchange blocks: the header (value names) or
// the record's values. Both always succeed.
bool WritePatchText(const CPatchRecord& record, std::ostream& out, bool namesRow,
                    CQelSystemObject* object, int part);
bool ReadPatchText(CPatchRecord& record, std::istream& in, bool namesRow, CQelSystemObject* object,
                   int part);
