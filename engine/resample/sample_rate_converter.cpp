#include "engine/resample/sample_rate_converter.h"

#include <algorithm>

#include "engine/resample/fir_kernels.h"

namespace {

// Positions are 32-bit: huge blocks are converted in slices so that T and W cannot overflow.
constexpr int32_t kMaxBlock = 65536;
constexpr int32_t kWrapBase = 0x40000000;

// Output frame j stands at up-sampled position t = first + j x M; history sample m at
// base + m x L. Its value is the symmetric filter centred on t over the zero-stuffed
// input, summed in single precision in a fixed order. The channels share the walk over
// the taps, each with its own sum.
template <int32_t Channels>
void Filter(const float* const* inputs, float* const* outputs, const float* taps, int32_t length,
            int32_t up, int32_t down, int32_t first, int32_t base, int32_t frameCount) {
  for (int32_t j = 0; j < frameCount; ++j) {
    const int32_t t = j * down + first;
    const int32_t phase = t % up;
    float sum[Channels] = {};
    // Input at and after t, nearest first (distance 0 counts here)...
    int32_t k = phase == 0 ? 0 : up - phase;
    for (int32_t i = (t + k - base) / up; k < length; k += up, ++i)
      for (int32_t c = 0; c < Channels; ++c) sum[c] += inputs[c][i] * taps[k];
    // ...then input strictly before t, nearest first.
    k = phase == 0 ? up : phase;
    for (int32_t i = (t - k - base) / up; k < length; k += up, --i)
      for (int32_t c = 0; c < Channels; ++c) sum[c] += taps[k] * inputs[c][i];
    for (int32_t c = 0; c < Channels; ++c) outputs[c][j] = sum[c];
  }
}

}  // namespace

#define VELTRA_POLY &CSampleRateConverter::ConvertPolyphase
#define VELTRA_PASS &CSampleRateConverter::PassThrough
#define VELTRA_SILENT &CSampleRateConverter::FillSilence

// Source, host, L, M, kernel, routine. A kernel serves every row whose
// source x L / min(source, host) equals its R.
constinit const CSampleRateConverter::RateRow CSampleRateConverter::kRateTable[] = {
    {96000, 11025, 147, 1280, nullptr, VELTRA_SILENT},
    {96000, 22050, 147, 640, nullptr, VELTRA_SILENT},
    {96000, 44100, 588, 1280, &FirKernel1280x13257, VELTRA_POLY},
    {96000, 48000, 4, 8, &FirKernel8x84, VELTRA_POLY},
    {96000, 88200, 147, 160, &FirKernel160x1658, VELTRA_POLY},
    {96000, 96000, 1, 1, nullptr, VELTRA_PASS},
    {96000, 176400, 147, 80, &FirKernel147x1524, VELTRA_POLY},
    {96000, 192000, 4, 2, &FirKernel4x43, VELTRA_POLY},
    {96000, 384000, 4, 1, &FirKernel4x43, VELTRA_POLY},
    // The engine also runs at 88200. Halving and doubling use the R = 4 kernel at
    // L = 2 and L = 4; 192000 and 384000 have kernels of their own.
    {88200, 11025, 1, 8, nullptr, VELTRA_SILENT},
    {88200, 22050, 1, 4, nullptr, VELTRA_SILENT},
    {88200, 44100, 2, 4, &FirKernel4x43, VELTRA_POLY},
    {88200, 48000, 80, 147, &FirKernel147x1524, VELTRA_POLY},
    {88200, 88200, 1, 1, nullptr, VELTRA_PASS},
    {88200, 96000, 160, 147, &FirKernel160x1658, VELTRA_POLY},
    {88200, 176400, 4, 2, &FirKernel4x43, VELTRA_POLY},
    {88200, 192000, 320, 147, &FirKernel320x3315, VELTRA_POLY},
    {88200, 384000, 640, 147, &FirKernel640x6629, VELTRA_POLY},
    {48000, 11025, 147, 640, nullptr, VELTRA_SILENT},
    {48000, 22050, 147, 320, nullptr, VELTRA_SILENT},
    {48000, 44100, 1176, 1280, &FirKernel1280x13257, VELTRA_POLY},
    {48000, 48000, 1, 1, nullptr, VELTRA_PASS},
    {48000, 88200, 147, 80, &FirKernel147x1524, VELTRA_POLY},
    {48000, 96000, 8, 4, &FirKernel8x84, VELTRA_POLY},
    {48000, 176400, 147, 40, &FirKernel147x1524, VELTRA_POLY},
    {48000, 192000, 8, 2, &FirKernel8x84, VELTRA_POLY},
    {48000, 384000, 8, 1, &FirKernel8x84, VELTRA_POLY},
    {44100, 11025, 1, 4, nullptr, VELTRA_SILENT},
    {44100, 22050, 1, 2, nullptr, VELTRA_SILENT},
    {44100, 44100, 1, 1, nullptr, VELTRA_PASS},
    {44100, 48000, 1280, 1176, &FirKernel1280x13257, VELTRA_POLY},
    {44100, 88200, 1280, 640, &FirKernel1280x13257, VELTRA_POLY},
    {44100, 96000, 1280, 588, &FirKernel1280x13257, VELTRA_POLY},
    {44100, 176400, 1280, 320, &FirKernel1280x13257, VELTRA_POLY},
    {44100, 192000, 1280, 294, &FirKernel1280x13257, VELTRA_POLY},
    {44100, 384000, 1280, 147, &FirKernel1280x13257, VELTRA_POLY},
    // Terminator: selected when no row matches; never matched itself.
    {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, nullptr, VELTRA_SILENT},
};

