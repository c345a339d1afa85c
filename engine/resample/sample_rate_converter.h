#pragma once
// Converts the engine's stereo output from the engine rate to the host's rate.
//
// The conversion is a rational up-by-L, down-by-M polyphase FIR (source x L = host x M)
// with fixed kernels, chosen from a table of rate pairs. Engine frames are pulled from an
// IEngineSource on demand, as many as the filter still needs for the block asked for.
// Equal rates pass straight through; pairs the table does not convert give silence.
//
// Everything is allocated when the converter is made: choosing a rate pair and
// converting a block of any length never allocate (a block that needs more engine
// frames than the history holds is converted in slices).
#include <cstdint>
#include <span>
#include <vector>

#include "engine/resample/engine_source.h"

class CSampleRateConverter {
 public:
  using Routine = void (CSampleRateConverter::*)(float** outputs, int32_t channelCount,
                                                 int32_t frameCount, IEngineSource& engine);

  // One rate pair. Positions of a converting row run on the up-sampled grid
  // (source x L); kernel is null for rows that do not filter.
  struct RateRow {
    uint32_t sourceRate;
    uint32_t hostRate;
    uint32_t up;  // L
    uint32_t down;  // M
    const std::span<const float>* kernel;
    Routine routine;
  };

  // Engine frames the history takes in at once beyond what the filter keeps.
  static constexpr int32_t kFreshFrames = 4096;

  // Rates 96000 and 96000; no row is selected until a rate is set, and until then
  // Process writes silence.
  CSampleRateConverter();

  // Store the rate and select the matching row. A successful selection restarts the
  // conversion from a zero history; false means the pair is not in the table and every
  // block is silent (the engine is not rendered).
  bool SetSourceRate(int32_t rate);
  bool SetHostRate(int32_t rate);

  // Writes frameCount host-rate frames into each of channelCount buffers through the
  // selected row. Nothing happens when either count is 0 or less. A converting row holds
  // two channels of history; further channels get silence.
  void Process(float** outputs, int32_t channelCount, int32_t frameCount, IEngineSource& engine);

  // The selected row (the terminator after a failed selection; null before any).
  const RateRow* Row() const { return m_row; }
  // Every row of the table, without the terminator.
  static std::span<const RateRow> RateRows();

 private:
  static constexpr int32_t kHistoryChannels = 2;

  bool SelectRow();
  void ConvertPolyphase(float** outputs, int32_t channelCount, int32_t frameCount,
                        IEngineSource& engine);
  void PassThrough(float** outputs, int32_t channelCount, int32_t frameCount,
                   IEngineSource& engine);
  void FillSilence(float** outputs, int32_t channelCount, int32_t frameCount,
                   IEngineSource& engine);
  void ConvertBlock(float* const* outputs, int32_t channelCount, int32_t frameCount,
                    IEngineSource& engine);

  static const RateRow kRateTable[];

  const RateRow* m_row = nullptr;
  int32_t m_sourceRate = 96000;
  int32_t m_hostRate = 96000;
  std::span<const float> m_kernel;  // the row's kernel, every value multiplied by L
  int32_t m_paddedTaps = 0;  // P: kernel length rounded up to a multiple of L
  int32_t m_sliceFrames = 0;  // output frames whose engine frames fit the history at once
  std::vector<float> m_history[kHistoryChannels];  // sized for every row when made
  int32_t m_historyLength = 0;
  // Per channel, how many of the newest history frames are exactly zero: once
  // every frame the filter reads is, the output is +0 without filtering.
  int32_t m_zeroRun[kHistoryChannels] = {};
  int32_t m_inputPosition = 0;  // W: one input step after the newest history sample
  int32_t m_outputPosition = 0;  // T: position of the next output frame
};
