/*
 * Follows a rewarded video from the request to the caller's verdict, with the simulated host told
 * beforehand how the show will end. The manager notes the host's reports in flags
 * (isDone_AdReward, isClose_AdReward, bErrorClose) and settles the request from them, so the tests
 * wait for those flags or for the verdict with a time limit. A show needs a loaded video, which is
 * why tests first wait for the load or let a second pass.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "AdWorld.h"
#include "engine/core/Time.h"

namespace adstest {
namespace {

using Outcome = engine::DesktopHost::ShowOutcome;

struct RewardCase {
  const char* name;
  Outcome outcome;
  // The host's reports for this outcome are all in (checked after each frame).
  std::function<bool(const game::AdMgr&)> reportsIn;
  // What the callback receives: true if the reward was earned, whichever of earned and closed came
  // first.
  bool verdict;
  // Frames from the last report to the verdict.
  int verdictDelay;
  // The whole expected list in order, so a missing, doubled or swapped report fails the case.
  std::vector<std::string> reports;
  int finishedCount;  // "AdRewardFinishNum"
};

void PrintTo(const RewardCase& c, std::ostream* os) {
  *os << c.name;
}

// The click report with which every case begins. It says ok even when the show fails later,
// because the failure is reported by AdResult.
const std::string kReady = "AdClick:UnlockStation:2:IS:ok:";

// Earned and closed may come in either order, so a close without a reward cannot be judged at
// once: the verdict follows one frame after the last report. A failed show leaves nothing to wait
// for and is settled in the same frame, hence its delay of 0.
const RewardCase kRewardCases[] = {
    {"EarnedThenClosed",
     Outcome::EarnedThenClosed,
     [](const game::AdMgr& ads) { return ads.isDone_AdReward && ads.isClose_AdReward; },
     true,
     1,
     {kReady, "AdResult:UnlockStation:2:IS:finish:-"},
     1},
    {"ClosedThenEarned",
     Outcome::ClosedThenEarned,
     [](const game::AdMgr& ads) { return ads.isDone_AdReward && ads.isClose_AdReward; },
     true,
     1,
     {kReady, "AdResult:UnlockStation:2:IS:finish:-"},
     1},
    {"ClosedWithoutReward",
     Outcome::ClosedWithoutReward,
     [](const game::AdMgr& ads) { return ads.isClose_AdReward; },
     false,
     1,
     {kReady, "AdResult:UnlockStation:2:IS:fail:UserClose"},
     0},
    {"FailedToShow",
     Outcome::FailedToShow,
     [](const game::AdMgr& ads) { return ads.bErrorClose; },
     false,
     0,
     {kReady, "AdResult:UnlockStation:2:IS:fail:FailedToShow=>Simulated show failure"},
     0},
};

class RewardedOutcome : public ::testing::TestWithParam<RewardCase> {};

TEST_P(RewardedOutcome, CallerHearsOneVerdictAndEveryStepIsReported) {
  const RewardCase& c = GetParam();
  AdWorld::Options options;
  options.host.rewardedOutcome = c.outcome;
  AdWorld world(options);
  ASSERT_EQ(world.CallCount("loadReward"), 1) << "the first load is asked for at creation";
  // Without a loaded video the show would end in a failure instead of the outcome chosen for the
  // case.
  ASSERT_TRUE(world.RunUntil([&] { return world.Host().IsRewardedLoaded(); }, 2.0f));

  Verdicts verdicts;
  world.Ads().PlayAdReward(game::eAdName::UnlockStation, verdicts.Callback());
  EXPECT_TRUE(verdicts.values.empty()) << "the verdict waits for the host";
  EXPECT_EQ(world.CallCount("showReward"), 1);
  EXPECT_EQ(world.Ads().adName_RewardPlaying, "UnlockStation");
  EXPECT_TRUE(world.Ads().IsRewardAwaitingVerdict());

  ASSERT_TRUE(world.RunUntil([&] { return c.reportsIn(world.Ads()); }, 5.0f));
  // The frame in which the last flag was seen. If that is frame 100, a delay of 1 expects the
  // verdict in frame 101.
  const int64_t lastReportFrame = engine::Time::frameCount();
  world.RunSeconds(3.0f);  // later frames bring nothing more

  // An assertion rather than an expectation, because frames[0] below needs a verdict to exist.
  ASSERT_EQ(verdicts.values, std::vector<bool>{c.verdict});
  EXPECT_FALSE(world.Ads().IsRewardAwaitingVerdict());
  EXPECT_EQ(verdicts.frames[0], lastReportFrame + c.verdictDelay);
  EXPECT_EQ(world.AdReports(), c.reports);
  // The show is counted when it is requested, so this is 1 even for a failed show; the finish
  // count needs an earned reward.
  EXPECT_EQ(world.SettingInt("AdRewardShowNum"), 1);
  EXPECT_EQ(world.SettingInt("AdRewardFinishNum"), c.finishedCount);
}

INSTANTIATE_TEST_SUITE_P(Ads, RewardedOutcome, ::testing::ValuesIn(kRewardCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RewardedAd, ShowFailureShowsTheToastWithTheHostsError) {
  AdWorld::Options options;
  options.host.rewardedOutcome = Outcome::FailedToShow;
  options.host.showError = "no fill";
  AdWorld world(options);
  world.RunSeconds(1.0f);
  Verdicts verdicts;
  world.Ads().PlayAdReward("Shop", verdicts.Callback());
  world.RunSeconds(1.0f);
  const auto messages = world.Messages();
  ASSERT_EQ(messages.size(), 1u);
  // The host's error is appended straight after the fixed text, with no space between them.
  EXPECT_EQ(messages[0].first, "advertisement is not ready yet.no fill");
  EXPECT_EQ(messages[0].second, 2.0f);
  EXPECT_EQ(verdicts.values, std::vector<bool>{false});
}

// The host refuses a second video while the first is on screen; the first one's close comes
// afterwards and must neither reach the refused caller again nor count as a user close.
TEST(RewardedAd, CloseAfterAShowFailureIsNotReportedAgain) {
  AdWorld::Options options;
  options.host.rewardedOutcome = Outcome::ClosedWithoutReward;
  AdWorld world(options);
  ASSERT_TRUE(world.RunUntil([&] { return world.Host().IsRewardedLoaded(); }, 2.0f));
  world.Ads().PlayAdReward("First", nullptr);
  // One frame puts the first video on screen, so the second request meets a busy host.
  world.Frame();

  Verdicts second;
  world.Ads().PlayAdReward("Second", second.Callback());
  // The refusal belongs to the second request and settles it with false while the first video is
  // still playing.
  ASSERT_TRUE(world.RunUntil([&] { return world.Ads().bErrorClose; }, 1.0f));
  EXPECT_EQ(second.values, std::vector<bool>{false});

  // Now the first video closes. The second request already has its verdict, so the flag is set but
  // no callback runs and no UserClose is reported.
  ASSERT_TRUE(world.RunUntil([&] { return world.Ads().isClose_AdReward; }, 3.0f));
  world.RunSeconds(1.0f);
  EXPECT_EQ(second.values, std::vector<bool>{false});
  // First has a click line but no result line: the second request took its place before its close
  // came.
  EXPECT_EQ(world.AdReports(),
            (std::vector<std::string>{
                "AdClick:First:2:IS:ok:", "AdClick:Second:2:IS:ok:",
                "AdResult:Second:2:IS:fail:FailedToShow=>An ad is already showing"}));
}

TEST(RewardedAd, EachRequestGetsItsOwnVerdict) {
  AdWorld world;
  world.RunSeconds(1.0f);
  Verdicts first;
  Verdicts second;
  // Both requests use the same placement, so a verdict kept by name instead of by request would
  // show up here.
  world.Ads().PlayAdReward(game::eAdName::ColloctGold, first.Callback());
  ASSERT_TRUE(world.RunUntil([&] { return !first.values.empty(); }, 3.0f));
  ASSERT_TRUE(world.RunUntil([&] { return world.Host().IsRewardedLoaded(); }, 2.0f))
      << "the provider reloads after a show";
  world.Ads().PlayAdReward(game::eAdName::ColloctGold, second.Callback());
  ASSERT_TRUE(world.RunUntil([&] { return !second.values.empty(); }, 3.0f));
  // Extra time in which a verdict might be repeated; each list must still hold a single true.
  world.RunSeconds(1.0f);
  EXPECT_EQ(first.values, std::vector<bool>{true});
  EXPECT_EQ(second.values, std::vector<bool>{true});
  EXPECT_EQ(world.SettingInt("AdRewardFinishNum"), 2);
  EXPECT_EQ(world.CallCount("loadReward"), 1) << "the provider keeps itself loaded";
}

TEST(RewardedAd, RequestWithoutCallbackIsSettledAndReportedAllTheSame) {
  AdWorld world;
  world.RunSeconds(1.0f);
  world.Ads().PlayAdReward("Trolley", nullptr);
  // There is no callback to watch, so the end of the request is read from the manager's own state.
  ASSERT_TRUE(world.RunUntil([&] { return !world.Ads().IsRewardAwaitingVerdict(); }, 3.0f));
  EXPECT_EQ(world.AdReports(), (std::vector<std::string>{"AdClick:Trolley:2:IS:ok:",
                                                         "AdResult:Trolley:2:IS:finish:-"}));
}

}  // namespace
}  // namespace adstest
