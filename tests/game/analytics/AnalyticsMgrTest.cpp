// The analytics manager: the flush cadence, super properties, the event catalogue's properties
// and the tracker calls that go with them. The engine's local SDK writes analytics.jsonl, which
// is what these tests read.

#include <gtest/gtest.h>

#include <functional>

#include "../backend/BackendWorld.h"
#include "support/alloc/AllocationCounter.h"

namespace backendtest {
namespace {

using game::AnalyticsMgr;
using Tracker = std::vector<std::string>;

// GoogleTest builds a new fixture object for each test, so flush counts, super properties and
// recorded events start afresh every time.
class AnalyticsMgrTest : public ::testing::Test {
 protected:
  AnalyticsMgr& Analytics() { return world.Analytics(); }
  // Runs a frame of zero length so that the late update writes the waiting events, then returns
  // the properties of the newest event of that name. If there is none the result is a null json,
  // which contains no key at all, so checking that a key is absent does not prove that the event
  // was written.
  nlohmann::json LastEvent(const std::string& name) {
    world.Frame(0.0f);
    const auto events = world.Events(name);
    return events.empty() ? nlohmann::json() : events.back()["properties"];
  }

  BackendWorld world;
};

TEST_F(AnalyticsMgrTest, EventsOfOneFrameAreFlushedOnceAtItsEnd) {
  // The checks compare against this count, so flushes made while the world was starting do not
  // matter.
  const int before = world.analytics.flushCount;
  Analytics().AppStart(true, false);
  Analytics().PageVisit("UIMain");
  EXPECT_TRUE(world.AnalyticsLines().empty()) << "nothing is written before the late update";
  world.Frame(1.0f / 60);
  EXPECT_EQ(world.analytics.flushCount, before + 1);
  EXPECT_EQ(world.Records("track").size(), 2u);
  world.Frame(1.0f / 60);
  EXPECT_EQ(world.analytics.flushCount, before + 1) << "a frame without events flushes nothing";
}

TEST_F(AnalyticsMgrTest, FirstEventRegistersAppIdAndBossIdLaterOnesRefreshGold) {
  int gold = 77;
  // The source captures gold by reference, so the change to 80 below is what the second event
  // reads.
  AnalyticsMgr::goldSource = [&gold] { return std::optional<int>(gold); };
  ASSERT_FALSE(world.analytics.GetSuperProperties().has_value());
  Analytics().GoldGet(10, "pile");
  gold = 80;
  Analytics().GoldConsume(3, "unlock", std::string("pos 4"));
  // Both events are written in this one frame yet carry 77 and 80: gold is read when the event is
  // reported, not when it is flushed.
  world.Frame(0.0f);

  const auto events = world.Records("track");
  ASSERT_EQ(events.size(), 2u);
  const nlohmann::json first = events[0]["properties"];
  EXPECT_EQ(first["AppId"], "3305plimoQuinx");
  EXPECT_EQ(first["BossId"], "84933");
  EXPECT_EQ(first["UserGold"], 77);
  EXPECT_EQ(first["GetNumber"], 10);
  EXPECT_FALSE(first.contains("Mark"));
  EXPECT_EQ(events[1]["properties"]["UserGold"], 80);
  EXPECT_EQ(events[1]["properties"]["Mark"], "pos 4");

  const engine::AnalyticsProperties supers = *world.analytics.GetSuperProperties();
  EXPECT_EQ(supers.size(), 3u) << "AppId, BossId, UserGold and nothing else";
}

TEST_F(AnalyticsMgrTest, WithoutPlayerDataNoGoldIsReported) {
  // No gold source is set here, so UserGold has to be left out rather than sent as 0, while AppId
  // is still registered.
  Analytics().HotStart(1, 2);
  const nlohmann::json hot = LastEvent("HotStart");
  EXPECT_FALSE(hot.contains("UserGold"));
  EXPECT_EQ(hot["AppId"], "3305plimoQuinx");
  EXPECT_FALSE(hot.contains("ArgStr"));
}

TEST_F(AnalyticsMgrTest, AdReportsTrackOnlyRewardedAndInterstitialAds) {
  struct Case {
    int adType;
    bool finished;
    // No value means that the host's tracker must not be called for this ad type.
    std::optional<Tracker> clickTracker;
    std::optional<Tracker> resultTracker;
  };
  // Type 1 is a banner, 2 a rewarded ad and 3 an interstitial. The action text joins type, step
  // and placement: type 2 with "coin" gives AdReward_Play_coin on the click and
  // AdReward_Finish_coin or AdReward_fail_coin on the result.
  const Case cases[] = {
      {1, true, std::nullopt, std::nullopt},
      {2, true, Tracker{"module_check", "AdReward_Play_coin", "why"},
       Tracker{"module_check", "AdReward_Finish_coin", "why"}},
      {2, false, Tracker{"module_check", "AdReward_Play_coin", "why"},
       Tracker{"module_check", "AdReward_fail_coin", "why"}},
      {3, false, Tracker{"module_check", "AdInter_Play_coin", "why"},
       Tracker{"module_check", "AdInter_fail_coin", "why"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adType);
    // Calls of the case before would otherwise be counted into the sizes checked below.
    world.host.ClearCalls();
    Analytics().AdClick("coin", c.adType, "sim", false, std::string("why"));
    // Taken between the two reports to pin each line to its cause: one call after the click, two
    // after the result, with the result's line at index 1.
    const auto afterClick = world.TrackerCalls();
    Analytics().AdResult("coin", c.adType, "sim", c.finished, std::string("why"), 3);
    const auto afterResult = world.TrackerCalls();

    const nlohmann::json click = LastEvent("AdClick");
    EXPECT_EQ(click["AdType"], c.adType);
    EXPECT_EQ(click["IsLoadFailed"], false);
    const nlohmann::json result = LastEvent("AdResult");
    EXPECT_EQ(result["IsFinish"], c.finished);
    EXPECT_EQ(result["ArgNum"], 3);
    if (c.clickTracker) {
      ASSERT_EQ(afterClick.size(), 1u);
      EXPECT_EQ(afterClick[0], *c.clickTracker);
      ASSERT_EQ(afterResult.size(), 2u);
      EXPECT_EQ(afterResult[1], *c.resultTracker);
    } else {
      EXPECT_TRUE(afterResult.empty()) << "a banner has no tracker action";
    }
  }
}

// The reports an ad brings (its click and result, the page it opens, a button on it) make
// their events and tracker lines in room the manager, the SDK and the host keep from the start:
// the first report of each kind allocates nothing, and each still says what it says.
TEST_F(AnalyticsMgrTest, AdAndPageReportsAllocateNothingFromTheFirstOfTheirKind) {
  world.host.SetRecordCalls(false);   // the call record is for tests and grows with every call
  Analytics().AppStart(true, false);  // the first event registers the super properties
  world.Frame(0.0f);
  const std::string placement = "UnlockStation";
  // Too long for the usual small-string buffer, so any copy of it on the way would be counted as
  // an allocation.
  const std::string failure = "Simulated show failure: no ad is loaded yet";
  struct Case {
    const char* event;
    std::function<void()> report;
  };
  // Built before counting starts and moved into the calls, so that making the arguments costs
  // nothing in the measured part. A moved text is used up, so each report can run once.
  game::OptText clickFailure = failure;
  game::OptText pageOfButton = std::string("ask_buy_noads");
  const std::vector<Case> cases = {
      {"AdClick", [&] { Analytics().AdClick(placement, 3, "IS", true, std::move(clickFailure)); }},
      {"AdResult", [&] { Analytics().AdResult(placement, 2, "IS", true, std::nullopt); }},
      {"PageVisit", [&] { Analytics().PageVisit("ask_buy_noads"); }},
      {"ButtonClick", [&] { Analytics().ButtonClick("Close", std::move(pageOfButton)); }},
  };
  for (const Case& c : cases) {
    // Report and flush are both inside the count. LateUpdate is called directly, which keeps the
    // rest of a world frame out of it.
    AllocationCounter::Start();
    c.report();
    Analytics().LateUpdate();
    EXPECT_EQ(AllocationCounter::Stop(), 0) << c.event;
  }

  const auto events = world.Records("track");
  // AppStart's event comes first at index 0, so the four cases are at 1 to 4.
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[1]["event"], "AdClick");
  EXPECT_EQ(events[1]["properties"]["AdId"], placement);
  EXPECT_EQ(events[1]["properties"]["FailedDesc"], failure);
  EXPECT_EQ(events[1]["properties"]["AppId"], "3305plimoQuinx");
  EXPECT_EQ(events[2]["properties"]["IsFinish"], true);
  EXPECT_EQ(events[3]["properties"]["PageId"], "ask_buy_noads");
  EXPECT_EQ(events[4]["properties"]["PageId"], "ask_buy_noads");
  std::vector<Tracker> trackers;
  // Recording of calls is off in this test, so the tracker lines are read back from the host's
  // file.
  for (const nlohmann::json& line : ReadJsonLines(world.host.TrackerFile()))
    trackers.push_back({line["action"], line["param1"], line["param2"]});
  // A result without a text gives an empty last field. A button press sends its page first and the
  // button second.
  EXPECT_EQ(trackers, (std::vector<Tracker>{{"app_start", "", ""},
                                            {"module_check", "AdInter_Play_UnlockStation", failure},
                                            {"module_check", "AdReward_Finish_UnlockStation", ""},
                                            {"module_check", "ask_buy_noads", ""},
                                            {"module_check", "ask_buy_noads", "Close"}}));
}

TEST_F(AnalyticsMgrTest, AppEndAlwaysCarriesEndType) {
  Analytics().AppEnd(12);
  nlohmann::json end = LastEvent("AppEnd");
  ASSERT_TRUE(end.contains("EndType"));
  // An omitted end type is written as null, whereas an omitted ArgStr1 leaves its key out
  // altogether.
  EXPECT_TRUE(end["EndType"].is_null());
  EXPECT_EQ(end["StaySecond"], 12);
  EXPECT_FALSE(end.contains("ArgStr1"));

  // Five billion does not fit in 32 bits, so a narrower integer on the way would change the
  // number. The empty text counts as given and must be kept.
  Analytics().AppEnd(int64_t{5'000'000'000}, std::string("quit"), std::string(""));
  end = LastEvent("AppEnd");
  EXPECT_EQ(end["EndType"], "quit");
  EXPECT_EQ(end["StaySecond"], int64_t{5'000'000'000});
  EXPECT_EQ(end["ArgStr1"], "");
  EXPECT_TRUE(world.TrackerCalls().empty()) << "the end of a stay has no tracker action";
}

TEST_F(AnalyticsMgrTest, DelayedProfileUploadWaitsForItsDelay) {
  engine::Time::setTimeScale(0.0f);  // the delay counts real time
  world.Backend().UserProfileSet({{"Gold", engine::AnalyticsValue(120)}}, 3.0f);
  // Five frames of 0.5 s make 2.5 s, short of the 3 s delay; the sixth reaches 3.0 exactly, since
  // 0.5 has no rounding error, and must flush in that same frame.
  for (int i = 0; i < 5; ++i) {
    world.Frame(0.5f);  // up to 2.5 s
    EXPECT_TRUE(world.Records("profile_set").empty()) << "flushed after " << (i + 1) * 0.5 << " s";
  }
  world.Frame(0.5f);
  EXPECT_EQ(world.Records("profile_set").size(), 1u) << "flushed in the frame its delay ends";
}

TEST_F(AnalyticsMgrTest, DelayedProfileUploadGoesWithAnEarlierEvent) {
  world.Backend().UserProfileSet({{"Gold", engine::AnalyticsValue(120)}}, 3.0f);
  world.Frame(0.5f);
  EXPECT_TRUE(world.Records("profile_set").empty());
  // An event asks for a flush at the end of its frame, and the waiting profile data is written
  // with it at 1.0 s, well before its own delay is over.
  Analytics().SimpleEvent("Tap");
  world.Frame(0.5f);
  EXPECT_EQ(world.Records("profile_set").size(), 1u);
  const int flushes = world.analytics.flushCount;
  // Six more frames go from 1.0 s to 4.0 s and so pass the 3 s mark.
  for (int i = 0; i < 6; ++i) world.Frame(0.5f);
  // The delay still ends once and asks for one flush, which finds nothing new to write.
  EXPECT_EQ(world.Records("profile_set").size(), 1u);
  EXPECT_EQ(world.analytics.flushCount, flushes + 1);
}

TEST_F(AnalyticsMgrTest, OptionalPropertiesAppearOnlyWhenPresentAndKeepTheirTypes) {
  // Arguments keep their position: with the second number left out the third is still written as
  // ArgNum3 and does not move up.
  Analytics().PageVisit("UIShop", 1, std::nullopt, 3, std::string(""), std::nullopt,
                        std::string("c"));
  const nlohmann::json visit = LastEvent("PageVisit");
  EXPECT_EQ(visit["ArgNum1"], 1);
  EXPECT_FALSE(visit.contains("ArgNum2"));
  EXPECT_EQ(visit["ArgNum3"], 3);
  EXPECT_EQ(visit["ArgStr1"], "") << "an empty text is present";
  EXPECT_FALSE(visit.contains("ArgStr2"));
  EXPECT_EQ(visit["ArgStr3"], "c");

  Analytics().PurchaseStart("", "noads", 4.99, std::nullopt, std::string("e1"));
  const nlohmann::json purchase = LastEvent("PurchaseStart");
  EXPECT_TRUE(purchase["Price"].is_number_float());
  EXPECT_TRUE(purchase["OrderId"].is_string());
  EXPECT_FALSE(purchase.contains("ArgNum"));

  Analytics().ButtonClick("btn", std::nullopt);
  const nlohmann::json click = LastEvent("ButtonClick");
  EXPECT_FALSE(click.contains("PageId"));
  // The event leaves PageId out, but a tracker line has fixed places, so the missing page is sent
  // as an empty text.
  EXPECT_EQ(world.TrackerCalls().back(), (Tracker{"module_check", "", "btn"}));

  Analytics().HotResult(1, 2, true);
  EXPECT_TRUE(LastEvent("HotResult")["IsSuccess"].is_boolean());
}

TEST_F(AnalyticsMgrTest, IdentityComesFromTheBackendClient) {
  // Start() ran Init: the SDK knows the device.
  EXPECT_EQ(world.analytics.DistinctId(), world.Backend().UID);
  // Login takes the id from the backend client, so it has to be set before the call.
  world.Backend().UserId = "player-1";
  Analytics().Login();
  EXPECT_EQ(world.analytics.LoginId(), std::optional<std::string>("player-1"));
  EXPECT_EQ(world.TrackerCalls().back(), (Tracker{"login_result", "1", "player-1"}));
}

TEST_F(AnalyticsMgrTest, ProfileSetOnceWaitsForTheNextFlush) {
  // Asks for no flush of its own: the empty frame writes nothing, and the data goes out with the
  // flush that the next event brings.
  Analytics().ProfileSetOnce({{"CreateTime", engine::AnalyticsValue("2024-05-01 12:00:00")}});
  world.Frame(0.0f);
  EXPECT_TRUE(world.Records("profile_set_once").empty());
  Analytics().SimpleEvent("Tap");
  world.Frame(0.0f);
  EXPECT_EQ(world.Records("profile_set_once").size(), 1u);
}

}  // namespace
}  // namespace backendtest
