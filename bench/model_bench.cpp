// Script reading and value encoding of the parameter model.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "qel/model/monitor_out.h"
#include "qel/model/system.h"
#include "qel/model/value_kind.h"

namespace {

// Reads the whole script file in binary mode into one string; it runs once per benchmark, outside
// the timed loop.
std::string LoadScript() {
  std::ifstream file(VELTRA_MODEL_SCRIPT, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void BM_ReadScript(benchmark::State& state) {
  const std::string script = LoadScript();
  GT::CTextOutString monitor;
  // Monitor text is sent to a local string for the run and detached with nullptr before that
  // string goes out of scope.
  SetMonitorTextOut(&monitor);
  for (auto _ : state) {
    std::istringstream in(script);
    benchmark::DoNotOptimize(CQelSystem::GetInstance().ReadScript(in));
    // Clearing after each read makes every pass parse into the same empty state instead of into
    // definitions left by the previous pass.
    CQelSystem::GetInstance().ClearDefinitions();
  }
  SetMonitorTextOut(nullptr);
  // Iterations times script size gives parse throughput in bytes per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(script.size()));
}
BENCHMARK(BM_ReadScript);

void BM_EncodeDecodeInt8x4(benchmark::State& state) {
  uint8_t bytes[8];
  int32_t n = 12345;
  for (auto _ : state) {
    QelValueKind::EncodeNumber(QelValueKind::Int8x4, n, bytes);
    // Feeding the decoded value plus one into the next encode chains the iterations, so no round
    // trip can be skipped or hoisted.
    n = QelValueKind::DecodeNumber(QelValueKind::Int8x4, bytes, true) + 1;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_EncodeDecodeInt8x4);

}  // namespace
