/*
 * Plays the game headless for a set stretch of game time, steered by an autopilot, and reports how
 * far the run got. RunSim locks the data directory, starts the application and the launcher, then
 * steps one frame at a time. After each step the collectors for milestones, guides and the
 * timeline compare the live player data with what they saw before, on a clock of frames run times
 * dt, not wall time. That data is reached through PlayerDataMgr's instance, so the closing figures
 * are taken before the launcher is destroyed. They end up in one JSON report, which also feeds the
 * printed summary.
 */
#include <fmt/format.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "apps/CliChecks.h"
#include "apps/Commands.h"
#include "engine/app/Application.h"
#include "engine/app/FrameStep.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/core/Log.h"
#include "engine/framework/DataDirLock.h"
#include "game/autopilot/Autopilot.h"
#include "game/autopilot/SimTimeline.h"
#include "game/backend/ClientConfig.h"
#include "game/playerdata/GuideDataMgr.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameLauncher.h"
#include "game/staff/CarryCoffeeStaffEntityLogic.h"
#include "game/staff/CarryItemStaffEntityLogic.h"

namespace apps {
namespace {

// The values here apply to options left out on the command line, except that --seconds is required
// and so replaces its 60. An empty reportFile means no report is written.
struct SimOptions {
  double seconds = 60.0;
  uint64_t seed = 1;
  float dt = engine::HeadlessDriver::kDefaultDt;
  std::string dataDir;
  std::string contentDir;
  std::string reportFile;
  bool quiet = false;
};

// What the player owns at a moment of the run; all zero before the player data is loaded.
struct Progress {
  int gold = 0;
  int totalGold = 0;
  nlohmann::json unlockedPositions = nlohmann::json::array();
  nlohmann::json areaUnlocks = nlohmann::json::array();
};

Progress ReadProgress() {
  Progress p;
  game::PlayerDataMgr* data = game::PlayerDataMgr::Instance();
  // The null instance is the normal case in early frames, so callers need no check of their own:
  // they get zeros and two empty arrays.
  if (!data) return p;
  p.gold = data->NormalDataMgr().GetGold();
  p.totalGold = data->NormalDataMgr().GetCompanyValue();
  const game::PosUnlockDataMgr& unlock = data->PosUnlockDataMgr();
  for (int posId : unlock.GetUnLockPos()) p.unlockedPositions.push_back(posId);
  // An area has two halves, plain and advanced, that open separately, and one entry is added per
  // open half. Two areas with both halves of the first and the plain half of the second open give
  // three entries.
  for (int area = 0; area < unlock.BigAreaCount(); ++area)
    for (bool adv : {false, true})
      if (unlock.IsUnlockArea(area, adv)) p.areaUnlocks.push_back({{"area", area}, {"adv", adv}});
  return p;
}

// When each tutorial guide started and finished, in game seconds, in the order they started
// (a guide finished in an earlier run of the save has only its finish, at 0). Checked every
// frame, so a guide's entry is found by its type and a finished guide is not looked at again.
struct GuideTimes {
  nlohmann::json list = nlohmann::json::array();
  Msg::GuideType running = Msg::None;
  // Both vectors are indexed by the enum value itself, hence Max + 1 slots; -1 marks a guide
  // without an entry in `list`.
  std::vector<int> entryOf = std::vector<int>(Msg::Max + 1, -1);  // index into `list`
  std::vector<bool> finished = std::vector<bool>(Msg::Max + 1, false);

  // Adds the entry on first request, which gives `list` its order. The reference points into the
  // array, so it must not be kept across a call that may add another entry and move the elements.
  nlohmann::json& Entry(Msg::GuideType type) {
    int& index = entryOf[static_cast<size_t>(type)];
    if (index < 0) {
      index = static_cast<int>(list.size());
      list.push_back({{"guide", Msg::GuideType_Name(type)}});
    }
    return list[static_cast<size_t>(index)];
  }

  void Check(double now) {
    game::PlayerDataMgr* data = game::PlayerDataMgr::Instance();
    if (!data) return;
    const game::GuideDataMgr& guide = data->GuideDataMgr();
    // Compared with the last seen guide, so a start is stamped when the active guide changes and
    // not again on each frame it stays active. This runs before the finish loop, so that loop
    // already finds the start of a guide first seen active in this same check.
    if (guide.currActiveGuideType != running) {
      running = guide.currActiveGuideType;
      if (running != Msg::None) Entry(running)["start"] = now;
    }
    for (int type = Msg::NewBie; type < Msg::Max; ++type) {
      const auto t = static_cast<Msg::GuideType>(type);
      if (finished[static_cast<size_t>(type)] || !guide.IsFinishGuide(t)) continue;
      finished[static_cast<size_t>(type)] = true;
      nlohmann::json& g = Entry(t);
      // A guide seen active at 12.5 s and finished at 30 s gets start 12.5 and finish 30. One that
      // is already finished but was never seen active gets finish 0 and no start.
      if (!g.contains("finish")) g["finish"] = g.contains("start") ? now : 0.0;
    }
  }

