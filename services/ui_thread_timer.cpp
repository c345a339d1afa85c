#include "services/ui_thread_timer.h"

#include <algorithm>

CUiThreadTimer& CUiThreadTimer::GetInstance() {
  static CUiThreadTimer instance;
  return instance;
}

bool CUiThreadTimer::Start() {
  // Mode 1: the hidden-window timer, so the handlers run on this (the UI) thread.
  return GT::CTimer::GetInstance().Start(this, kPeriodMilliseconds, 1, 1);
}

bool CUiThreadTimer::Stop() { return GT::CTimer::GetInstance().Stop(this); }

void CUiThreadTimer::AddHandler(GT::ITimerHandler* handler) { m_handlers.push_back(handler); }

void CUiThreadTimer::RemoveHandler(GT::ITimerHandler* handler) {
  const auto it = std::find(m_handlers.begin(), m_handlers.end(), handler);
  if (it != m_handlers.end()) m_handlers.erase(it);
}

void CUiThreadTimer::OnTimer(const GT::CTimerInfo& info) {
  const size_t count = m_handlers.size();
  // Handlers must not register or remove handlers from their tick; should one do so anyway,
  // the walk still stays inside the list.
  for (size_t i = 0; i < count && i < m_handlers.size(); ++i) m_handlers[i]->OnTimer(info);
}
