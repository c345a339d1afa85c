// Word access and the small per-sample helpers of the voice routine.
//
// The simulator's data memory is made of 16-byte words whose first float is
// the value. The voice code addresses a block by word index, exactly as the
// DSP program does, so that every read and write lands on the same word.
#pragma once

#include <cstdint>
#include <cstring>

struct VoiceWords {
  float* first;  // first float of word 0
  float& operator[](int k) const { return first[4 * k]; }
};

namespace voice_detail {

// -1 unless x >= -1 (so NaN gives -1), else the smaller of x and 1.
inline float ClampUnit(float x) {
  if (!(x >= -1.0f)) return -1.0f;
  return x < 1.0f ? x : 1.0f;
}

// p if p > q, else q; p if p < q, else q.
inline float Larger(float p, float q) { return p > q ? p : q; }
inline float Smaller(float p, float q) { return p < q ? p : q; }

// A switch word s blends a and b as (s*a - s*b) + b, not simplified.
inline float Blend(float s, float a, float b) { return ((s * a) - (s * b)) + b; }

inline bool SameBits(float a, float b) {
  uint32_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

// Memo of a pure function of one float, kept in the three spare floats of
// state word k (its value float is left to the word's own use): the key, the
// result and a mark that the entry is filled. State clearing empties it, and
// the constants the function reads change only together with a clearing.
template <class F>
inline float Memo(VoiceWords w, int k, float key, F compute) {
  float* spare = &w[k] + 1;
  if (spare[2] == 1.0f && SameBits(spare[0], key)) return spare[1];
  const float r = compute(key);
  spare[0] = key;
  spare[1] = r;
  spare[2] = 1.0f;
  return r;
}

}  // namespace voice_detail