  // `list` also holds guides that started but did not finish, so the "n of m guides finished" line
  // counts against the guides seen in this run, not against all guide types.
  int Finished() const {
    int n = 0;
    for (const nlohmann::json& g : list) n += g.contains("finish") ? 1 : 0;
    return n;
  }
};

// When each position and area half opened, in game seconds (the pacing the content aims at).
struct Milestones {
  // Position entries carry "posId", area entries carry "area" and "adv". AreaTimes tells them
  // apart by the "area" key, so a position entry must not gain one.
  nlohmann::json times = nlohmann::json::array();
  int positions = 0;
  int areas = 0;

  void Check(double now) {
    game::PlayerDataMgr* data = game::PlayerDataMgr::Instance();
    if (!data) return;
    const game::PosUnlockDataMgr& unlock = data->PosUnlockDataMgr();
    // The count is compared first, so the id list is fetched only when something has changed.
    if (unlock.GetUnLockPosCount() != positions) {
      const std::vector<int> ids = unlock.GetUnLockPos();
      // Relies on new ids being added at the end of the list. With three known and five now open,
      // the entries at index 3 and 4 are recorded, both with the same time. Positions already open
      // in a loaded save are recorded at the first check that sees them.
      for (size_t i = static_cast<size_t>(positions); i < ids.size(); ++i)
        times.push_back({{"posId", ids[i]}, {"seconds", now}});
      positions = static_cast<int>(ids.size());
    }
    int opened = 0;
    for (int area = 0; area < unlock.BigAreaCount(); ++area)
      for (bool adv : {false, true})
        if (unlock.IsUnlockArea(area, adv)) {
          if (++opened > areas) times.push_back({{"area", area}, {"adv", adv}, {"seconds", now}});
        }
    areas = std::max(areas, opened);
  }

  // The area halves' entries of `times`.
  nlohmann::json AreaTimes() const {
    nlohmann::json out = nlohmann::json::array();
    for (const nlohmann::json& t : times)
      if (t.contains("area")) out.push_back(t);
    return out;
  }
};

void SampleTimeline(game::SimTimeline& timeline, double now) {
  // Asked before ReadProgress, which builds its JSON arrays anew on each call; a frame with no
  // sample due skips that work.
  if (!timeline.Due(now)) return;
  const Progress p = ReadProgress();
  timeline.Record(now, p.gold, p.totalGold, static_cast<int>(p.unlockedPositions.size()));
}

// The end of a run in words: when each area half opened and the upgrades bought on each form.
void PrintSummary(const nlohmann::json& report) {
  std::cout << "Areas opened:";
  // The report is const here, and operator[] on a const JSON object requires the key to exist.
  // RunSim therefore fills "areaOpenTimes" and "autopilot" before it calls this.
  for (const nlohmann::json& t : report["areaOpenTimes"])
    std::cout << " area " << t.value("area", -1) << (t.value("adv", false) ? " advanced" : "")
              << " at " << t.value("seconds", 0.0) << " s;";
  const nlohmann::json& pilot = report["autopilot"];
  std::cout << "\nUpgrades bought: " << pilot.value("upgradesBought", 0);
  for (const auto& [form, count] : pilot["upgradesByForm"].items())
    std::cout << ", " << form << " " << count.get<int64_t>();
  std::cout << std::endl;
}

nlohmann::json TimelineJson(const game::SimTimeline& timeline) {
  nlohmann::json out = nlohmann::json::array();
  for (const game::SimTimeline::Sample& s : timeline.Samples())
    out.push_back(
        {{"t", s.t}, {"gold", s.gold}, {"totalGold", s.totalGold}, {"positions", s.positions}});
  return out;
}

std::string Bar(double fraction) {
  constexpr int kWidth = 20;
  // A fraction of 0.33 gives 6.6, rounded to 7 marks and 13 dots. The clamp matters because the
  // frame count is rounded up, so the last frame can end slightly past the requested time; more
  // than 20 marks would make the count of dots negative.
  const int filled = static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kWidth));
  return "[" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "]";
}

