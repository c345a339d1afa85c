#pragma once
#include <string>

// Moves `from` over `to`, replacing an existing `to` in one step, so that a reader sees either
// the old file or the new one.
bool QelReplaceFile(const std::string& from, const std::string& to);
