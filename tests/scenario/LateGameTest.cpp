// The late-game record of the shipped table, played: every position and area open, every buff
// at its last level. The game must load it, build every station and run with no error line,
// and the record it saves keeps everything the player owned.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/ChildProcess.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

nlohmann::json DecodeRecord(const fs::path& dataDir, const fs::path& log) {
  const testsupport::ChildOutcome decoded = testsupport::RunToExit(
      {STACKWORKS_EXE, "save", "decode", "--data-dir", dataDir.string()}, {}, log);
  EXPECT_EQ(decoded.status, 0) << decoded.output;
  const size_t start = decoded.output.find('{');
  return nlohmann::json::parse(decoded.output.substr(start == std::string::npos ? 0 : start),
                               nullptr, false);
}

TEST(LateGame, TheFinishedMapLoadsAndPlaysWithoutErrors) {
  testsupport::TempDir dir("stackworks-late-game");
  const fs::path data = dir / "data";
  const testsupport::ChildOutcome made = testsupport::RunToExit(
      {STACKWORKS_EXE, "save", "late-game", "--into-data-dir", data.string()}, {},
      dir / "make.log");
  ASSERT_EQ(made.status, 0) << made.output;
  const nlohmann::json before = DecodeRecord(data, dir / "decode-before.log");
  ASSERT_FALSE(before.is_discarded());

  const std::string url =
      "http://127.0.0.1:" + std::to_string(testsupport::LoopbackServer::UnusedPort()) + "/plimo/";
  const testsupport::ChildOutcome run = testsupport::RunToExit(
      {STACKWORKS_EXE, "play", "--headless", "--fast", "--seconds", "120", "--data-dir",
       data.string()},
      {"STACKWORKS_SERVICE_URL=" + url, "STACKWORKS_SERVICE_URL2=" + url}, dir / "play.log");
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output.substr(0, 4000);

  const nlohmann::json after = DecodeRecord(data, dir / "decode-after.log");
  ASSERT_FALSE(after.is_discarded());
  EXPECT_EQ(after["posUnlockData"]["listUnlockPos"], before["posUnlockData"]["listUnlockPos"]);
  EXPECT_EQ(after["buffDatas"]["listBuffData"], before["buffDatas"]["listBuffData"]);
  EXPECT_GE(after["normalData"]["totalGold"].get<int>(),
            before["normalData"]["totalGold"].get<int>());
}

}  // namespace
