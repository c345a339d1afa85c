/*
 * Checks the float WAV encoder byte by byte against its 58-byte header layout, as well as its
 * refusals, the file it writes and the level figures. Fields are read back little-endian with the
 * local Le32, Le16 and Tag helpers, independent of the writer's own Put helpers.
 */
#include "tools/vsthost/wav_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace VstHost {
namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}
uint32_t Le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
std::string Tag(const std::vector<uint8_t>& b, size_t at) {
  return std::string(reinterpret_cast<const char*>(&b[at]), 4);
}

TEST(WavWriter, FloatFileLayout) {
  const std::vector<float> samples = {0.5f, -0.25f, 1.0f, -1.0f, 0.0f, 0.125f};
  const std::vector<uint8_t> wav = EncodeWavFloat32(samples, 2, 48000);
  // A 58-byte header plus 6 floats of 4 bytes each.
  ASSERT_EQ(wav.size(), 58u + 24u);
  struct Field {
    size_t at;
    uint32_t value;
    int bytes;
  } fields[] = {
      {4, 58 + 24 - 8, 4}, {16, 18, 4}, {20, 3, 2}, {22, 2, 2}, {24, 48000, 4}, {28, 384000, 4},
      {32, 8, 2},          {34, 32, 2}, {36, 0, 2}, {42, 4, 4}, {46, 3, 4},     {54, 24, 4},
  };
  // The pairs give RIFF size 74, fmt size 18, format 3, 2 channels, 48000 Hz, byte rate 384000,
  // block align 8, 32 bits, extension 0, fact size 4 holding 3 frames, and data size 24.
  for (const Field& f : fields)
    EXPECT_EQ(f.bytes == 4 ? Le32(wav, f.at) : Le16(wav, f.at), f.value) << "offset " << f.at;
  EXPECT_EQ(Tag(wav, 0), "RIFF");
  EXPECT_EQ(Tag(wav, 8), "WAVE");
  EXPECT_EQ(Tag(wav, 12), "fmt ");
  EXPECT_EQ(Tag(wav, 38), "fact");
  EXPECT_EQ(Tag(wav, 50), "data");
  for (size_t i = 0; i < samples.size(); ++i) {
    float s;
    // Samples start right after the 58-byte header and must come back bit for bit.
    const uint32_t bits = Le32(wav, 58 + 4 * i);
    std::memcpy(&s, &bits, 4);
    EXPECT_EQ(s, samples[i]) << i;
  }
}

// The cases are zero channels, 65 channels, rate 0, and 5 samples that do not fill whole 2-channel
// frames.
TEST(WavWriter, RefusesWhatNoFileCanHold) {
  struct Case {
    size_t samples;
    int channels, rate;
  } cases[] = {{6, 0, 48000}, {6, 65, 48000}, {6, 2, 0}, {5, 2, 48000}};
  for (const Case& c : cases)
    EXPECT_TRUE(EncodeWavFloat32(std::vector<float>(c.samples), c.channels, c.rate).empty())
        << c.channels << " " << c.rate;
  // No audio is still a valid file.
  EXPECT_EQ(EncodeWavFloat32({}, 1, 44100).size(), 58u);
}

TEST(WavWriter, WritesTheImageToDisk) {
  const std::vector<float> samples = {0.1f, 0.2f, 0.3f};
  const std::string path = VELTRA_TEST_TMP_DIR "/wav_writer_test.wav";
  std::string error;
  ASSERT_TRUE(WriteWavFloat32(path, samples, 1, 44100, error)) << error;
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> read((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  // The file on disk must be exactly the encoder's image.
  EXPECT_EQ(read, EncodeWavFloat32(samples, 1, 44100));
  // A path inside a directory that does not exist must fail and leave an error message.
  EXPECT_FALSE(WriteWavFloat32(VELTRA_TEST_TMP_DIR "/no-such-dir/x.wav", samples, 1, 44100, error));
  EXPECT_FALSE(error.empty());
}

TEST(WavWriter, Levels) {
  const Levels silent = MeasureLevels({});
  EXPECT_EQ(silent.peak, 0.0f);
  EXPECT_EQ(silent.rms, 0.0);
  const Levels l = MeasureLevels({0.5f, -1.0f, 0.5f, 0.0f});
  EXPECT_EQ(l.peak, 1.0f);
  // The squares 0.25 + 1 + 0.25 + 0 sum to 1.5 over 4 samples.
  EXPECT_DOUBLE_EQ(l.rms, std::sqrt(1.5 / 4));
}

}  // namespace
}  // namespace VstHost
