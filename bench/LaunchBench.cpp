// Launch to the game procedure, wall time: the application, the table, the scripts, the map
// scene with its navigation mesh, frames run back to back (no service: its requests fail at
// once). Each repetition is one launch from a fresh data directory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "support/BenchSupport.h"
#include "support/HeadlessGame.h"

namespace {

void BM_LaunchToGameProcedure(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto game = std::make_unique<benchsupport::HeadlessGame>("launch");
    const auto end = std::chrono::steady_clock::now();
    if (!game->Started()) {
      state.SkipWithError("the game did not start");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}
BENCHMARK(BM_LaunchToGameProcedure)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(10)
    ->ComputeStatistics("p99", benchsupport::Percentile99)
    ->ReportAggregatesOnly(true);

}  // namespace
