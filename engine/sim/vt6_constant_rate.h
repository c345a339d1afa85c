#pragma once
// The rate a voice block's constant words are made for, and the size of that block: what the
// simulator and the constant tables agree on, apart from either.

inline constexpr int kVt6VoiceBlockWords = 1511;

struct Vt6ConstantRate {
  double fs;
  bool setA;
  // Each set at the rate it was made for is kept word for word rather than computed.
  bool IsOwnRate() const { return (setA && fs == 44100.0) || (!setA && fs == 96000.0); }
};
