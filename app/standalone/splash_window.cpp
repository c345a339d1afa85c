/*
 * Turns the splash timer's remaining time at a tick count into a wait, never below zero.
 */
#include "app/standalone/splash_window.h"

uint32_t GetSplashWaitTime(const GT::CTickTimer& timer, uint32_t now) {
  if (!timer.IsRunning()) return 0;
  const int32_t remaining = timer.GetRemainingAt(now);
  return remaining > 0 ? static_cast<uint32_t>(remaining) : 0;
}
