#pragma once
// Messages shown as "F0 41 10 ..." so a failing comparison reads like a monitor dump.
#include <cstdio>
#include <string>

#include "midi/message.h"

inline std::string Hex(const ML::Bytes& bytes) {
  std::string text;
  char digits[4];
  for (unsigned char b : bytes) {
    std::snprintf(digits, sizeof digits, "%02X ", b);
    text += digits;
  }
  if (!text.empty()) text.pop_back();
  return text;
}
