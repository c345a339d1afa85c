#pragma once
// 32-bit float WAV files, and the level figures printed for them.
#include <cstdint>
#include <string>
#include <vector>

namespace VstHost {

// The file image of `interleaved` (frames x channels samples). Empty when the sizes do not
// fit a WAV file's 32-bit lengths or channels/rate are out of range.
std::vector<uint8_t> EncodeWavFloat32(const std::vector<float>& interleaved, int channels,
                                      int sampleRate);
bool WriteWavFloat32(const std::string& path, const std::vector<float>& interleaved, int channels,
                     int sampleRate, std::string& error);

struct Levels {
  float peak = 0.0f;  // largest magnitude
  double rms = 0.0;  // over every sample of every channel
};
Levels MeasureLevels(const std::vector<float>& samples);

}  // namespace VstHost
