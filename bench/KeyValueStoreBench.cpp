// Cost of saving the player's record: one KeyValueStore::Save that commits a 100 KB string
// (WAL mode, full syncs). Each repetition times one Save, so the aggregates are per Save:
// mean, median, stddev, cv and p99.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/framework/DeviceDatabase.h"
#include "engine/framework/KeyValueStore.h"
#include "support/BenchSupport.h"
#include "support/TempDir.h"

namespace {

void BM_KeyValueStoreSave100KbString(benchmark::State& state) {
  static testsupport::TempDir dir{"stackworks-bench-kv"};
  engine::DeviceDatabase db(dir.path());
  engine::KeyValueStore kv(db);
  std::string record(100 * 1024, '\0');
  std::mt19937 rng(17);
  for (char& c : record) c = static_cast<char>(rng());

  size_t round = 0;
  for (auto _ : state) {
    // A different record each time, as after a real game change.
    record[round++ % record.size()] ^= 0x5a;
    kv.SetString("playerData", record);
    const auto start = std::chrono::steady_clock::now();
    const bool saved = kv.Save();
    const auto end = std::chrono::steady_clock::now();
    if (!saved) {
      state.SkipWithError("Save failed");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(record.size()));
}

BENCHMARK(BM_KeyValueStoreSave100KbString)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1)
    ->Repetitions(200)
    ->ComputeStatistics("p99", benchsupport::Percentile99)
    ->ReportAggregatesOnly(true);

}  // namespace
