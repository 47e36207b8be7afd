// A steady frame of the area-0 core loop in the real game: the shipped map and table, the
// machines full, the money piles paying, the player walking back and forth through the
// workshop. Reports the time per frame and every operator new per frame (target: none).
#include <benchmark/benchmark.h>

#include "game/player/GamePlayMgr.h"
#include "support/HeadlessGame.h"
#include "support/alloc/AllocationCounter.h"

namespace {

void BM_CoreLoopFrame(benchmark::State& state) {
  benchsupport::HeadlessGame game("coreloop");
  if (!game.Started()) {
    state.SkipWithError("the game did not start");
    return;
  }
  engine::HeadlessDriver& driver = game.Driver();
  // A minute of play fills the machines; the player then walks to and fro.
  driver.RunFrames(60 * 60);
  int frame = 0;
  auto walk = [&] {
    if (game::GamePlayMgr* play = game::GamePlayMgr::Instance())
      play->RefreshPlayerMoveDir((frame++ / 120) % 2 == 0 ? engine::Vector2(1, 0)
                                                          : engine::Vector2(-1, 0));
  };
  for (int i = 0; i < 600; ++i) {
    walk();
    driver.RunFrames(1);
  }
  int64_t frames = 0;
  AllocationCounter::Start();
  for (auto _ : state) {
    walk();
    driver.RunFrames(1);
    ++frames;
  }
  const long allocations = AllocationCounter::Stop();
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(frames));
}
BENCHMARK(BM_CoreLoopFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