void PrintProgressLine(double gameSeconds, double totalSeconds) {
  const Progress p = ReadProgress();
  // Rounds to the nearest minute: 90 s prints as 2, 89 s as 1.
  const int minutes = static_cast<int>(gameSeconds / 60.0 + 0.5);
  std::cout << Bar(gameSeconds / totalSeconds) << " " << minutes << " min  gold " << p.gold
            << "  total gold " << p.totalGold << "  positions " << p.unlockedPositions.size()
            << "  areas " << p.areaUnlocks.size() << std::endl;
}

bool WriteReport(const std::string& file, const nlohmann::json& report) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << report.dump(2) << "\n";
  return static_cast<bool>(out);
}

// Returns kDataDirInUseExit when the directory cannot be locked, 2 for a bad client configuration
// or an unwritable report, 1 when errors were logged, and 0 otherwise.
int RunSim(const SimOptions& o) {
  // Declared before the application, so it is destroyed after it and the directory stays locked
  // through shutdown.
  const auto dataDirLock = LockDataDir(o.dataDir, "sim");
  if (!dataDirLock) return kDataDirInUseExit;
  engine::ApplicationOptions options;
  options.dataDir = o.dataDir;
  options.contentRoot = o.contentDir;
  options.seed = o.seed;
  options.headless = true;
  options.consoleLog = !o.quiet;
  engine::Application app(options);

  std::unique_ptr<game::GameLauncher> launcher;
  try {
    launcher = std::make_unique<game::GameLauncher>(app);
  } catch (const game::ClientConfigError& e) {
    std::cerr << "stackworks sim: " << e.what() << "\n";
    return 2;
  }
  game::Autopilot autopilot(app.Services().nav);
  // The hook holds a reference to the local autopilot, so it is removed below before the autopilot
  // goes out of scope.
  const auto hook = app.AddHook(engine::FrameStep::SceneUpdate,
                                [&autopilot](float dt, float) { autopilot.Update(dt); });

  engine::HeadlessDriver driver(app, o.dt);
  // Rounds up, so a partial last frame is run whole: at dt 0.015625, 1 s is 64 frames and 1.01 s
  // (64.64) is 65. Taking off 1e-6 first keeps a quotient that lies a hair above a whole number
  // from adding a frame.
  const auto frames = static_cast<int64_t>(std::ceil(o.seconds / driver.dt() - 1e-6));
  // At dt 0.015625 this is 3840. The lower bound of 1 keeps the modulo in the loop from dividing
  // by zero when dt is very large.
  const int64_t framesPerMinute =
      std::max<int64_t>(1, static_cast<int64_t>(std::llround(60.0 / driver.dt())));
  if (!o.quiet)
    std::cout << "Simulating " << o.seconds << " s of play at dt " << driver.dt() << ", seed "
              << o.seed << ", data in " << app.DataDir().string() << std::endl;

  Milestones milestones;
  GuideTimes guides;
  game::SimTimeline timeline;
  const auto wallStart = std::chrono::steady_clock::now();
  int64_t ran = 0;
  // A start-up fault (a broken table, a map that does not fit it) ends the run: nothing
  // after it would be the game.
  while (ran < frames && !app.IsQuitting() && launcher->StartupError().empty()) {
    ran += driver.RunFrames(1);
    // Multiplied out from the frame count, not summed up, so rounding errors do not build up over
    // a long run.
    const double now = static_cast<double>(ran) * driver.dt();
    milestones.Check(now);
    guides.Check(now);
    SampleTimeline(timeline, now);
    // The second condition gives a run shorter than a minute its one line, and a run that ends
    // between two minutes its last one.
    if (!o.quiet && (ran % framesPerMinute == 0 || ran == frames))
      PrintProgressLine(static_cast<double>(ran) * driver.dt(), o.seconds);
  }
  const double wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  // From here to the staff counts everything is read while the game is still up, and the names are
  // copied into strings that outlive the launcher.
  const Progress end = ReadProgress();
  const std::string reached(launcher->CurrentProcedureName());
  const std::string startupError = launcher->StartupError();
  // Hired staff on the map at the end (they are hidden with the launcher).
  const int carryStaff = game::CarryItemStaffEntityLogic::ShownCount();
  const int coffeeStaff = game::CarryCoffeeStaffEntityLogic::ShownCount();
  app.RemoveHook(hook);
  app.Quit();
  launcher.reset();

  nlohmann::json report;
  // The time actually played: less than requested when the run stopped early, slightly more when
  // the last frame was rounded up.
  report["seconds"] = static_cast<double>(ran) * driver.dt();
  report["frames"] = ran;
  report["wallSeconds"] = wallSeconds;
  report["gold"] = end.gold;
  report["totalGold"] = end.totalGold;
  report["unlockedPositions"] = end.unlockedPositions;
  report["areaUnlocks"] = end.areaUnlocks;
  // Counted after the launcher is gone, so errors logged while it was taken down are included.
  report["errors"] = engine::Log::ErrorCount();
  report["unlockTimes"] = milestones.times;
  report["areaOpenTimes"] = milestones.AreaTimes();
  report["guides"] = guides.list;
  report["timeline"] = TimelineJson(timeline);
  report["procedure"] = reached;
  report["hiredStaff"] = {{"carry", carryStaff}, {"coffee", coffeeStaff}};
  report["autopilot"] = {{"goalsChosen", autopilot.GoalsChosen()},
                         {"goalsAbandoned", autopilot.GoalsAbandoned()},
                         {"itemsCollected", autopilot.ItemsCollected()},
                         {"itemsDelivered", autopilot.ItemsDelivered()},
                         {"goldEarned", autopilot.GoldEarned()},
                         {"makerStaff", autopilot.MaxMakerStaff()},
                         {"upgradesBought", autopilot.UpgradesBought()},
                         {"upgradesByForm", autopilot.UpgradesByForm()}};
  if (!startupError.empty()) report["startupError"] = startupError;

  if (!o.quiet) {
    std::cout << "Ran " << ran << " frames in " << wallSeconds << " s; ended in " << reached
              << "; gold " << end.gold << ", total gold " << end.totalGold << ", "
              << end.unlockedPositions.size() << " positions, " << end.areaUnlocks.size()
              << " area halves, " << carryStaff << " carrying and " << coffeeStaff
              << " coffee staff, " << guides.Finished() << " of " << guides.list.size()
              << " guides finished, " << engine::Log::ErrorCount() << " errors" << std::endl;
    // A missing time prints as "-", so a guide finished in an earlier run shows "started -,
    // finished 0.0 s".
    for (const nlohmann::json& g : guides.list)
      std::cout << "guide " << g["guide"].get<std::string>() << ": started "
                << (g.contains("start") ? fmt::format("{:.1f} s", g["start"].get<double>()) : "-")
                << ", finished "
                << (g.contains("finish") ? fmt::format("{:.1f} s", g["finish"].get<double>()) : "-")
                << std::endl;
    PrintSummary(report);
  }
  // Goes to stderr even with --quiet, because a run cut short would otherwise look like a short
  // but normal one.
  if (!startupError.empty())
    std::cerr << "stackworks sim: start-up stopped: " << startupError << "\n";
  // The report is also written for runs that stopped at start-up or logged errors. Failing to
  // write it returns 2, which takes precedence over the 1 for logged errors.
  if (!o.reportFile.empty() && !WriteReport(o.reportFile, report)) {
    std::cerr << "stackworks sim: cannot write the report file " << o.reportFile << "\n";
    return 2;
  }
  return engine::Log::ErrorCount() > 0 ? 1 : 0;
}

}  // namespace

