#pragma once
// What the host shows for a host parameter: the value in the unit the sound follows, not the
// model's raw number where the two differ. Pure text formatting; any thread.
#include <cstdint>
#include <string>

// `name` is the value's own name ("BEND RANGE"), `number` the model's number for it.
std::string FormatParameterDisplay(const std::string& name, int32_t number);
