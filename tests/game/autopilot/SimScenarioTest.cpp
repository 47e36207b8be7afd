// Runs `stackworks sim` as a child process on fresh data directories and checks what a whole
// headless game played by the autopilot leaves behind: the report and the stored save record.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "PlayerData.pb.h"
#include "game/playerdata/Base64.h"
#include "support/ChildProcess.h"
#include "support/FileText.h"
#include "support/HeadlessGameProcess.h"
#include "support/TempDir.h"

namespace {

using testsupport::ReadText;

namespace fs = std::filesystem;

// The command's exit status (-1 when it did not run or did not exit normally), its output in
// `logFile`.
int RunCommand(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
               const fs::path& logFile) {
  return testsupport::RunToExit(args, extraEnv, logFile).status;
}

fs::path StackworksExe() {
  return fs::path(STACKWORKS_BINARY_DIR) / "src" / "apps" / "stackworks";
}

// The stored save record: the "playerData" entry of the engine key-value store.
std::string StoredRecord(const fs::path& db) {
  sqlite3* handle = nullptr;
  std::string value;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT value FROM kv WHERE key = 'playerData'", -1, &stmt,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      if (text) value = text;
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(handle);
  return value;
}

// The distinct error lines of a run's log, without their time stamps.
std::string ErrorLines(const fs::path& logFile) {
  std::ifstream in(logFile);
  std::vector<std::string> seen;
  std::string line;
  std::string out;
  while (std::getline(in, line)) {
    const size_t at = line.find("[error]");
    if (at == std::string::npos) continue;
    const std::string text = line.substr(at);
    if (std::find(seen.begin(), seen.end(), text) != seen.end()) continue;
    seen.push_back(text);
    out += text + "\n";
  }
  return out;
}

struct SimRun {
  int status = -1;
  std::string errorLines;
  nlohmann::json report;
  std::string record;
  std::string output;
};

// Plays `seconds` on the data directory `data`; the report and the log go into `dir`.
SimRun Simulate(const fs::path& data, const testsupport::TempDir& dir, int seconds,
                const std::string& tag, bool quiet = true) {
  const fs::path report = dir / (tag + "-report.json");
  const fs::path log = dir / (tag + ".log");
  const std::string url =
      "http://127.0.0.1:" + std::to_string(testsupport::ClosedLoopbackPort()) + "/plimo/";
  const std::string secs = std::to_string(seconds);
  std::vector<std::string> args{StackworksExe().string(), "sim", "--seconds", secs, "--seed", "1"};
  args.insert(args.end(), {"--report", report.string(), "--data-dir", data.string()});
  if (quiet) args.push_back("--quiet");
  SimRun run;
  run.status =
      RunCommand(args, {"STACKWORKS_SERVICE_URL=" + url, "STACKWORKS_SERVICE_URL2=" + url}, log);
  run.output = ReadText(log);
  run.report = nlohmann::json::parse(ReadText(report), nullptr, false);
  run.record = StoredRecord(data / "device.db");
  run.errorLines = ErrorLines(data / "stackworks.log");
  return run;
}

// On a fresh data directory of its own.
SimRun Simulate(const testsupport::TempDir& dir, int seconds, const std::string& tag,
                bool quiet = true) {
  const fs::path data = dir / (tag + "-data");
  return Simulate(data, dir, seconds, tag, quiet);
}

// The game second at which the report says the area half opened, or -1.
double OpenedAt(const nlohmann::json& report, int area, bool adv) {
  for (const nlohmann::json& e : report.value("areaOpenTimes", nlohmann::json::array()))
    if (e.value("area", -1) == area && e.value("adv", !adv) == adv) return e.value("seconds", -1.0);
  return -1.0;
}

class SimScenario : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(StackworksExe())) GTEST_SKIP() << "build the stackworks command first";
  }

  // Two runs of the same seed and dt on fresh data: same report but the wall time, same
  // stored record; the loop between the open machine and handler runs.
  static void ExpectRepeatable(int seconds) {
    testsupport::TempDir dir("stackworks-sim");
    SimRun a = Simulate(dir, seconds, "a");
    SimRun b = Simulate(dir, seconds, "b");
    ASSERT_FALSE(a.report.is_discarded()) << a.output;
    ASSERT_FALSE(b.report.is_discarded()) << b.output;
    EXPECT_EQ(a.report.value("procedure", ""), "ProcedureTestGame") << a.report.dump(2);
    EXPECT_NEAR(a.report.value("seconds", 0.0), seconds, 0.05);
    ASSERT_TRUE(a.report.contains("wallSeconds"));
    a.report.erase("wallSeconds");
    b.report.erase("wallSeconds");
    EXPECT_EQ(a.report, b.report) << a.report.dump(2) << "\n" << b.report.dump(2);
    ASSERT_FALSE(a.record.empty()) << "no playerData stored\n" << a.output;
    EXPECT_EQ(a.record, b.record);
    const nlohmann::json& bot = a.report["autopilot"];
    EXPECT_GT(bot.value("itemsCollected", 0), 0) << a.report.dump(2);
    EXPECT_GT(bot.value("itemsDelivered", 0), 0) << a.report.dump(2);
  }

  // A whole run logs no error and exits with status 0.
  static void ExpectClean(const SimRun& run) {
    ASSERT_FALSE(run.report.is_discarded()) << run.output;
    EXPECT_EQ(run.report.value("errors", -1), 0) << run.errorLines;
    EXPECT_EQ(run.status, 0) << run.output;
  }
};

