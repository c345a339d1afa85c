/*
 * Forwards each of the seven edit notifications to the registered, non-owned handlers through a
 * single template, Forward, which ORs their answers. The three pair lookups share FindFirst, a
 * linear search by value pointer. A handler set is itself a handler, so it can be plugged in
 * wherever a single handler is expected.
 */
#include "qel/model/buffer_handler.h"

#include <algorithm>

void CQelBufferHandlerSet::AddHandler(IQelBufferHandler* handler) { m_handlers.push_back(handler); }

void CQelBufferHandlerSet::RemoveHandler(IQelBufferHandler* handler) {
  const auto it = std::find(m_handlers.begin(), m_handlers.end(), handler);
  // Removing a handler that is not registered does nothing.
  if (it != m_handlers.end()) m_handlers.erase(it);
}

namespace {

// Calls every handler, never stopping early. Iterates over a copy so that a handler that
// registers or removes handlers during the call cannot invalidate the walk.
template <typename Call>
bool Forward(const std::vector<IQelBufferHandler*>& handlers, Call call) {
  // Because a copy is walked, a handler removed during the call still receives this notification,
  // and one added during it does not.
  const std::vector<IQelBufferHandler*> snapshot = handlers;
  bool any = false;
  // There is no short circuit, so every handler sees the event. An empty set answers false.
  for (IQelBufferHandler* handler : snapshot)
    if (call(*handler)) any = true;
  return any;
}

// A Pair needs a `value` member that compares with a const CQelBuffer*. The first match wins, so
// later pairs for the same value are never returned.
template <typename Pair>
bool FindFirst(const std::vector<Pair>& pairs, const CQelBuffer* value, Pair& out) {
  for (const Pair& pair : pairs) {
    if (pair.value == value) {
      out = pair;
      return true;
    }
  }
  return false;
}

}  // namespace

bool CQelBufferHandlerSet::OnBeforeSetCustomData(const std::vector<QelCustomDataPair>& pairs) {
  // Every handler receives the same vector by reference, so one handler's view matches the next
  // one's.
  return Forward(m_handlers, [&](IQelBufferHandler& h) { return h.OnBeforeSetCustomData(pairs); });
}

bool CQelBufferHandlerSet::OnBeforeSetTexts(const std::vector<QelTextPair>& pairs) {
  return Forward(m_handlers, [&](IQelBufferHandler& h) { return h.OnBeforeSetTexts(pairs); });
}

bool CQelBufferHandlerSet::OnBeforeSetNumbers(const std::vector<QelNumberPair>& pairs) {
  return Forward(m_handlers, [&](IQelBufferHandler& h) { return h.OnBeforeSetNumbers(pairs); });
}

bool CQelBufferHandlerSet::OnAfterSet(const std::vector<CQelBuffer*>& values, bool final) {
  return Forward(m_handlers, [&](IQelBufferHandler& h) { return h.OnAfterSet(values, final); });
}

// All handlers read from the same stream, so bytes that one handler consumes are already gone for
// the handlers after it.
bool CQelBufferHandlerSet::OnBeforeReadStruct(CQelLeafStruct& leaf, std::istream& in) {
  return Forward(m_handlers, [&](IQelBufferHandler& h) { return h.OnBeforeReadStruct(leaf, in); });
}

bool CQelBufferHandlerSet::OnAfterReadStruct(const std::vector<CQelBuffer*>& values) {
  return Forward(m_handlers, [&](IQelBufferHandler& h) { return h.OnAfterReadStruct(values); });
}

bool CQelBufferHandlerSet::OnReceived(const std::vector<CQelBuffer*>& values) {
  return Forward(m_handlers, [&](IQelBufferHandler& h) { return h.OnReceived(values); });
}

bool FindPairOfValue(const std::vector<QelNumberPair>& pairs, const CQelBuffer* value,
                     QelNumberPair& out) {
  return FindFirst(pairs, value, out);
}

bool FindPairOfValue(const std::vector<QelCustomDataPair>& pairs, const CQelBuffer* value,
                     QelCustomDataPair& out) {
  return FindFirst(pairs, value, out);
}

bool FindTextPairOfValue(const std::vector<QelTextPair>& pairs, const CQelBuffer* value,
                         QelTextPair& out) {
  return FindFirst(pairs, value, out);
}
