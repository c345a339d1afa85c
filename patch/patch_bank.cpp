/*
 * Keeps one shared initial record per part and a bank's undo history as a deque of full states
 * with an index to the current one. PushUndoState drops the redo states and appends a copy of the
 * current state, holding at most kMaxUndoStates. CollapseHistory keeps only the current state, and
 * ForgetOwner clears owner pointers in every state.
 */
#include "patch/patch_bank.h"

#include <utility>

#include "qel/model/system_object.h"

std::vector<CPatchRecord>& InitialPatchTable() {
  static std::vector<CPatchRecord> table(kPartCount);
  return table;
}

const CPatchRecord& GetInitialPatch(int part) {
  std::vector<CPatchRecord>& table = InitialPatchTable();
  // InitialPatchTable hands out the table by reference, so it is grown back to kPartCount here; a
  // part out of range reads part 0.
  if (table.size() < static_cast<size_t>(kPartCount)) table.resize(kPartCount);
  return table[part >= 0 && part < kPartCount ? static_cast<size_t>(part) : 0];
}

void CPatchBankState::InitContent() {
  name = "Initial";
  lists.assign(kPartCount, {});
  for (int part = 0; part < kPartCount; ++part)
    lists[static_cast<size_t>(part)].assign(kPatchesPerBank, GetInitialPatch(part));
}

CPatchBank::CPatchBank() {
  m_states.emplace_back();
  m_states.back().InitContent();
}

void CPatchBank::PushUndoState(CQelSystemObject* owner) {
  const int32_t c = m_current;
  // With a full history (current at 63), the oldest state goes, 63 remain, and the push makes 64
  // with the copy at index 63. Otherwise, at c = 2 the states after index 2 are dropped and the
  // copy lands at index 3.
  if (c >= kMaxUndoStates - 1) {
    m_states.pop_front();
    m_current = kMaxUndoStates - 1;
  } else {
    m_current = c + 1;
    m_states.resize(static_cast<size_t>(c) + 1);
  }
  CPatchBankState& left = m_states.back();
  left.owner = owner;
  if (owner) StoreBufferToRecord(owner, left.sound, 0, kBlockSetEdit);
  CPatchBankState copy = left;
  m_states.push_back(std::move(copy));
}

void CPatchBank::CollapseHistory() {
  // The current state is copied to the front before the resize, which would otherwise cut it off.
  if (m_current != 0) m_states.front() = m_states[static_cast<size_t>(m_current)];
  m_states.resize(1);
  m_current = 0;
}

void CPatchBank::ForgetOwner(CQelSystemObject* owner) {
  for (CPatchBankState& state : m_states)
    if (state.owner == owner) state.owner = nullptr;
}
