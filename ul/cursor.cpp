/*
 * Implements the cursor stack. PushCursor hands out a token and shows the pushed id at once.
 * ReleaseCursor removes the newest entry with that token, then shows the new top or resets to the
 * arrow. CCursor maps each id to a system cursor or a module cursor resource before showing it.
 * ACursorChanger holds at most one entry at a time.
 */
#include "ul/cursor.h"

#include <limits>

#include "ul/resource_ids.h"

namespace UL {

ICursor& ICursor::GetInstance() {
  static CCursor instance;
  return instance;
}

ACursor::ACursor() { m_stack.reserve(32); }

int32_t ACursor::PushCursor(int32_t id, ICursorChanger* changer) {
  const int32_t token = m_nextToken;
  // Tokens wrap from the largest int32 to 0, so they are never negative and -1 stays free to mean
  // no entry.
  m_nextToken = token == std::numeric_limits<int32_t>::max() ? 0 : token + 1;
  m_stack.push_back(Entry{token, id, changer});
  ApplyCursor(id);
  return token;
}

void ACursor::ReleaseCursor(int32_t token) {
  // Searching from the top removes the newest match. std::next(it).base() is the forward iterator
  // to that same element.
  for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
    if (it->token == token) {
      m_stack.erase(std::next(it).base());
      break;
    }
  }
  if (m_stack.empty())
    ResetCursor();
  else
    ApplyCursor(m_stack.back().id);
}

void ACursor::RefreshCursor(const GT::CPoint& screenPoint) {
  if (m_stack.empty()) return;
  // The entry is copied because the changer's callback may release it and change the stack.
  const Entry top = m_stack.back();
  ApplyCursor(top.id);
  if (top.changer) top.changer->OnCursorPoint(screenPoint);
}

CCursor::CCursor() {
  // The system's arrow, wait, I-beam and cross; the rest are our own cursor resources.
  m_definitions[0] = Definition{true, 32512};
  m_definitions[1] = Definition{true, 32514};
  m_definitions[2] = Definition{true, 32513};
  m_definitions[3] = Definition{true, 32515};
  // Ids 4 to 18 take kCursorResourceIds[0] to [14].
  for (int32_t id = 4; id < kCursorCount; ++id)
    m_definitions[id] = Definition{false, static_cast<uint16_t>(kCursorResourceIds[id - 4])};
}

void CCursor::DefineCursor(int32_t id, int32_t resourceId) {
  // Only the low 16 bits are kept, and any earlier definition of the id is replaced.
  m_definitions[id] = Definition{false, static_cast<uint16_t>(resourceId & 0xFFFF)};
}

void CCursor::ResetCursor() {
  // Changers keep their now stale tokens, and releasing one later removes nothing.
  m_stack.clear();
  ApplyCursor(kCursorArrow);
}

const CCursor::Definition* CCursor::FindDefinition(int32_t id) const {
  const auto it = m_definitions.find(id);
  return it == m_definitions.end() ? nullptr : &it->second;
}

void CCursor::ApplyCursor(int32_t id) {
  const Definition* definition = FindDefinition(id);
  if (!definition) return;
  // m_shownId changes only when the id has a definition.
  m_shownId = id;
  ShowDefinition(*definition);
}

ACursorChanger::~ACursorChanger() { RestoreCursor(); }

void ACursorChanger::ChangeCursor(int32_t id) {
  ICursor& set = ICursor::GetInstance();
  if (m_token != -1) {
    // If this changer's entry is already on top with the same id, nothing happens. Otherwise the
    // old entry is released first so the changer never holds two entries.
    if (m_token == set.GetTopToken() && id == m_cursorId) return;
    set.ReleaseCursor(m_token);
  }
  m_token = set.PushCursor(id, this);
  m_cursorId = id;
}

void ACursorChanger::RestoreCursor() {
  if (m_token == -1) return;
  ICursor::GetInstance().ReleaseCursor(m_token);
  m_token = -1;
}

}  // namespace UL
