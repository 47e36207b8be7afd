// The frame thread's share of one server save of the late-game record (every position of the
// three areas open, every buff at its last level): PlayerDataMgr::SavePlayerDataToServer in the
// whole game, headless, against a real stackworks-service on loopback. Each iteration changes
// the record, times the call on the frame thread, then runs frames until the answer has been
// delivered (outside the timed part). Reports the call's median and 99th percentile (wall), its
// mean CPU time on the frame thread, and the operator new calls on the frame thread per save,
// from the call to the delivered answer (the counter is per thread). The frames in between count
// too: with no warm-up played first, the filling piles and the coffee cups show there
// (STACKWORKS_ALLOC_BACKTRACE tells them apart).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "support/BenchSupport.h"
#include "support/HeadlessGame.h"
#include "support/LateGameText.h"
#include "support/ServicePeer.h"
#include "support/alloc/AllocationCounter.h"

namespace {

void BM_ServerSaveLateGameRecord(benchmark::State& state) {
  std::string error;
  const std::string text = benchsupport::LateGameText(&error);
  if (text.empty()) {
    state.SkipWithError(("no late-game record: " + error).c_str());
    return;
  }
  benchsupport::ServicePeer service;
  if (!service.Start()) {
    state.SkipWithError(("the game service did not start: " + service.Output()).c_str());
    return;
  }
  benchsupport::HeadlessGame game("serversave", text, service.BaseUrl());
  if (!game.Started()) {
    state.SkipWithError("the game did not start");
    return;
  }
  engine::HeadlessDriver& driver = game.Driver();
  engine::HttpClient& http = game::GameEntry::WebRequest();
  game::PlayerDataMgr* data = game::PlayerDataMgr::Instance();
  // The launch's own requests answered, and a first save made, before anything is measured.
  // The bound only stops a service that never answers (generous for runs under valgrind).
  auto settle = [&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do {
      driver.RunFrames(1);
    } while (http.PendingCount() > 0 && std::chrono::steady_clock::now() < deadline);
    return http.PendingCount() == 0;
  };
  data->SavePlayerDataToServer(true);
  if (!settle()) {
    state.SkipWithError("the service did not answer");
    return;
  }
  constexpr const char* kSaveApi = "api/Data/SaveUserBlockData";
  const int savesBefore = service.RequestCount(kSaveApi);

  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(state.max_iterations));
  long allocations = 0;
  double threadCpuSeconds = 0.0;
  for (auto _ : state) {
    Msg::NormalData& normal = *data->playerData().mutable_normaldata();
    normal.set_totalgold(normal.totalgold() + 1);
    AllocationCounter::Start();
    const double cpuStart = benchsupport::ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    data->SavePlayerDataToServer(true);
    const auto end = std::chrono::steady_clock::now();
    threadCpuSeconds += benchsupport::ThreadCpuSeconds() - cpuStart;
    const bool answered = settle();
    allocations += AllocationCounter::Stop();
    if (!answered) {
      state.SkipWithError("the service did not answer");
      break;
    }
    const double us = std::chrono::duration<double, std::micro>(end - start).count();
    micros.push_back(us);
    state.SetIterationTime(us * 1e-6);
  }
  std::vector<double> sorted = micros;
  std::sort(sorted.begin(), sorted.end());
  const double saves = static_cast<double>(std::max<size_t>(1, micros.size()));
  state.counters["median_us"] = sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
  state.counters["p99_us"] = benchsupport::Percentile99(micros);
  // The call's own CPU time on the frame thread (the wall time also holds any time the
  // machine gave other threads meanwhile).
  state.counters["frame_thread_cpu_us"] = 1e6 * threadCpuSeconds / saves;
  state.counters["allocs_per_save"] = static_cast<double>(allocations) / saves;
  state.counters["stored_saves"] = service.RequestCount(kSaveApi) - savesBefore;
  state.counters["record_text_chars"] = static_cast<double>(text.size());
  state.counters["server_save_pending"] = data->ServerSavePending() ? 1 : 0;
}
BENCHMARK(BM_ServerSaveLateGameRecord)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

}  // namespace