void AddSimCommand(CLI::App& app) {
  // Shared with the callback, which runs during parsing, after this function has returned.
  auto opts = std::make_shared<SimOptions>();
  CLI::App* sim =
      app.add_subcommand("sim", "Run the game headless, as fast as possible, played by a bot");
  sim->add_option("--seconds", opts->seconds, "Seconds of game time to play")
      ->required()
      ->check(NumberIn(kMinSeconds, kMaxSeconds));
  sim->add_option("--seed", opts->seed, "Random seed")
      ->check(WholeNumberIn(0, std::numeric_limits<uint64_t>::max()));
  sim->add_option("--dt", opts->dt, "Frame time in seconds")->check(NumberIn(kMinDt, kMaxDt));
  sim->add_option("--data-dir", opts->dataDir, "Directory for device data")
      ->check(NotEmpty("data directory"));
  sim->add_option("--content-dir", opts->contentDir, "Content root (default: the build's)")
      ->check(NotEmpty("content directory"));
  sim->add_option("--report", opts->reportFile, "Write a JSON report of the run to this file")
      ->check(NotEmpty("report file"));
  sim->add_flag("--quiet", opts->quiet, "No progress lines and no console log");
  sim->callback([opts]() { CommandResult() = RunSim(*opts); });
}

}  // namespace apps
