#pragma once
// The one process-wide 50 ms tick on the UI thread for work that belongs to no window: the
// conductors' step that carries host changes and MIDI into the model, and the patch library's
// periodic work. Registration and ticks all run on the UI thread; there is no lock.
#include <vector>

#include "toolkit/timer.h"

class CUiThreadTimer : public GT::ITimerHandler {
 public:
  static constexpr unsigned kPeriodMilliseconds = 50;

  static CUiThreadTimer& GetInstance();

  // Ticks arrive as window messages on the calling thread.
  bool Start();
  bool Stop();

  // Not owned; no duplicate check.
  void AddHandler(GT::ITimerHandler* handler);
  // Removes the first registration; the others keep their order.
  void RemoveHandler(GT::ITimerHandler* handler);
  // Calls every handler registered when the tick began, in registration order.
  void OnTimer(const GT::CTimerInfo& info) override;

  size_t GetHandlerCount() const { return m_handlers.size(); }

 private:
  CUiThreadTimer() = default;

  std::vector<GT::ITimerHandler*> m_handlers;
};
