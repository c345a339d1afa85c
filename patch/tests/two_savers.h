#pragma once
// Runs two savers at once, as two processes where the platform can fork one cheaply (each then
// has its own process id and its own state), else as two threads standing in for them.
#include <functional>

// True when both savers returned true.
bool RunTwoSaversAtOnce(const std::function<bool()>& first, const std::function<bool()>& second);