#undef VELTRA_POLY
#undef VELTRA_PASS
#undef VELTRA_SILENT

namespace {

// Every converting row's kernel, scaled by its L, and the longest history any
// row keeps; built once, by the first converter made.
struct ScaledKernels {
  std::vector<std::vector<float>> byRow;
  int32_t longestKeep = 0;
};

const ScaledKernels& Kernels(std::span<const CSampleRateConverter::RateRow> rows) {
  static const ScaledKernels kernels = [rows] {
    ScaledKernels k;
    k.byRow.resize(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
      if (!rows[r].kernel) continue;
      const std::span<const float> taps = *rows[r].kernel;
      const auto up = static_cast<int32_t>(rows[r].up);
      const float scale = static_cast<float>(up);
      k.byRow[r].resize(taps.size());
      for (size_t t = 0; t < taps.size(); ++t) k.byRow[r][t] = scale * taps[t];
      const int32_t stretch = (static_cast<int32_t>(taps.size()) + up - 1) / up;
      k.longestKeep = std::max(k.longestKeep, 2 * stretch);
    }
    return k;
  }();
  return kernels;
}

}  // namespace

CSampleRateConverter::CSampleRateConverter() {
  const ScaledKernels& kernels = Kernels(RateRows());
  for (std::vector<float>& h : m_history)
    h.assign(static_cast<size_t>(kernels.longestKeep + kFreshFrames), 0.0f);
}

std::span<const CSampleRateConverter::RateRow> CSampleRateConverter::RateRows() {
  return {kRateTable, std::size(kRateTable) - 1};
}

bool CSampleRateConverter::SetSourceRate(int32_t rate) {
  m_sourceRate = rate;
  return SelectRow();
}

bool CSampleRateConverter::SetHostRate(int32_t rate) {
  m_hostRate = rate;
  return SelectRow();
}

bool CSampleRateConverter::SelectRow() {
  const RateRow* match = nullptr;
  for (const RateRow& r : RateRows()) {
    if (static_cast<int64_t>(r.sourceRate) == m_sourceRate &&
        static_cast<int64_t>(r.hostRate) == m_hostRate) {
      match = &r;
      break;
    }
  }
  if (!match) {
    // Silence until a pair of the table is set; the histories keep their contents.
    m_row = &kRateTable[std::size(kRateTable) - 1];
    m_kernel = {};
    m_paddedTaps = 0;
    m_sliceFrames = 0;
    m_inputPosition = 0;
    m_outputPosition = 0;
    return false;
  }
  m_row = match;
  const size_t index = static_cast<size_t>(m_row - kRateTable);
  m_kernel = Kernels(RateRows()).byRow[index];
  const int32_t up = static_cast<int32_t>(m_row->up);
  const int32_t down = static_cast<int32_t>(m_row->down);
  const int32_t length = static_cast<int32_t>(m_kernel.size());
  const int32_t stretch = (length + up - 1) / up;
  m_paddedTaps = stretch * up;
  // A block of n output frames needs at most ceil(n x M / L) new engine frames.
  m_sliceFrames = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{kFreshFrames} * up / std::max(down, 1), 1, kMaxBlock));
  m_historyLength = 2 * stretch;
  for (std::vector<float>& h : m_history) std::fill_n(h.begin(), m_historyLength, 0.0f);
  for (int32_t& run : m_zeroRun) run = m_historyLength;
  m_inputPosition = 2 * m_paddedTaps;
  m_outputPosition = m_paddedTaps;
  return true;
}

void CSampleRateConverter::Process(float** outputs, int32_t channelCount, int32_t frameCount,
                                   IEngineSource& engine) {
  if (outputs == nullptr || channelCount <= 0 || frameCount <= 0) return;
  if (m_row == nullptr) {
    FillSilence(outputs, channelCount, frameCount, engine);
    return;
  }
  (this->*m_row->routine)(outputs, channelCount, frameCount, engine);
}

