/*
 * Builds a 32-bit float WAV image in memory, writes it to disk, and measures peak and RMS levels.
 * EncodeWavFloat32 checks the sizes, then appends the RIFF, fmt, fact and data chunks through the
 * little-endian Put helpers. WriteWavFloat32 only encodes and writes that image, turning an empty
 * image into an error; MeasureLevels stands apart from both.
 */
#include "tools/vsthost/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace VstHost {
namespace {

// Appends the four characters of a chunk tag, without the string's terminating zero.
void Put(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Little-endian: the low half goes first, and each half puts its low byte first.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> EncodeWavFloat32(const std::vector<float>& interleaved, int channels,
                                      int sampleRate) {
  // Refuses channel counts outside 1..64, a rate below 1, and a sample count that is not a whole
  // number of frames, such as 5 samples in 2 channels.
  if (channels < 1 || channels > 64 || sampleRate < 1 || interleaved.size() % channels != 0)
    return {};
  // Header: RIFF (12) + fmt with extension size (26) + fact (12) + data head (8).
  constexpr uint64_t kHeader = 58;
  const uint64_t dataBytes = uint64_t{interleaved.size()} * 4;
  // The RIFF size field counts everything after its own 8 bytes and must fit 32 bits; the smaller
  // data length then fits as well.
  if (kHeader + dataBytes - 8 > 0xFFFFFFFFu) return {};
  const uint32_t frames = static_cast<uint32_t>(interleaved.size() / channels);
  std::vector<uint8_t> out;
  out.reserve(kHeader + dataBytes);
  Put(out, "RIFF");
  Put32(out, static_cast<uint32_t>(kHeader + dataBytes - 8));
  Put(out, "WAVE");
  Put(out, "fmt ");
  Put32(out, 18);
  Put16(out, 3);  // IEEE float
  Put16(out, static_cast<uint32_t>(channels));
  Put32(out, static_cast<uint32_t>(sampleRate));
  // Byte rate and block align use 4 bytes per sample: 48000 Hz stereo gives 384000 and 8.
  Put32(out, static_cast<uint32_t>(sampleRate) * 4u * static_cast<uint32_t>(channels));
  Put16(out, 4u * static_cast<uint32_t>(channels));
  Put16(out, 32);
  // An extension size of 0 makes the fmt chunk 18 bytes.
  Put16(out, 0);
  // Formats other than integer PCM carry their frame count.
  Put(out, "fact");
  Put32(out, 4);
  Put32(out, frames);
  Put(out, "data");
  Put32(out, static_cast<uint32_t>(dataBytes));
  for (float s : interleaved) {
    uint32_t bits;
    std::memcpy(&bits, &s, 4);
    Put32(out, bits);
  }
  return out;
}

bool WriteWavFloat32(const std::string& path, const std::vector<float>& interleaved, int channels,
                     int sampleRate, std::string& error) {
  const std::vector<uint8_t> image = EncodeWavFloat32(interleaved, channels, sampleRate);
  // An unencodable image and each stream failure set error and return false through the comma
  // expression.
  if (image.empty()) return error = "audio does not fit a WAV file", false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return error = "cannot create " + path, false;
  out.write(reinterpret_cast<const char*>(image.data()),
            static_cast<std::streamsize>(image.size()));
  out.close();
  if (!out) return error = "cannot write " + path, false;
  return true;
}

Levels MeasureLevels(const std::vector<float>& samples) {
  Levels levels;
  double sum = 0.0;
  for (float s : samples) {
    levels.peak = std::max(levels.peak, std::fabs(s));
    sum += static_cast<double>(s) * s;
  }
  // With no samples the RMS stays 0 rather than dividing by zero; the peak is taken over
  // magnitudes.
  if (!samples.empty()) levels.rms = std::sqrt(sum / static_cast<double>(samples.size()));
  return levels;
}

}  // namespace VstHost
