// A steady frame of the finished map: every position of the three areas open, every buff at its
// last level (the late-game record of the shipped table), three minutes played first so that
// piles and stacks fill, the player walking to and fro. Reports the median and 99th percentile
// of the logic time per frame, every operator new per frame on the frame thread (the counter
// is per thread: the store's commit thread and the HTTP client's network thread are not
// counted, the service is another process), and, for the slowest 1% of the frames, the mean
// time of each frame step ("slow1pct_<step>_us").
//
// The record changes once a second of game time (its total gold moves and its manager turns
// dirty), so the measured frames include the device save each second and the server save every
// ten seconds, answered by a real stackworks-service on loopback; device_saves and server_saves
// count them in the measured window.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "game/player/GamePlayMgr.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "support/BenchSupport.h"
#include "support/FrameStepTimes.h"
#include "support/HeadlessGame.h"
#include "support/LateGameText.h"
#include "support/ServicePeer.h"
#include "support/alloc/AllocationCounter.h"

namespace {

void BM_LateGameFrame(benchmark::State& state) {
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
  benchsupport::HeadlessGame game("lategame", text, service.BaseUrl());
  if (!game.Started()) {
    state.SkipWithError("the game did not start");
    return;
  }
  engine::HeadlessDriver& driver = game.Driver();
  int frame = 0;
  auto walk = [&] {
    if (game::GamePlayMgr* play = game::GamePlayMgr::Instance())
      play->RefreshPlayerMoveDir((frame++ / 120) % 2 == 0 ? engine::Vector2(1, 0)
                                                          : engine::Vector2(-1, 0));
  };
  int deviceSaves = 0;
  auto change = [&] {
    game::PlayerDataMgr* data = game::PlayerDataMgr::Instance();
    if (data == nullptr || frame % 60 != 0) return;
    Msg::NormalData& normal = *data->playerData().mutable_normaldata();
    normal.set_totalgold(normal.totalgold() + 1);
    data->NormalDataMgr().BDirty(true);
    ++deviceSaves;
  };
  for (int i = 0; i < 60 * 180; ++i) {
    change();
    walk();
    driver.RunFrames(1);
  }
  constexpr const char* kSaveApi = "api/Data/SaveUserBlockData";
  const int serverSavesBefore = service.RequestCount(kSaveApi);
  deviceSaves = 0;
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(state.max_iterations));
  benchsupport::FrameStepTimes steps(game.App(), static_cast<size_t>(state.max_iterations));
  AllocationCounter::Start();
  for (auto _ : state) {
    change();
    walk();
    const auto start = std::chrono::steady_clock::now();
    steps.BeginFrame();
    driver.RunFrames(1);
    steps.EndFrame();
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  const long allocations = AllocationCounter::Stop();
  // What the slowest 1% of the frames spent their time on, step by step (a step whose mean
  // there is under 1 us is left out).
  const benchsupport::FrameStepTimes::Frame slow = steps.SlowestMean(0.99);
  for (int s = 0; s < benchsupport::FrameStepTimes::kSteps; ++s)
    if (slow[s] >= 1.0)
      state.counters["slow1pct_" + benchsupport::FrameStepTimes::StepName(s) + "_us"] = slow[s];
  const double frames = static_cast<double>(micros.size());
  std::vector<double> sorted = micros;
  std::sort(sorted.begin(), sorted.end());
  state.counters["median_us"] = sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
  state.counters["p99_us"] = benchsupport::Percentile99(micros);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
  state.counters["device_saves"] = deviceSaves;
  state.counters["server_saves"] = service.RequestCount(kSaveApi) - serverSavesBefore;
}
BENCHMARK(BM_LateGameFrame)->Unit(benchmark::kMicrosecond)->Iterations(6000);

}  // namespace
