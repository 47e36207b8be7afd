/*
 * Checks when interstitial ads become due, play and end, by running a whole AdWorld in fixed
 * frames. StartPacing creates the object under test and hooks it into the frame; the tests then
 * advance time and either read its fields directly or let PacingLog sample them after each frame.
 * Due times are compared exactly with DueAfter, which works because the frame step adds up without
 * rounding. The cases cover plain intervals, the one-time no-ads offer, holds, resets by rewarded
 * videos, failed shows and an early UnInit.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "AdWorld.h"
#include "engine/core/Time.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/SettingStore.h"
#include "engine/ui/UIManager.h"
#include "game/ads/AdInterstitialCloseEvent.h"
#include "game/backend/Globe.h"
#include "game/procedure/GameEntry.h"
#include "game/ui/UIExtension.h"

namespace adstest {
namespace {

// What the pacing did over a run, with unscaled times read at the end of each frame. A show
// is counted when "showInterstitial" is sent; it has ended once the pacing no longer plays
// (a failed show may end within the frame it was sent in).
struct PacingLog {
  std::vector<float> dueTimes;
  std::vector<float> showTimes;
  std::vector<float> endTimes;
  bool musicFollowedThePlay = true;

  // The plays argument is compared with all ends in this log, so a log that is used again needs a
  // higher number. When the seconds run out first the vectors stay shorter, so check their sizes
  // before indexing.
  void Watch(AdWorld& world, float seconds, int plays) {
    game::InterstitialAdMgr& pacing = world.Pacing();
    // A mark already set at the start is not logged as a new due time.
    bool wasDue = pacing.isToPlayAd;
    int shows = world.CallCount("showInterstitial");
    world.RunUntil(
        [&] {
          const float now = engine::Time::unscaledTime();
          if (pacing.isToPlayAd && !wasDue) dueTimes.push_back(now);
          if (world.CallCount("showInterstitial") > shows) showTimes.push_back(now);
          // Tested after the show line, so a show that fails at once gets the same time for its
          // show and its end.
          if (!pacing.isPlaying && showTimes.size() > endTimes.size()) endTimes.push_back(now);
          if (world.MusicMuted() != pacing.isPlaying) musicFollowedThePlay = false;
          wasDue = pacing.isToPlayAd;
          shows = world.CallCount("showInterstitial");
          return static_cast<int>(endTimes.size()) >= plays;
        },
        seconds);
  }
};

// The first due frame is the first whose accumulated time exceeds the interval.
float DueAfter(float from, int interval) {
  // With interval 3 the sum reaches 3.0 on the twelfth frame, which does not exceed it, so the ad
  // is due at 3.25; with interval 0 it is due at 0.25, the first frame.
  return from + static_cast<float>(interval) + kDt;
}

struct PacingCase {
  const char* name;
  int newUserInterval;
  int interval;
  bool firstStart;
};

void PrintTo(const PacingCase& c, std::ostream* os) {
  *os << c.name;
}

// The first due times of these rows are 5.25, 3.25, 0.25 and 2.25 seconds; plays after the first
// use the second number as their interval.
const PacingCase kPacingCases[] = {
    {"NewPlayerThenRegular", 5, 3, true},
    {"ReturningPlayer", 5, 3, false},
    {"ZeroFirstIntervalIsDueOnTheFirstFrame", 0, 2, true},
    {"ZeroRegularIntervalIsDueRightAfterAClose", 2, 0, true},
};

class InterstitialPacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(InterstitialPacing, IntervalsCountUnsuppressedTimeFromThePreviousClose) {
  const PacingCase& c = GetParam();
  AdWorld world;
  int closeEvents = 0;
  // Subscribed after the world exists, because its constructor sets up GameEntry.
  game::GameEntry::Event().Subscribe(game::AdInterstitialCloseEvent::EventId,
                                     [&](void*, const engine::GameEventArgs&) { ++closeEvents; });
  world.StartPacing(c.newUserInterval, c.interval, c.firstStart);

  PacingLog log;
  log.Watch(world, 60.0f, 3);

  ASSERT_EQ(log.endTimes.size(), 3u);
  ASSERT_GE(log.dueTimes.size(), 3u);
  const int first = c.firstStart ? c.newUserInterval : c.interval;
  EXPECT_EQ(log.dueTimes[0], DueAfter(0.0f, first));
  EXPECT_EQ(game::Globe::AdOut_Interval_Curr, c.interval) << "later intervals are regular ones";
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(log.dueTimes[i], DueAfter(log.endTimes[i - 1], c.interval)) << "play " << i;
  }
  for (size_t i = 0; i < 3; ++i) {
    // Strictly later: becoming due only marks the ad, and the show follows in a later frame.
    EXPECT_GT(log.showTimes[i], log.dueTimes[i]) << "shown once loaded and ready, play " << i;
  }
  EXPECT_TRUE(log.musicFollowedThePlay);

  EXPECT_EQ(world.CallCount("loadInterstitial"), 1) << "one load per run";
  EXPECT_EQ(world.CallCount("showInterstitial"), 3);
  EXPECT_EQ(closeEvents, 3);
  EXPECT_EQ(world.SettingInt("AdInterstitialShowNum"), 3);
  EXPECT_EQ(world.forms().opened, std::vector<std::string>{"ask_buy_noads"})
      << "the no-ads offer follows the first interstitial only";
  EXPECT_TRUE(world.app->Services().setting->GetBool("ShowUI_ask_buy_noads", false));
  const std::vector<std::string> shown(3, "AdClick::3:IS:ok:");
  EXPECT_EQ(world.AdReports(), shown);
}

INSTANTIATE_TEST_SUITE_P(Ads, InterstitialPacing, ::testing::ValuesIn(kPacingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InterstitialPacingOffer, OfferShownInAnEarlierRunIsNotShownAgain) {
  AdWorld world;
  world.app->Services().setting->SetBool("ShowUI_ask_buy_noads", true);
  world.StartPacing(1, 1);
  PacingLog log;
  log.Watch(world, 20.0f, 2);
  ASSERT_EQ(log.endTimes.size(), 2u);
  EXPECT_TRUE(world.forms().opened.empty());
}

// The offer is stored as shown only when it really opened: here it is already open (the player
// opened it from the HUD) when the first interstitial closes, so that close opens nothing and
// the one-time offer stays due for the next close.
TEST(InterstitialPacingOffer, OfferThatCouldNotOpenStaysDueForTheNextClose) {
  AdWorld world;
  game::InterstitialAdMgr& pacing = world.StartPacing(1, 1);
  ASSERT_TRUE(world.RunUntil([&] { return pacing.isPlaying; }, 10.0f));
  // Has to precede the open, or the form would be dismissed at once and be gone by the time the ad
  // closes.
  world.formLayer->keepOpen = true;
  engine::UIManager& ui = *world.app->Services().ui;
  ASSERT_TRUE(game::UIExtension::OpenUIForm(ui, "ask_buy_noads"));
  ASSERT_TRUE(world.RunUntil([&] { return !pacing.isPlaying; }, 10.0f));
  // Two more frames give an offer time to open, so that its absence means something.
  world.RunSeconds(0.5f);
  EXPECT_FALSE(world.app->Services().setting->GetBool("ShowUI_ask_buy_noads", false))
      << "nothing opened at the close, so nothing is stored";
  EXPECT_EQ(world.forms().opened, std::vector<std::string>{"ask_buy_noads"}) << "the HUD's only";

  // With the form gone the next close can open the offer, which is then dismissed at once again.
  ui.GetUIForm("Assets/Res/UI/ask_buy_noads")->Close();
  world.formLayer->keepOpen = false;
  PacingLog log;
  log.Watch(world, 20.0f, 1);
  world.RunSeconds(0.5f);
  EXPECT_EQ(world.forms().opened, (std::vector<std::string>{"ask_buy_noads", "ask_buy_noads"}));
  EXPECT_TRUE(world.app->Services().setting->GetBool("ShowUI_ask_buy_noads", false));
}

// Holds that freeze the timer without resetting it.
struct HoldCase {
  const char* name;
  // True begins the hold and false lifts it. A row has to undo what it set, because the test goes
  // on to measure the time after the release.
  std::function<void(AdWorld&, bool)> hold;
};

void PrintTo(const HoldCase& c, std::ostream* os) {
  *os << c.name;
}

const HoldCase kHoldCases[] = {
    {"FormInTheMiddleGroup", [](AdWorld& w, bool on) { w.ShowMiddleForm(on); }},
    {"StandingOnAnUnlockPoint", [](AdWorld& w, bool on) { w.Pacing().isMapUnlockUI_ing(on); }},
    {"NoAdsEntitlement", [](AdWorld& w, bool on) { w.SetNoAds(on); }},
    {"AdsSkipped", [](AdWorld& w, bool on) { w.Ads().IsSkipAd = on; }},
};

class InterstitialHold : public ::testing::TestWithParam<HoldCase> {};

TEST_P(InterstitialHold, FreezesTheTimerWithoutResettingIt) {
  AdWorld world;
  game::InterstitialAdMgr& pacing = world.StartPacing(3, 3);
  world.RunSeconds(2.0f);
  ASSERT_EQ(pacing.totalSeconds_toPlayAd, 2.0f);

  GetParam().hold(world, true);
  // Ten seconds is well past the 3-second interval, so a timer that still ran would have marked
  // the ad due.
  world.RunSeconds(10.0f);
  EXPECT_EQ(pacing.totalSeconds_toPlayAd, 2.0f);
  EXPECT_FALSE(pacing.isToPlayAd);

  GetParam().hold(world, false);
  const float released = engine::Time::unscaledTime();
  // Five frames bring the sum from 2.0 to 3.25, the first value above 3; a timer restarted by the
  // release would need 13.
  ASSERT_TRUE(world.RunUntil([&] { return pacing.isToPlayAd; }, 5.0f));
  // 2 s before the hold, then frames until the sum passes 3 s.
  EXPECT_EQ(engine::Time::unscaledTime(), released + 1.25f);
}

INSTANTIATE_TEST_SUITE_P(Ads, InterstitialHold, ::testing::ValuesIn(kHoldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InterstitialReset, RewardedVideoRestartsTheTimerWhenAskedForAndWhenGranted) {
  AdWorld world;
  game::InterstitialAdMgr& pacing = world.StartPacing(3, 3);
  world.RunSeconds(2.0f);
  Verdicts verdicts;
  world.Ads().PlayAdReward(game::eAdName::UnlockStation, verdicts.Callback());
  EXPECT_EQ(pacing.totalSeconds_toPlayAd, 0.0f);
  ASSERT_TRUE(world.RunUntil([&] { return !verdicts.values.empty(); }, 3.0f));
  ASSERT_EQ(verdicts.values, std::vector<bool>{true});
  EXPECT_EQ(pacing.totalSeconds_toPlayAd, 0.0f) << "restarted by the grant";
  const float granted = engine::Time::unscaledTime();
  ASSERT_TRUE(world.RunUntil([&] { return pacing.isToPlayAd; }, 5.0f));
  // A full interval counted from the grant, 3.25 seconds; time gathered before it does not shorten
  // the wait.
  EXPECT_EQ(engine::Time::unscaledTime(), DueAfter(granted, 3));
}

TEST(InterstitialReset, DueMarkDroppedByARewardedVideoComesBackAfterAFullInterval) {
  AdWorld world;
  game::InterstitialAdMgr& pacing = world.StartPacing(1, 1);
  ASSERT_TRUE(world.RunUntil([&] { return pacing.isToPlayAd; }, 3.0f));
  // The run stopped on the frame that set the mark, so the request arrives before the interstitial
  // is shown. A null callback stands for a caller that wants no verdict.
  world.Ads().PlayAdReward(game::eAdName::UnlockStation, nullptr);
  EXPECT_FALSE(pacing.isToPlayAd);
  PacingLog log;
  log.Watch(world, 20.0f, 2);
  EXPECT_EQ(log.endTimes.size(), 2u) << "later interstitials still play";
  EXPECT_EQ(world.CallCount("loadInterstitial"), 1);
}

// The host answers a failed show with no close: the pacing must not stay in its playing state
// (music muted, no more interstitials).
TEST(InterstitialFailure, FailedShowEndsThePlayWithoutTheOffer) {
  AdWorld::Options options;
  // Set before the world is built, since its constructor copies the host config into the desktop
  // host.
  options.host.interstitialFailsToShow = true;
  AdWorld world(options);
  game::InterstitialAdMgr& pacing = world.StartPacing(2, 2);
  PacingLog log;
  log.Watch(world, 20.0f, 2);

  ASSERT_EQ(log.endTimes.size(), 2u);
  EXPECT_EQ(log.endTimes[0], log.showTimes[0]) << "ends as the failure arrives";
  // A failed play restarts the interval as a close does: the next mark comes 2.25 seconds after
  // it.
  EXPECT_EQ(log.dueTimes[1], DueAfter(log.endTimes[0], 2));
  EXPECT_FALSE(pacing.isPlaying);
  EXPECT_FALSE(world.MusicMuted());
  EXPECT_TRUE(world.forms().opened.empty()) << "no interstitial was seen";
  EXPECT_EQ(world.SettingInt("AdInterstitialShowNum"), 0);
  EXPECT_EQ(world.CallCount("loadInterstitial"), 1);
  const std::vector<std::string> failed(2, "AdClick::3:IS:failed:Simulated show failure");
  EXPECT_EQ(world.AdReports(), failed);
}

TEST(InterstitialLifetime, UnInitWhileAnAdPlaysUnmutesAndIgnoresItsClose) {
  AdWorld world;
  game::InterstitialAdMgr& pacing = world.StartPacing(1, 1);
  ASSERT_TRUE(world.RunUntil([&] { return pacing.isPlaying; }, 5.0f));
  ASSERT_TRUE(world.MusicMuted());
  // The ad is still playing, so the mute has to be lifted here and not at its close. The world's
  // destructor calls UnInit on this object again, so a second call must do no harm.
  pacing.UnInit();
  EXPECT_FALSE(world.MusicMuted());
  EXPECT_EQ(game::InterstitialAdMgr::Instance, nullptr);

  // A new pacing object is live when the old object's ad closes: that close is not its own.
  game::InterstitialAdMgr next;
  // The world's hook still updates its own m_pacing and nothing ticks this object, so its timer
  // does not advance during the run.
  next.Init();
  // The ad lasts one second, so its close falls within this run.
  world.RunSeconds(2.0f);
  EXPECT_EQ(world.CallCount("showInterstitial"), 1);
  EXPECT_TRUE(world.forms().opened.empty());
  EXPECT_FALSE(world.MusicMuted());
  // This local is destroyed before the world, so it is shut down while the services still exist.
  next.UnInit();
}

}  // namespace
}  // namespace adstest
