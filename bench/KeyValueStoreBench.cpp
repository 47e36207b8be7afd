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

namespace {

// A private data directory removed when the benchmark ends.
class ScratchDir {
 public:
  ScratchDir() {
    std::random_device rd;
    m_path = std::filesystem::temp_directory_path() /
             ("stackworks-bench-kv-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(m_path);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

double Percentile99(const std::vector<double>& values) {
  if (values.empty()) return 0.0;
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  const size_t rank = static_cast<size_t>(0.99 * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[rank];
}

void BM_KeyValueStoreSave100KbString(benchmark::State& state) {
  static ScratchDir dir;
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
    ->ComputeStatistics("p99", Percentile99)
    ->ReportAggregatesOnly(true);

}  // namespace