void CSampleRateConverter::PassThrough(float** outputs, int32_t channelCount, int32_t frameCount,
                                       IEngineSource& engine) {
  engine.Render(outputs, channelCount, frameCount);
}

void CSampleRateConverter::FillSilence(float** outputs, int32_t channelCount, int32_t frameCount,
                                       IEngineSource&) {
  for (int32_t c = 0; c < channelCount; ++c) std::fill_n(outputs[c], frameCount, 0.0f);
}

void CSampleRateConverter::ConvertPolyphase(float** outputs, int32_t channelCount,
                                            int32_t frameCount, IEngineSource& engine) {
  // Only two channels have a history: silence for the rest rather than reads past it.
  for (int32_t c = kHistoryChannels; c < channelCount; ++c)
    std::fill_n(outputs[c], frameCount, 0.0f);
  const int32_t channels = std::min(channelCount, kHistoryChannels);
  float* slices[kHistoryChannels] = {};
  for (int32_t done = 0; done < frameCount;) {
    const int32_t n = std::min(frameCount - done, m_sliceFrames);
    for (int32_t c = 0; c < channels; ++c) slices[c] = outputs[c] + done;
    ConvertBlock(slices, channels, n, engine);
    done += n;
  }
}

void CSampleRateConverter::ConvertBlock(float* const* outputs, int32_t channelCount,
                                        int32_t frameCount, IEngineSource& engine) {
  const int32_t up = static_cast<int32_t>(m_row->up);
  const int32_t down = static_cast<int32_t>(m_row->down);
  const int32_t length = static_cast<int32_t>(m_kernel.size());
  const int32_t keep = 2 * m_paddedTaps / up;

  // Engine frames still missing behind the history for this block. When earlier blocks
  // already rendered far enough ahead the deficit is 0 or less and nothing is rendered:
  // rounding such a deficit would render a spare frame (later reads would then start
  // before the kept history) or even a negative count.
  const int32_t deficit = m_outputPosition + frameCount * down + m_paddedTaps - m_inputPosition;
  const int32_t fresh = deficit > 0 ? deficit / up + (deficit % up != 0 ? 1 : 0) : 0;

  // Keep the newest 2P / L frames at the front and make room for the fresh ones
  // (the slice length keeps them within the history).
  if (m_historyLength > keep)
    for (std::vector<float>& h : m_history)
      std::copy(h.begin() + (m_historyLength - keep), h.begin() + m_historyLength, h.begin());
  m_historyLength = keep + fresh;
  if (fresh != 0) {
    float* targets[kHistoryChannels] = {m_history[0].data() + keep, m_history[1].data() + keep};
    engine.Render(targets, channelCount, fresh);
    m_inputPosition += fresh * up;
    for (int32_t c = 0; c < kHistoryChannels; ++c) {
      // A channel not rendered now holds frames of another time: no run.
      if (c >= channelCount) {
        m_zeroRun[c] = 0;
        continue;
      }
      const float* f = targets[c];
      int32_t zeros = 0;
      while (zeros < fresh && f[fresh - 1 - zeros] == 0.0f) ++zeros;
      m_zeroRun[c] = zeros == fresh ? std::min(m_zeroRun[c], kMaxBlock) + fresh : zeros;
    }
  }
  // History sample m sits at base + m x L.
  const int32_t base = m_inputPosition - (keep + fresh) * up;

  // Every product of a zero history is a zero, and a sum of zeros from +0 is +0.
  bool silent = true;
  for (int32_t c = 0; c < channelCount; ++c) silent = silent && m_zeroRun[c] >= keep + fresh;

  const float* inputs[kHistoryChannels] = {m_history[0].data(), m_history[1].data()};
  if (silent)
    for (int32_t c = 0; c < channelCount; ++c) std::fill_n(outputs[c], frameCount, 0.0f);
  else if (channelCount == 2)
    Filter<2>(inputs, outputs, m_kernel.data(), length, up, down, m_outputPosition, base,
              frameCount);
  else
    Filter<1>(inputs, outputs, m_kernel.data(), length, up, down, m_outputPosition, base,
              frameCount);

  // Keep both positions small; moving them by a multiple of L x M changes neither their
  // distance nor their phases.
  m_outputPosition += frameCount * down;
  const int32_t wrap = kWrapBase - kWrapBase % (up * down);
  while (m_outputPosition >= 2 * m_paddedTaps + wrap) {
    m_outputPosition -= wrap;
    m_inputPosition -= wrap;
  }
}
