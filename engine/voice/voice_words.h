// Word access and the small per-sample helpers of the voice routine.
//
// The simulator's data memory is made of 16-byte words whose first float is
// the value. The voice code addresses a block by word index, exactly as the
// DSP program does, so that every read and write lands on the same word.
#pragma once

#include <cstdint>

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

}  // namespace voice_detail
