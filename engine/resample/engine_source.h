#pragma once
#include <cstdint>

// What the sample-rate converter pulls engine-rate audio from: the render engine
// implements it. Render fills frameCount frames (frameCount >= 1) of each of the
// channelCount buffers, continuing the engine's output where the last call ended.
class IEngineSource {
 public:
  virtual ~IEngineSource() = default;
  virtual void Render(float** channels, int32_t channelCount, int32_t frameCount) = 0;
};
