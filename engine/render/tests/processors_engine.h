// An engine that believes it may run on so many processors (0: the real
// count), so that a test chooses how many threads share the voices.
#pragma once

#include <cstdint>

#include "engine/params/part_chain.h"
#include "engine/render/wave_gen.h"

class ProcessorsEngine : public CWaveGen {
 public:
  explicit ProcessorsEngine(int32_t processors)
      : CWaveGen(DefaultPartChainFactory()), m_processors(processors) {}

 protected:
  int32_t UsableProcessors() const override {
    return m_processors > 0 ? m_processors : CWaveGen::UsableProcessors();
  }

 private:
  int32_t m_processors;
};
