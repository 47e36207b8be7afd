// A steady frame of the real game with 60 hired carrying staff (and with one) on their shipped
// trees and navigation agents, fetching goods in the workshop and handing them to its workbenches.
// Reports the time per frame and every operator new per frame (target: none).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "engine/app/Application.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/scene/Transform.h"
#include "game/backend/ClientConfig.h"
#include "game/map/MapEntityMark.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/TransType.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameLauncher.h"
#include "game/procedure/ProcedureTestGame.h"
#include "game/staff/CarryItemStaffEntityLogic.h"
#include "game/staff/StaffScene.h"
#include "support/alloc/AllocationCounter.h"

namespace {

namespace fs = std::filesystem;

// The workshop's second machine and two more workbenches, so the staff spread out.
constexpr int kPositions[] = {3, 5, 8};
constexpr int kHr = 6;

fs::path ContentRoot() {
  for (fs::path dir = engine::Paths::ExecutableDir(); !dir.empty(); dir = dir.parent_path()) {
    if (fs::is_directory(dir / "content" / "config")) return dir / "content";
    if (dir == dir.parent_path()) break;
  }
  return "content";
}

void Unlock(int posId) {
  game::PlayerDataMgr::Instance()->PosUnlockDataMgr().UnlockPos(posId);
  game::MapEntityMgr::Instance()->UnLockPos(posId);
}

void BM_HiredStaffFrame(benchmark::State& state) {
  const int kStaff = static_cast<int>(state.range(0));
  const fs::path dataDir = fs::temp_directory_path() / "stackworks-bench-hiredstaff";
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
  for (int pos : kPositions) Unlock(pos);
  Unlock(kHr);
  driver.RunFrames(2);
  // The station hired one; the rest are shown the way it shows them.
  const engine::Vector3 birth = game::MapEntityMgr::Instance()
                                    ->GetMark(kHr)
                                    ->GetTrans(game::TransType::CarryStaffBirthPos)
                                    ->position();
  const std::string asset = "Assets/Res/EntityRes/CarryStaff";
  for (int i = game::CarryItemStaffEntityLogic::ShownCount(); i < kStaff; ++i)
    game::StaffScene::ShowCarryItemStaff(0, asset, game::StaffScene::BirthPosition(birth), nullptr);
  // A minute and a half of work: every tree has run its whole loop several times.
  driver.RunFrames(60 * 90);
  if (game::CarryItemStaffEntityLogic::ShownCount() != kStaff) {
    state.SkipWithError("the staff were not shown");
    return;
  }
  int64_t frames = 0;
  AllocationCounter::Start();
  for (auto _ : state) {
    driver.RunFrames(1);
    ++frames;
  }
  const long allocations = AllocationCounter::Stop();
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(frames));
  state.counters["staff"] = benchmark::Counter(kStaff);
  launcher.reset();
  app.reset();
  fs::remove_all(dataDir, ec);
}
// 60 staff, and the one the station hires alone for comparison.
BENCHMARK(BM_HiredStaffFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000)->Arg(60)->Arg(1);

}  // namespace