// A save with 1000 gold: the bot walks to the unlock points and opens the first chain of the
// map (40 + 90 + 150 + 250 + 300 gold for positions 3 to 7) within two minutes.
TEST_F(SimScenario, SpendsSavedGoldOnTheUnlockChain) {
  testsupport::TempDir dir("stackworks-sim");
  const fs::path data = dir / "rich-data";
  const fs::path record = dir / "rich.json";
  std::ofstream(record) << R"({"normalData": {"goldCount": 1000, "totalGold": 1000}})";
  ASSERT_EQ(RunCommand({StackworksExe().string(), "save", "encode", record.string(),
                        "--into-data-dir", data.string()},
                       {}, dir / "encode.log"),
            0)
      << ReadText(dir / "encode.log");
  const SimRun run = Simulate(data, dir, 120, "rich");
  ASSERT_FALSE(run.report.is_discarded()) << run.output;
  std::vector<int> unlocked;
  for (const auto& id : run.report["unlockedPositions"]) unlocked.push_back(id.get<int>());
  for (int posId : {3, 4, 5, 6, 7})
    EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), posId), unlocked.end())
        << "position " << posId << " not unlocked\n"
        << run.report.dump(2);
  // What was paid left the purse: at least the chain's 830 gold.
  EXPECT_LE(run.report.value("gold", 0), run.report.value("totalGold", 0) - 830)
      << run.report.dump(2);
}

// A fresh save: the tutorial's first guide starts with the map, the bot follows its arrows on
// screen through the first loop (goods, desk, money, the next desk's unlock) and the guide is
// finished, and stored as finished, before the second unlock of the run.
TEST_F(SimScenario, AFreshRunPlaysTheFirstGuideToItsEnd) {
  testsupport::TempDir dir("stackworks-sim");
  const SimRun run = Simulate(dir, 90, "guide");
  ExpectClean(run);
  ASSERT_TRUE(run.report.contains("guides")) << run.report.dump(2);
  const nlohmann::json* newbie = nullptr;
  for (const nlohmann::json& g : run.report.at("guides"))
    if (g.value("guide", "") == "NewBie") newbie = &g;
  ASSERT_NE(newbie, nullptr) << run.report.dump(2);
  ASSERT_TRUE(newbie->contains("start") && newbie->contains("finish")) << run.report.dump(2);
  EXPECT_LT(newbie->value("start", 99.0), 1.0);
  EXPECT_LT(newbie->value("finish", 99.0), 60.0);  // the first loop in under a minute
  const nlohmann::json& unlocks = run.report["unlockTimes"];
  ASSERT_GE(unlocks.size(), 2u) << run.report.dump(2);
  EXPECT_EQ(unlocks[0].value("posId", 0), 3);
  EXPECT_LE(newbie->value("finish", 99.0), unlocks[1].value("seconds", 0.0));

  std::string bytes;
  ASSERT_TRUE(game::Base64::Decode(run.record, bytes));
  Msg::PlayerData record;
  ASSERT_TRUE(record.ParseFromString(bytes));
  const auto& finished = record.guidedata().listfinishguide();
  EXPECT_NE(std::find(finished.begin(), finished.end(), Msg::NewBie), finished.end())
      << record.DebugString();
}

TEST_F(SimScenario, TwoMinutesRepeatExactly) {
  ExpectRepeatable(120);
}

TEST_F(SimScenario, TwoMinutesWithoutErrors) {
  testsupport::TempDir dir("stackworks-sim");
  ExpectClean(Simulate(dir, 120, "clean"));
}

// From a fresh save the first gold comes from the open handler's money pile once the bot has
// woken its maker staff; the first unlock is paid within about a minute and a half of play
// (the content aims at one minute).
TEST_F(SimScenario, TwoMinutesEarnGoldAndUnlock) {
  testsupport::TempDir dir("stackworks-sim");
  const SimRun run = Simulate(dir, 120, "gold");
  ASSERT_FALSE(run.report.is_discarded()) << run.output;
  EXPECT_GT(run.report.value("totalGold", 0), 0) << run.report.dump(2);
  const nlohmann::json& times = run.report["unlockTimes"];
  ASSERT_TRUE(times.is_array() && !times.empty()) << run.report.dump(2);
  EXPECT_LT(times[0].value("seconds", 1e9), 90.0) << run.report.dump(2);
}

