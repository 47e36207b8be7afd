/*
 * Runs the game's ad manager inside a simulated AdWorld and compares what reached the host, what
 * the caller's callbacks heard and what was reported. Options are filled in before the world is
 * built, because a switch such as isSkipAd already decides whether the first reward load is sent
 * at creation. Host answers arrive in later frames, so a test makes its request, lets simulated
 * time run and then compares whole lists, which also catches an extra call or report.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "AdWorld.h"

namespace adstest {
namespace {

struct NoAdsCase {
  const char* name;
  bool isSkipAd;
  bool noAds;
  // The entitlement alone still lets the load at creation through (1); isSkipAd holds it back (0),
  // also when both are set.
  int rewardLoads;  // "loadReward" sent at creation
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on a failure instead
// of the raw bytes of the struct.
void PrintTo(const NoAdsCase& c, std::ostream* os) {
  *os << c.name;
}

const NoAdsCase kNoAdsCases[] = {
    {"NoAdsEntitlement", false, true, 1},
    {"SkipAd", true, false, 0},
    {"Both", true, true, 0},
};

class NoAds : public ::testing::TestWithParam<NoAdsCase> {};

TEST_P(NoAds, EveryRequestSucceedsAtOnceAndNothingReachesTheHost) {
  const NoAdsCase& c = GetParam();
  AdWorld::Options options;
  options.isSkipAd = c.isSkipAd;
  options.noAds = c.noAds;
  AdWorld world(options);
  game::InterstitialAdMgr& pacing = world.StartPacing(1, 1);

  Verdicts verdicts;
  world.Ads().PlayAdReward(game::eAdName::UnlockStation, verdicts.Callback());
  // Checked before any frame runs, so a verdict that came even one frame later would fail here.
  EXPECT_EQ(verdicts.values, std::vector<bool>{true}) << "synchronous";
  int loaded = 0;
  int closed = 0;
  // Both callbacks must run although the host is not asked for anything; a caller that waits for
  // the close before going on would otherwise hang.
  world.Ads().LoadInterstitialAd("x", true, [&] { ++loaded; });
  world.Ads().PlayInterstitialAd("x", [&] { ++closed; });
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(closed, 1);
  world.Ads().ShowBanner("MainBanner", game::AdMgr::BannerSize::BANNER,
                         game::AdMgr::AdBannerPosition::BOTTOM);

  // Ten seconds give the interstitial pacing time to count and a second verdict time to arrive;
  // the total must still be exactly 0.
  world.RunSeconds(10.0f);
  EXPECT_EQ(verdicts.values, std::vector<bool>{true});
  EXPECT_EQ(pacing.totalSeconds_toPlayAd, 0.0f);
  EXPECT_FALSE(pacing.isToPlayAd);
  // loadReward is left out of this list because its count depends on the case.
  for (const char* method : {"showReward", "loadInterstitial", "showInterstitial", "showBanner"}) {
    EXPECT_EQ(world.CallCount(method), 0) << method;
  }
  EXPECT_EQ(world.CallCount("loadReward"), c.rewardLoads);
  EXPECT_TRUE(world.AdReports().empty());
  EXPECT_TRUE(world.forms().opened.empty());
}

INSTANTIATE_TEST_SUITE_P(Ads, NoAds, ::testing::ValuesIn(kNoAdsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NoAdsBought, MidRunStopsAdsFromTheNextRequest) {
  AdWorld world;
  // The world starts with ads on and runs for a second first, so the switch really comes in the
  // middle of a run.
  world.RunSeconds(1.0f);
  world.SetNoAds(true);
  Verdicts verdicts;
  world.Ads().PlayAdReward("Shop", verdicts.Callback());
  EXPECT_EQ(verdicts.values, std::vector<bool>{true});
  EXPECT_EQ(world.CallCount("showReward"), 0);
}

struct BannerCase {
  const char* name;
  bool loads;
  std::string adName;
  // Placement, ad type (1 is a banner), then ok or failed and the host's error. An empty adName is
  // reported as "banner".
  std::string report;
};

void PrintTo(const BannerCase& c, std::ostream* os) {
  *os << c.name;
}

const BannerCase kBannerCases[] = {
    {"Loaded", true, "MainBanner", "AdClick:MainBanner:1:IS:ok:"},
    {"LoadedWithoutAName", true, "", "AdClick:banner:1:IS:ok:"},
    {"FailedToLoad", false, "MainBanner", "AdClick:MainBanner:1:IS:failed:no banner"},
};

class Banner : public ::testing::TestWithParam<BannerCase> {};

TEST_P(Banner, ShowIsReportedAndBothHideFormsCloseIt) {
  const BannerCase& c = GetParam();
  AdWorld::Options options;
  options.host.bannerLoads = c.loads;
  options.host.bannerError = "no banner";
  AdWorld world(options);
  world.Ads().ShowBanner(c.adName, game::AdMgr::BannerSize::SMART,
                         game::AdMgr::AdBannerPosition::TOP, 320, 50);
  ASSERT_EQ(world.Host().Calls().back().method, "showBanner");
  EXPECT_EQ(world.Host().Calls().back().args, std::vector<std::string>{"AdMgr"})
      << "size and position stay with the game";
  // The host's answer to the show is in after this one frame, so the report can be read.
  world.Frame();
  EXPECT_EQ(world.AdReports(), std::vector<std::string>{c.report});
  EXPECT_EQ(world.Host().IsBannerShown(), c.loads);

  // Despite its name, displayBanner closes the banner too: showBanner stays at 1 call while
  // closeBanner reaches 2, the second sent when no banner is up any more.
  world.Ads().displayBanner();
  EXPECT_FALSE(world.Host().IsBannerShown());
  world.Ads().hideBanner();
  EXPECT_EQ(world.CallCount("closeBanner"), 2);
  EXPECT_EQ(world.CallCount("showBanner"), 1);
}

INSTANTIATE_TEST_SUITE_P(Ads, Banner, ::testing::ValuesIn(kBannerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Scripts may show interstitials on their own; the run still loads only once, and each close
// runs the callback of the show it ends.
TEST(InterstitialByScript, OneLoadPerRunAndOneCallbackPerClose) {
  AdWorld world;
  int firstCloses = 0;
  int secondCloses = 0;
  world.Ads().LoadInterstitialAd("", false, nullptr);
  ASSERT_TRUE(world.RunUntil([&] { return world.Host().IsInterstitialReady(); }, 2.0f));
  world.Ads().PlayInterstitialAd("menu", [&] { ++firstCloses; });
  ASSERT_TRUE(world.RunUntil([&] { return firstCloses == 1; }, 3.0f));
  // The host gets ready again by itself after the first close, so the second LoadInterstitialAd
  // has nothing to send and loadInterstitial stays at 1.
  ASSERT_TRUE(world.RunUntil([&] { return world.Host().IsInterstitialReady(); }, 2.0f));
  world.Ads().LoadInterstitialAd("", false, nullptr);
  world.Ads().PlayInterstitialAd("menu", [&] { ++secondCloses; });
  ASSERT_TRUE(world.RunUntil([&] { return secondCloses == 1; }, 3.0f));
  // Time for a late or doubled close to show up; both counters must still be 1.
  world.RunSeconds(2.0f);
  EXPECT_EQ(firstCloses, 1);
  EXPECT_EQ(secondCloses, 1);
  EXPECT_EQ(world.CallCount("loadInterstitial"), 1);
  EXPECT_EQ(world.CallCount("showInterstitial"), 2);
  EXPECT_EQ(world.AdReports(),
            (std::vector<std::string>{"AdClick:menu:3:IS:ok:", "AdClick:menu:3:IS:ok:"}));
}

TEST(HostAnswers, UnknownOrArgumentlessAnswersAreHarmless) {
  // Of these four answers the failed show alone leaves a report: with no request its placement is
  // empty, and with no error text nothing follows "=>".
  AdWorld world;
  Verdicts verdicts;
  world.Ads().OnHostAnswer("onSomethingNew", std::string("x"));
  world.Ads().OnHostAnswer("onRewardShowFailed", std::nullopt);   // error text missing
  world.Ads().OnHostAnswer("onInterstitialClose", std::nullopt);  // no show in progress
  world.Ads().OnHostAnswer("onRewardUserEarned", std::nullopt);   // no request
  world.RunSeconds(1.0f);
  EXPECT_EQ(world.AdReports(), std::vector<std::string>{"AdResult::2:IS:fail:FailedToShow=>"});
}

}  // namespace
}  // namespace adstest
