/*
 * Drives two unlocks through a headless world and reads back the analytics file they leave.
 * Payment is made by calling PlayerStay by hand, so no frames are run between the steps. The
 * analytics manager and the backend client are both built before the first payment, and LateUpdate
 * runs before the file is read. The helpers turn that file into JSON records and pick out events
 * and profile updates by name.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "UnlockWorld.h"
#include "engine/host/LocalAnalyticsSdk.h"
#include "game/analytics/AnalyticsMgr.h"
#include "game/backend/ClientConfig.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/map/AreaUnlockBev.h"
#include "game/map/MapUnLockUiBev.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;
using unlocktest::AreaPointDef;
using unlocktest::PointDef;
using unlocktest::UnlockWorld;

// Both streams are temporaries that close at the end of their statement, so the files are complete
// on disk before Load opens them. The lookup callback answers nothing for every name, which leaves
// the JSON as the source of the values.
game::ClientConfig LocalConfig(const std::filesystem::path& dir) {
  std::ofstream(dir / "sign.key") << "0123456789abcdef0123456789abcdef\n";
  const json doc = {{"baseUrl", "http://127.0.0.1:9/plimo/"},
                    {"appVersion", "1.0.0"},
                    {"signKeyFile", "sign.key"}};
  std::ofstream(dir / "client.json") << doc.dump();
  return game::ClientConfig::Load(dir / "client.json",
                                  [](const char*) { return std::optional<std::string>(); });
}

// One JSON document per line. Blank lines are skipped, a malformed line throws out of parse, and a
// file that can't be opened gives an empty list, so the caller's null checks fail.
std::vector<json> Records(const std::filesystem::path& file) {
  std::vector<json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(json::parse(line));
  return lines;
}

// Returns the first match as a pointer into the caller's vector, which must outlive it and stay
// unchanged. The event test comes first, so "properties" is read just for SimpleEvent records.
const json* FindEvent(const std::vector<json>& records, const std::string& name) {
  for (const json& r : records)
    if (r.value("event", "") == "SimpleEvent" && r["properties"].value("EventName", "") == name)
      return &r;
  return nullptr;
}

// Unlike FindEvent this keeps the last match, because a later profile_set replaces the value an
// earlier one gave.
const json* FindProfile(const std::vector<json>& records, const std::string& key) {
  const json* last = nullptr;
  for (const json& r : records)
    if (r.value("type", "") == "profile_set" && r["properties"].contains(key)) last = &r;
  return last;
}

// A gold position and an area half report their unlocks to the backend client, which passes
// them on to analytics: the event with area and position, and the player's levels.
TEST(UnlockReportTest, UnlocksAreReportedWithTheLevels) {
  testsupport::TempDir dir("unlock-report");
  testsupport::TempDir configDir("unlock-report-config");
  UnlockWorld w(dir.path(), {PointDef(7, {0, 10}, engine::Vector3(-6.0f, 0.0f, -6.0f))},
                {AreaPointDef(0, true, engine::Vector3(-6.0f, 0.0f, 6.0f))});
  game::AnalyticsMgr analytics;
  game::ZebSDKMgr backend(LocalConfig(configDir.path()));
  // Enough for both payments: 10 for the position and the default 150 for the advanced half of
  // area 0.
  w.normal().AddGold(1000);

  game::MapUnLockUiBev* point = w.Point(7);
  // The bound of 10 stays of 0.02 s, 0.2 s in all, keeps a point that never completes from hanging
  // the test; the assertion below fails instead.
  for (int i = 0; i < 10 && !point->IsDeleted(); ++i) point->PlayerStay(w.player(), 0.02f);
  ASSERT_TRUE(w.unlock().PosIsUnlock(7));
  game::AreaUnlockBev* area = w.AreaPoint(0, true);
  for (int i = 0; i < 100 && !area->IsUnlocking(); ++i) area->PlayerStay(w.player(), 0.02f);
  ASSERT_TRUE(w.unlock().IsUnlockArea(0, true));
  analytics.LateUpdate();

  const std::vector<json> records = Records(w.app().LocalAnalytics().FilePath());
  const json* pos = FindEvent(records, "UnlockPos");
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ((*pos)["properties"]["ArgNum1"], 0) << "area";
  EXPECT_EQ((*pos)["properties"]["ArgNum2"], 7) << "position";
  // An absent ArgStr1 reads as an empty string here, so leaving the field out also passes.
  EXPECT_EQ((*pos)["properties"].value("ArgStr1", ""), "") << "not an ad point";
  const json* half = FindEvent(records, "UnlockArea");
  ASSERT_NE(half, nullptr);
  EXPECT_EQ((*half)["properties"]["ArgNum1"], 0);
  EXPECT_EQ((*half)["properties"]["ArgNum2"], 1) << "the advanced half";
  const json* maxLevel = FindProfile(records, "MaxLevel");
  ASSERT_NE(maxLevel, nullptr);
  EXPECT_EQ((*maxLevel)["properties"]["MaxLevel"], 150) << "area 0 x 100 + 150";
  EXPECT_EQ((*maxLevel)["properties"]["UserLevel"], 1) << "one position unlocked";
}

}  // namespace
