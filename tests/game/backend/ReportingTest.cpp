// Reporting operations of the backend client: what they hand to analytics and the host's
// tracker, and the state they keep (remembered page, ad counters, flags).

#include <gtest/gtest.h>

#include "BackendWorld.h"

namespace backendtest {
namespace {

using game::OptInt;
using game::OptText;
using game::ZebSDKMgr;
using Tracker = std::vector<std::string>;

// Each test gets a fresh fixture and with it a fresh world, so no remembered page, counter or
// recorded call carries over between tests. A test calls the backend, then looks at the two
// outputs separately: tracker calls can be read straight after the call, while analytics events
// are read through LastEvent or after a frame.
class ReportingTest : public ::testing::Test {
 protected:
  // Flushes and returns the properties of the last event of that name.
  nlohmann::json LastEvent(const std::string& name) {
    // The frame has zero length, so it brings out the pending analytics without advancing the
    // game's time.
    world.Frame(0.0f);
    const auto events = world.Events(name);
    // With several events of the same name the newest one counts. JSON null stands for no event at
    // all.
    return events.empty() ? nlohmann::json() : events.back()["properties"];
  }

  BackendWorld world;
};

TEST_F(ReportingTest, ButtonClickWithoutAVisitedPageNamesMainUnknow) {
  world.Backend().LogButtonClick_ToPageVisitInfo("btn_play", nullptr);
  const nlohmann::json click = LastEvent("ButtonClick");
  EXPECT_EQ(click["ButtonId"], "btn_play");
  EXPECT_EQ(click["PageId"], "main unknow");
  // The fallback page name goes to the tracker as well, as the second entry, followed by the
  // button.
  EXPECT_EQ(world.TrackerCalls().back(), (Tracker{"module_check", "main unknow", "btn_play"}));
}

// Numbers and texts merge by different rules. A number of 0 asks for the page's value, and an
// absent number stays out of the event even if the page has one. An absent text is what asks for
// the page's text. In the first case 0, 0, 0 against 5, none, 7 gives ArgNum1 5 and ArgNum3 7,
// with no ArgNum2.
TEST_F(ReportingTest, ButtonClickTakesMissingValuesFromThePage) {
  struct Case {
    const char* name;
    OptInt num1, num2, num3;
    OptText str1, str2;
    nlohmann::json expected;  // the click's properties besides ButtonId and PageId
  };
  // The remembered page: numbers 5, none, 7; texts "a", none.
  const Case cases[] = {
      {"zeros and absent texts take the page's values",
       0,
       0,
       0,
       std::nullopt,
       std::nullopt,
       {{"ArgNum1", 5}, {"ArgNum3", 7}, {"ArgStr1", "a"}}},
      {"given values win",
       1,
       2,
       3,
       std::string("x"),
       std::string(""),
       {{"ArgNum1", 1}, {"ArgNum2", 2}, {"ArgNum3", 3}, {"ArgStr1", "x"}, {"ArgStr2", ""}}},
      {"absent numbers stay absent",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {{"ArgStr1", "a"}}},
  };
  // One visit serves all the cases, since a click leaves the remembered page as it was.
  world.Backend().LogPageVisit("UIShop", 0, 5, std::nullopt, 7, std::string("a"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.Backend().LogButtonClick_ToPageVisitInfo("btn_buy", nullptr, c.num1, c.num2, c.num3,
                                                   c.str1, c.str2);
    nlohmann::json click = LastEvent("ButtonClick");
    EXPECT_EQ(click["PageId"], "UIShop");
    // With the ids and the common properties removed, the whole remaining object is compared, so
    // an argument that should have been left out fails the case too.
    click.erase("ButtonId");
    click.erase("PageId");
    for (const char* super : {"AppId", "BossId"}) click.erase(super);
    EXPECT_EQ(click, c.expected);
  }

  // A page given by the caller wins over the remembered one.
  ZebSDKMgr::PageVisitInfo other;
  other.PageId = "UIBuff";
  other.ArgInt1 = 9;
  // The 0 is filled from the page passed in, giving 9, not the 5 of the remembered UIShop.
  world.Backend().LogButtonClick_ToPageVisitInfo("btn_up", &other, 0);
  const nlohmann::json click = LastEvent("ButtonClick");
  EXPECT_EQ(click["PageId"], "UIBuff");
  EXPECT_EQ(click["ArgNum1"], 9);
}

TEST_F(ReportingTest, PageExitForgetsOnlyThatPage) {
  auto& backend = world.Backend();
  backend.LogPageVisit("UIShop", 0);
  // The id is compared before anything is forgotten, so an exit report for another page leaves
  // UIShop remembered.
  backend.LogPageExit("UIOther");
  EXPECT_TRUE(backend.EqualLastPageId("UIShop"));
  backend.LogPageExit("UIShop");
  EXPECT_FALSE(backend.EqualLastPageId("UIShop"));
  // After the matching exit a click is reported as if no page had ever been visited.
  backend.LogButtonClick_ToPageVisitInfo("btn", nullptr);
  EXPECT_EQ(LastEvent("ButtonClick")["PageId"], "main unknow");
}

TEST_F(ReportingTest, MainPageVisitStartsTheGameForTheTracker) {
  world.Backend().LogPageVisit("UIMain", 0);
  const auto calls = world.TrackerCalls();
  // Must stop the test when it fails, because size() - 2 would wrap around with fewer than two
  // calls.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], (Tracker{"game_start", "", ""}));
  EXPECT_EQ(calls.back(), (Tracker{"module_check", "UIMain", ""}));
  EXPECT_EQ(LastEvent("PageVisit")["PageId"], "UIMain");
}

TEST_F(ReportingTest, EmptyIdsReportNothing) {
  // Drops what the host has recorded so far, so the tracker check below concerns just the three
  // calls that follow.
  world.host.ClearCalls();
  world.Backend().LogPageVisit("", 0);
  world.Backend().LogPageExit("");
  // A valid page does not help here: the empty button id alone suppresses the report.
  world.Backend().LogButtonClick("", std::string("UIMain"));
  world.Frame(0.0f);
  EXPECT_TRUE(world.AnalyticsLines().empty());
  EXPECT_TRUE(world.TrackerCalls().empty());
  EXPECT_FALSE(world.Backend().lastPageVisitInfo.has_value());
}

TEST_F(ReportingTest, AdReportsCountShownAndFinishedAds) {
  auto& backend = world.Backend();
  backend.Ad_ReadyPlay("inter", 3, "sim", "c", false, std::nullopt);
  backend.Ad_ReadyPlay("inter", 3, "sim", "c", true, std::string("no fill"));
  backend.Ad_ReadyPlay("banner", 1, "sim", "c", false, std::nullopt);
  backend.Ad_ReadyPlay("reward", 2, "sim", "c", false, std::nullopt);
  EXPECT_TRUE(backend.IsAdPlaying());
  // A failed playback clears the playing flag but leaves the shown counter as it is.
  backend.Ad_PlayFailed("reward", 2, "sim", 1, std::string("closed"));
  EXPECT_FALSE(backend.IsAdPlaying());
  backend.Ad_ReadyPlay("reward", 2, "sim", "c", true, std::string("no fill"));
  EXPECT_TRUE(backend.IsAdPlaying()) << "set by every ready report, failed ones included";
  backend.Ad_FinishAward("reward", 2, "sim", 2, std::nullopt);
  backend.Ad_FinishAward("inter", 3, "sim", 3, std::nullopt);
  EXPECT_FALSE(backend.IsAdPlaying());

  // Of the two "inter" reports the failed one is not counted, which leaves 1. The same holds for
  // "reward". The banner touches neither counter, and finishing the "inter" ad does not add to
  // AdRewardFinishNum.
  EXPECT_EQ(world.settings.GetInt("AdInterstitialShowNum"), 1);
  EXPECT_EQ(world.settings.GetInt("AdRewardShowNum"), 1);
  EXPECT_EQ(world.settings.GetInt("AdRewardFinishNum"), 1);
  EXPECT_EQ(world.settings.PendingCount(), 0u) << "each increment is saved";

  world.Frame(0.0f);
  std::vector<std::string> counters;
  for (const auto& profile : world.Records("profile_set")) {
    for (const auto& [key, value] : profile["properties"].items()) {
      counters.push_back(key + "=" + value.dump());
    }
  }
  // Each increment also sends its own profile update with the new total, in the order of the
  // calls.
  EXPECT_EQ(counters, (std::vector<std::string>{"AdInterstitialShowNum=1", "AdRewardShowNum=1",
                                                "AdRewardFinishNum=1"}));
}

TEST_F(ReportingTest, UnlockReportsBecomeSimpleEventsAndTrackerCalls) {
  world.Backend().LogEvent_UnlockPos(2, 15, true);
  nlohmann::json pos = LastEvent("SimpleEvent");
  EXPECT_EQ(pos["EventName"], "UnlockPos");
  EXPECT_EQ(pos["ArgNum1"], 2);
  EXPECT_EQ(pos["ArgNum2"], 15);
  EXPECT_EQ(pos["ArgStr1"], "ad");
  EXPECT_FALSE(pos.contains("ArgNum3"));
  // The tracker gets the two numbers in the opposite order to analytics: 15 first, then 2.
  EXPECT_EQ(world.TrackerCalls().back(), (Tracker{"level_end", "15", "2"}));

  world.Backend().LogEvent_UnlockPos(2, 16, false);
  EXPECT_EQ(LastEvent("SimpleEvent")["ArgStr1"], "");

  world.Backend().LogEvent_UnlockArea(3, true);
  nlohmann::json area = LastEvent("SimpleEvent");
  EXPECT_EQ(area["EventName"], "UnlockArea");
  // The flag of UnlockArea travels as the number 1, where UnlockPos turns its flag into the text
  // "ad".
  EXPECT_EQ(area["ArgNum2"], 1);
  EXPECT_EQ(world.TrackerCalls().back(), (Tracker{"play_mission", "3", "1"}));

  world.Backend().SimpleEventAdd("Tutorial", 1);
  EXPECT_EQ(world.TrackerCalls().back(), (Tracker{"module_check", "Tutorial", ""}));
}

TEST_F(ReportingTest, ProfileUpdatesCarryGoldOncePlayerDataExists) {
  world.Backend().UserProfileSet({{"VipType", engine::AnalyticsValue(1)}});
  // Gold is read when an update is made, not when it is flushed: the first update stays without it
  // although the frame runs after this source is set.
  game::AnalyticsMgr::goldSource = [] { return std::optional<int>(250); };
  world.Backend().UserProfileSet({{"UserLevel", engine::AnalyticsValue(4)}});
  world.Backend().UserProfileSet({{"Gold", engine::AnalyticsValue(999)}});
  world.Frame(0.0f);
  const auto profiles = world.Records("profile_set");
  ASSERT_EQ(profiles.size(), 3u);
  EXPECT_EQ(profiles[0]["properties"], (nlohmann::json{{"VipType", 1}}));
  EXPECT_EQ(profiles[1]["properties"], (nlohmann::json{{"UserLevel", 4}, {"Gold", 250}}));
  // Gold given by the caller wins over the source's 250 and is not added twice.
  EXPECT_EQ(profiles[2]["properties"], (nlohmann::json{{"Gold", 999}}));
}

TEST_F(ReportingTest, LevelAndOrderReportsReachAnalytics) {
  auto& backend = world.Backend();
  backend.LevelStart(3, std::string("hard"), 1, 2);
  EXPECT_EQ(backend.EventId_CurrentPlayLevel, 0);
  nlohmann::json start = LastEvent("GameLevelStart");
  EXPECT_EQ(start["GameLevel"], 3);
  EXPECT_EQ(start["ArgStr"], "hard");
  EXPECT_EQ(start["ArgNum2"], 2);

  backend.LevelExit(3, std::nullopt, 40, 5, 1, 2);
  nlohmann::json exit = LastEvent("GameLevelResult");
  EXPECT_EQ(exit["GameResult"], 3);
  EXPECT_EQ(exit["PlaySecond"], 40);
  EXPECT_FALSE(exit.contains("ArgStr"));

  backend.OrderUpdate("SW1", "noads", game::Decimal("4.99"), 2, 1, nullptr, std::string("why"),
                      std::string("extra"));
  nlohmann::json result = LastEvent("PurchaseResult");
  EXPECT_EQ(result["ProductId"], "noads");
  // The decimal price has to arrive as a JSON number, not as text.
  EXPECT_TRUE(result["Price"].is_number_float());
  EXPECT_DOUBLE_EQ(result["Price"].get<double>(), 4.99);
  EXPECT_EQ(result["IsSuccess"], true);
  EXPECT_EQ(result["FailedDesc"], "why");
  EXPECT_EQ(result["ArgStr"], "extra");

  backend.UpdateAppStart(200, std::nullopt);
  nlohmann::json down = LastEvent("DownAppStart");
  // The current version comes from the client's own state; the call supplies just the target, 200.
  EXPECT_EQ(down["AppVersion_Current"], 100);
  EXPECT_EQ(down["AppVersion_To"], 200);
}

TEST_F(ReportingTest, CostTimeLinesMeasureRealTimeBetweenCalls) {
  // The first call under a label has nothing to measure from and prints a dash.
  EXPECT_EQ(ZebSDKMgr::LogCostTime("startTime", "launch"), "startTime costTime=-: launch");
  world.Frame(0.25f);
  world.Frame(0.5f);
  // 0.25 s and 0.5 s of frames add up to 750 ms. The next call prints 0, as each call measures
  // from the one before it, not from the first.
  EXPECT_EQ(ZebSDKMgr::LogCostTime("startTime", "tables"), "startTime costTime=750: tables");
  EXPECT_EQ(ZebSDKMgr::LogCostTime("startTime", "scene"), "startTime costTime=0: scene");
}

}  // namespace
}  // namespace backendtest
