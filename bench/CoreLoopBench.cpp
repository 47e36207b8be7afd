// A steady frame of the area-0 core loop in the real game: the shipped map and table, the
// machines full, the money piles paying, the player walking back and forth through the
// workshop. Reports the time per frame and every operator new per frame (target: none).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>

#include "engine/app/Application.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "game/backend/ClientConfig.h"
#include "game/player/GamePlayMgr.h"
#include "game/procedure/GameLauncher.h"
#include "game/procedure/ProcedureTestGame.h"
#include "support/alloc/AllocationCounter.h"

namespace {

namespace fs = std::filesystem;

// The content root the build writes, beside the benchmark executable.
fs::path ContentRoot() {
  for (fs::path dir = engine::Paths::ExecutableDir(); !dir.empty(); dir = dir.parent_path()) {
    if (fs::is_directory(dir / "content" / "config")) return dir / "content";
    if (dir == dir.parent_path()) break;
  }
  return "content";
}

void BM_CoreLoopFrame(benchmark::State& state) {
  const fs::path dataDir = fs::temp_directory_path() / "stackworks-bench-coreloop";
  std::error_code ec;
  fs::remove_all(dataDir, ec);
  engine::ApplicationOptions options;
  options.dataDir = dataDir;
  options.contentRoot = ContentRoot();
  options.consoleLog = false;
  options.seed = 1;
  auto app = std::make_unique<engine::Application>(options);
  engine::Log::SetEngineLogEnabled(false);
  game::GameLaunchOptions launch;
  // No service: the client's requests fail at once on a closed loopback port.
  launch.clientConfig = game::ClientConfig::Load(
      ContentRoot() / "config" / "client.json", [](const char* name) -> std::optional<std::string> {
        const std::string variable = name;
        if (variable == game::ClientConfig::kServiceUrlEnv ||
            variable == game::ClientConfig::kServiceUrl2Env)
          return std::string("http://127.0.0.1:9/plimo/");
        return std::nullopt;
      });
  auto launcher = std::make_unique<game::GameLauncher>(*app, std::move(launch));
  engine::HeadlessDriver driver(*app);
  for (int i = 0; i < 60 * 30 && !launcher->IsIn<game::ProcedureTestGame>(); ++i)
    driver.RunFrames(1);
  if (!launcher->IsIn<game::ProcedureTestGame>()) {
    state.SkipWithError("the game did not start");
    return;
  }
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
  launcher.reset();
  app.reset();
  fs::remove_all(dataDir, ec);
}
BENCHMARK(BM_CoreLoopFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