TEST_F(SimScenario, TenMinutesRepeatExactly) {
  ExpectRepeatable(600);
  testsupport::TempDir dir("stackworks-sim");
  ExpectClean(Simulate(dir, 600, "clean"));
}

// Half an hour from a fresh save: the bot buys the workshop, feeds its advanced machine and
// hands the advanced goods to the factory's gate, so the factory's normal half opens within
// 15 minutes of game time (after the workshop's advanced half) and the bot goes on buying
// there. No error is logged, with or without the console log, and both runs report the same.
TEST_F(SimScenario, HalfAnHourOpensTheFactory) {
  testsupport::TempDir dir("stackworks-sim");
  SimRun a = Simulate(dir, 1800, "quiet");
  SimRun b = Simulate(dir, 1800, "loud", false);
  ExpectClean(a);
  ExpectClean(b);
  ASSERT_FALSE(a.report.is_discarded() || b.report.is_discarded());
  const double workshopAdv = OpenedAt(a.report, 0, true);
  const double factory = OpenedAt(a.report, 1, false);
  EXPECT_GT(workshopAdv, 0.0) << a.report.dump(2);
  EXPECT_GT(factory, workshopAdv) << a.report.dump(2);
  EXPECT_LE(factory, 900.0) << a.report.dump(2);
  // Bought in the factory: its first goods machine (position 102).
  bool factoryMachine = false;
  for (const auto& id : a.report["unlockedPositions"]) factoryMachine |= id.get<int>() == 102;
  EXPECT_TRUE(factoryMachine) << a.report.dump(2);
  // The workshop's HR station and advanced carrier post put carrying staff on the map, the
  // factory's coffee post its coffee staff, and the bot buys upgrades on the stations' forms:
  // the vending machine's and the workshop's HR office's at least.
  EXPECT_GE(a.report["hiredStaff"].value("carry", 0), 2) << a.report.dump(2);
  EXPECT_GE(a.report["hiredStaff"].value("coffee", 0), 1) << a.report.dump(2);
  const nlohmann::json& byForm = a.report["autopilot"]["upgradesByForm"];
  EXPECT_GT(byForm.value("VendingUpgrade", 0), 0) << a.report.dump(2);
  EXPECT_GT(byForm.value("HelperUpgrades", 0), 0) << a.report.dump(2);
  int64_t sum = 0;
  for (const auto& [form, count] : byForm.items()) sum += count.get<int64_t>();
  EXPECT_EQ(a.report["autopilot"].value("upgradesBought", -1), sum) << a.report.dump(2);

  // One sample every 10 s; what was earned and unlocked never shrinks; the last sample agrees
  // with the end of the run.
  const nlohmann::json& timeline = a.report["timeline"];
  ASSERT_TRUE(timeline.is_array());
  ASSERT_EQ(timeline.size(), 180u);
  for (size_t i = 0; i < timeline.size(); ++i) {
    EXPECT_NEAR(timeline[i].value("t", 0.0), 10.0 * static_cast<double>(i + 1), 1e-9) << i;
    if (i == 0) continue;
    EXPECT_GE(timeline[i].value("totalGold", 0), timeline[i - 1].value("totalGold", 0)) << i;
    EXPECT_GE(timeline[i].value("positions", 0), timeline[i - 1].value("positions", 0)) << i;
  }
  EXPECT_EQ(timeline.back().value("positions", -1), a.report["unlockedPositions"].size());
  EXPECT_EQ(timeline.back().value("gold", -1), a.report.value("gold", -2));

  a.report.erase("wallSeconds");
  b.report.erase("wallSeconds");
  EXPECT_EQ(a.report, b.report) << a.report.dump(2) << "\n" << b.report.dump(2);
  EXPECT_EQ(a.record, b.record);
}

// Forty minutes from a fresh save: the bot works the factory once its desks earn, buys its
// coffee loop and its trolley and hands the factory's advanced goods to the next gate, so the
// way into area 2 opens within 40 minutes, but not in under 20 (the content would be too
// cheap). Every tutorial guide that started has finished.
TEST_F(SimScenario, FortyMinutesOpenTheWayIntoArea2) {
  testsupport::TempDir dir("stackworks-sim");
  const SimRun run = Simulate(dir, 2400, "area2");
  ExpectClean(run);
  const double area2 = OpenedAt(run.report, 2, false);
  EXPECT_GE(area2, 1200.0) << run.report.dump(2);
  EXPECT_LE(area2, 2400.0) << run.report.dump(2);
  std::vector<int> unlocked;
  for (const auto& id : run.report["unlockedPositions"]) unlocked.push_back(id.get<int>());
  // The factory's coffee machine, coffee carrier post, coffee upgrade and trolley.
  for (int posId : {105, 106, 107, 111})
    EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), posId), unlocked.end())
        << "position " << posId << " not unlocked\n"
        << run.report.dump(2);
  for (const nlohmann::json& g : run.report.value("guides", nlohmann::json::array()))
    EXPECT_TRUE(g.contains("finish")) << g.dump();
}

}  // namespace
