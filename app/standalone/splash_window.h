#pragma once
// The splash window's timing: a picture shown for at least a minimum time, which hiding it waits
// out. The window itself is in splash_window_win.h.
#include <cstdint>

#include "toolkit/timer.h"

// The milliseconds that hiding still has to wait at the tick count `now`: the rest of the
// timer's duration, 0 when it has run out or does not run.
uint32_t GetSplashWaitTime(const GT::CTickTimer& timer, uint32_t now);
