/*
 * Drives a host that takes calls by method name and answers receivers registered by name, with
 * simulated ads and banners behind it. A call only queues its answer; an update with elapsed
 * seconds moves loads and ads forward and delivers what is due. The tests therefore alternate the
 * two and compare the recorded answers, in order. Vibration and tracking calls skip that queue and
 * append JSON lines to files in a temporary folder. The fixture's config is set before the host is
 * made, and later changes go through the host's own config.
 */
#include "engine/host/DesktopHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "support/TempDir.h"

using engine::DesktopHost;
using engine::Log;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The optional argument keeps an answer without argument apart from one with an empty string:
// "onRewardLoaded" carries "", while "onRewardShow" carries nothing.
struct Received {
  std::string method;
  std::optional<std::string> arg;
  bool operator==(const Received&) const = default;
};

// GoogleTest uses this to print mismatches. A missing argument shows as onRewardShow(-), an empty
// one as onRewardLoaded("").
std::ostream& operator<<(std::ostream& os, const Received& r) {
  return os << r.method << "(" << (r.arg ? "\"" + *r.arg + "\"" : "-") << ")";
}

Received R(std::string method) {
  return {std::move(method), std::nullopt};
}
Received R(std::string method, std::string arg) {
  return {std::move(method), std::move(arg)};
}

std::vector<nlohmann::json> ReadLines(const std::filesystem::path& path) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(path);
  // A line that is not valid JSON throws, which fails the test. A missing file gives an empty
  // list, so callers check the size before indexing.
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

class DesktopHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These times are exact in binary, so steps such as 1.5 + 1.5 reach 3.0 without rounding.
    config.adSeconds = 3.0f;
    config.rewarded.loadSeconds = 0.5f;
    config.interstitial.loadSeconds = 0.5f;
  }

  // Builds the host with the current config and the game's ad receiver.
  DesktopHost& Make() {
    // Replaces any earlier host, which gives looping tests a fresh state. The recorded answers are
    // kept, so those loops clear them first.
    host = std::make_unique<DesktopHost>(dir.path(), config);
    host->RegisterReceiver(
        "AdMgr", [this](const std::string& method, const std::optional<std::string>& arg) {
          got.push_back({method, arg});
        });
    return *host;
  }

  // Loads one ad of the format and forgets the answers so far.
  void LoadReady(const std::string& loadMethod) {
    // The first argument of an ad call names the receiver that gets the answers.
    host->Call(loadMethod, {"AdMgr"});
    host->Update(0.5f);
    got.clear();
  }

  testsupport::TempDir dir;
  DesktopHost::Config config;
  std::unique_ptr<DesktopHost> host;
  std::vector<Received> got;
};

TEST_F(DesktopHostTest, AnswersArriveInALaterUpdateNeverDuringCall) {
  // Even a load that takes no time must wait for the next update, so game code is never called
  // back from inside its own call.
  config.rewarded.loadSeconds = 0.0f;
  Make();
  host->Call("loadReward", {"AdMgr"});
  EXPECT_THAT(got, IsEmpty());
  EXPECT_EQ(host->QueuedAnswerCount(), 1u);
  host->Update(0.0f);
  EXPECT_THAT(got, ElementsAre(R("onRewardLoaded", "")));

  host->Call("showReward", {"AdMgr"});
  EXPECT_THAT(got, ElementsAre(R("onRewardLoaded", "")));
  host->Update(0.0f);
  EXPECT_THAT(got, ElementsAre(R("onRewardLoaded", ""), R("onRewardShow")));
}

TEST_F(DesktopHostTest, RewardedOutcomesArriveInTheirOrderWhenTheAdEnds) {
  using Outcome = DesktopHost::ShowOutcome;
  struct Case {
    const char* name;
    Outcome outcome;
    // Answers due as soon as the ad is shown; the list after it holds those due when the ad ends.
    std::vector<Received> atShow;
    std::vector<Received> atEnd;
  } cases[] = {
      {"earned then closed",
       Outcome::EarnedThenClosed,
       {R("onRewardShow")},
       {R("onRewardUserEarned"), R("onRewardClose")}},
      {"closed then earned",
       Outcome::ClosedThenEarned,
       {R("onRewardShow")},
       {R("onRewardClose"), R("onRewardUserEarned")}},
      {"closed without reward",
       Outcome::ClosedWithoutReward,
       {R("onRewardShow")},
       {R("onRewardClose")}},
      {"failed to show", Outcome::FailedToShow, {R("onRewardShowFailed", "no video today")}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config.rewardedOutcome = c.outcome;
    config.showError = "no video today";
    got.clear();
    Make();
    LoadReady("loadReward");

    host->Call("showReward", {"AdMgr"});
    // A step of zero seconds delivers the queued answer without using up any of the ad's three
    // seconds.
    host->Update(0.0f);
    EXPECT_EQ(got, c.atShow);
    got.clear();
    host->Update(1.5f);  // half the ad
    EXPECT_THAT(got, IsEmpty());
    // Brings the total to 3.0 seconds, the length of the ad. The order of the reward and the close
    // depends on the outcome, so the whole list is compared.
    host->Update(1.5f);
    EXPECT_EQ(got, c.atEnd);

    // After a shown ad the provider loads the next one by itself.
    got.clear();
    // Matches the load time set in SetUp, counted from the end of the ad.
    host->Update(0.5f);
    if (c.outcome == Outcome::FailedToShow) {
      EXPECT_THAT(got, IsEmpty());  // the loaded ad was never used
    } else {
      EXPECT_THAT(got, ElementsAre(R("onRewardLoaded", "")));
    }
    // Holds for each outcome: a shown ad has been replaced by a new one, and an ad that failed to
    // show is still there.
    EXPECT_TRUE(host->IsRewardedLoaded());
  }
}

TEST_F(DesktopHostTest, LoadsTakeTheirTimeAndFollowReadiness) {
  struct Case {
    const char* load;
    const char* loaded;
    const char* failed;
    bool rewarded;
  } formats[] = {
      {"loadReward", "onRewardLoaded", "onRewardFailedToLoad", true},
      {"loadInterstitial", "onInterstitialLoaded", "onInterstitialFailedToLoad", false},
  };
  for (const Case& f : formats) {
    for (bool ready : {true, false}) {
      SCOPED_TRACE(std::string(f.load) + (ready ? " ready" : " not ready"));
      // Both formats get the same settings so that one loop body serves either. A failed load
      // takes the full two seconds as well, and its answer carries no argument.
      config.rewarded = {ready, 2.0f};
      config.interstitial = {ready, 2.0f};
      got.clear();
      Make();
      host->Call(f.load, {"AdMgr"});
      host->Update(1.0f);
      EXPECT_THAT(got, IsEmpty());
      host->Update(1.0f);
      if (ready) {
        EXPECT_THAT(got, ElementsAre(R(f.loaded, "")));
      } else {
        EXPECT_THAT(got, ElementsAre(R(f.failed)));
      }
      const bool loaded = f.rewarded ? host->IsRewardedLoaded() : host->IsInterstitialReady();
      EXPECT_EQ(loaded, ready);
    }
  }
}

TEST_F(DesktopHostTest, ShowWithoutALoadedAdFailsAndStartsALoad) {
  config.rewarded.ready = false;
  Make();
  host->Call("loadReward", {"AdMgr"});
  host->Update(0.5f);
  EXPECT_THAT(got, ElementsAre(R("onRewardFailedToLoad")));

  got.clear();
  host->config().rewarded.ready = true;  // an ad becomes available
  // Nothing is loaded, so this fails, but it also starts a load. That is why "onRewardLoaded"
  // comes half a second later with no further load call.
  host->Call("showReward", {"AdMgr"});
  host->Update(0.0f);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].method, "onRewardShowFailed");
  ASSERT_TRUE(got[0].arg.has_value());
  // The wording of the error is left open; it only has to be there.
  EXPECT_FALSE(got[0].arg->empty());

  got.clear();
  host->Update(0.5f);
  EXPECT_THAT(got, ElementsAre(R("onRewardLoaded", "")));
  got.clear();
  host->Call("showReward", {"AdMgr"});
  host->Update(0.0f);
  EXPECT_THAT(got, ElementsAre(R("onRewardShow")));
}

TEST_F(DesktopHostTest, SecondShowWhileShowingFails) {
  Make();
  LoadReady("loadReward");
  host->Call("showReward", {"AdMgr"});
  // The first ad counts as showing from the moment of its call, before its answer is delivered, so
  // the second call already fails. The answers keep the order of the calls.
  host->Call("showReward", {"AdMgr"});
  host->Update(0.0f);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], R("onRewardShow"));
  EXPECT_EQ(got[1].method, "onRewardShowFailed");
}

TEST_F(DesktopHostTest, InterstitialShowsClosesAndIsReadyAgain) {
  Make();
  EXPECT_FALSE(host->CallBool("isInterstitialReady", {}));
  LoadReady("loadInterstitial");
  EXPECT_TRUE(host->CallBool("isInterstitialReady", {}));

  host->Call("showInterstitial", {"AdMgr"});
  // The ad is used up by the call itself, not by the update that reports it.
  EXPECT_FALSE(host->CallBool("isInterstitialReady", {}));
  host->Update(0.0f);
  EXPECT_THAT(got, ElementsAre(R("onInterstitialShow")));
  host->Update(3.0f);
  EXPECT_THAT(got, ElementsAre(R("onInterstitialShow"), R("onInterstitialClose")));
  // The next ad loads by itself after the close, within the usual half second.
  host->Update(0.5f);
  EXPECT_TRUE(host->CallBool("isInterstitialReady", {}));

  got.clear();
  host->config().interstitialFailsToShow = true;
  host->config().showError = "render failed";
  host->Call("showInterstitial", {"AdMgr"});
  // Long enough for an ad to run to its end, so a stray show or close answer would appear here
  // too.
  host->Update(3.0f);
  EXPECT_THAT(got, ElementsAre(R("onInterstitialShowFailed", "render failed")));
}

TEST_F(DesktopHostTest, BannerLoadsOrFails) {
  Make();
  host->Call("showBanner", {"AdMgr"});
  host->Update(0.0f);
  EXPECT_THAT(got, ElementsAre(R("onBannerLoaded")));
  EXPECT_TRUE(host->IsBannerShown());
  host->Call("closeBanner", {"AdMgr"});
  // Closing a banner sends no answer, so the list still holds just the earlier load.
  host->Update(0.0f);
  EXPECT_THAT(got, ElementsAre(R("onBannerLoaded")));
  EXPECT_FALSE(host->IsBannerShown());

  got.clear();
  host->config().bannerLoads = false;
  host->config().bannerError = "no fill";
  host->Call("showBanner", {"AdMgr"});
  host->Update(0.0f);
  EXPECT_THAT(got, ElementsAre(R("onBannerFailedToLoad", "no fill")));
  EXPECT_FALSE(host->IsBannerShown());
}

TEST_F(DesktopHostTest, BadCallsAreLoggedAndIgnored) {
  Make();
  const int warnings = Log::WarningCount();
  host->Call("openStore", {"AdMgr"});  // not a method of this host
  host->Call("loadReward", {});        // no receiver named
  host->Call("showReward", {""});
  // Queries must return something even for an unknown method: false here, and an empty string from
  // CallString.
  EXPECT_FALSE(host->CallBool("isRewardReady", {}));
  EXPECT_EQ(host->CallString("getCountry", {}), "");
  // Longer than the load time, so a load wrongly started by the call without a receiver would have
  // had time to answer.
  host->Update(1.0f);
  EXPECT_THAT(got, IsEmpty());
  // One warning for each of the five calls above, the two queries included.
  EXPECT_EQ(Log::WarningCount(), warnings + 5);
  ASSERT_EQ(host->Calls().size(), 5u);  // every call is kept, known or not
  EXPECT_EQ(host->Calls()[0].method, "openStore");
  EXPECT_THAT(host->Calls()[0].args, ElementsAre("AdMgr"));
}

TEST_F(DesktopHostTest, AnswersToUnknownOrRemovedReceiversAreDropped) {
  Make();
  const int warnings = Log::WarningCount();
  host->Call("showBanner", {"Nobody"});
  host->Update(0.0f);
  EXPECT_EQ(Log::WarningCount(), warnings + 1);

  host->Call("showBanner", {"AdMgr"});
  // The receiver was still registered when the call was made. It is looked up at delivery, so the
  // waiting answer is dropped with a warning and does not stay in the queue.
  host->UnregisterReceiver("AdMgr");
  host->Update(0.0f);
  EXPECT_THAT(got, IsEmpty());
  EXPECT_EQ(Log::WarningCount(), warnings + 2);
  EXPECT_EQ(host->QueuedAnswerCount(), 0u);
}

TEST_F(DesktopHostTest, CallsMadeByAReceiverAreAnsweredInTheNextUpdate) {
  config.rewarded.loadSeconds = 0.0f;
  Make();
  int answers = 0;
  // The receiver asks for the ad as soon as it is loaded, then removes itself.
  host->RegisterReceiver("Player",
                         [&](const std::string& method, const std::optional<std::string>&) {
                           ++answers;
                           // Calls the host from inside its own update. The new answer must wait
                           // for the next update although no time is needed, otherwise a receiver
                           // that keeps calling could hold the update forever.
                           if (method == "onRewardLoaded") host->Call("showReward", {"AdMgr"});
                           // The receiver removes itself while it is running, so the host has to
                           // cope with its list changing during delivery. Being the last
                           // statement, it is followed by no use of the captured variables.
                           host->UnregisterReceiver("Player");
                         });
  host->Call("loadReward", {"Player"});
  host->Update(0.0f);
  EXPECT_EQ(answers, 1);
  EXPECT_THAT(got, IsEmpty());
  host->Update(0.0f);
  EXPECT_THAT(got, ElementsAre(R("onRewardShow")));
  EXPECT_FALSE(host->HasReceiver("Player"));
}

TEST_F(DesktopHostTest, VibrationAndTrackerCallsBecomeJsonLines) {
  Make();
  host->Call("Vibrate", {"16"});
  host->Update(0.25f);
  host->Call("Vibrate", {"100"});
  // Quotes, a backslash and a two-byte UTF-8 letter must come back unchanged, so the writer has to
  // escape them correctly.
  host->Call("trackerData", {"module_check", "AdReward_Play_\"Unlock\"", "h\xC3\xA9 \\ /"});
  host->Call("trackerData", {"app_start", "", ""});

  // Read without another update, so the lines must have reached the file during the calls
  // themselves.
  const auto vibrations = ReadLines(dir / "vibrate.jsonl");
  ASSERT_EQ(vibrations.size(), 2u);
  EXPECT_EQ(vibrations[0]["milliseconds"], 16);
  EXPECT_EQ(vibrations[0]["time"], 0.0);
  EXPECT_EQ(vibrations[1]["milliseconds"], 100);
  EXPECT_EQ(vibrations[1]["time"], 0.25);

  const auto tracks = ReadLines(dir / "tracker.jsonl");
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[0]["action"], "module_check");
  EXPECT_EQ(tracks[0]["param1"], "AdReward_Play_\"Unlock\"");
  EXPECT_EQ(tracks[0]["param2"], "h\xC3\xA9 \\ /");
  EXPECT_EQ(tracks[0]["time"], 0.25);
  EXPECT_EQ(tracks[1]["action"], "app_start");
  EXPECT_EQ(tracks[1]["param1"], "");

  ASSERT_EQ(host->Calls().size(), 4u);
  EXPECT_EQ(host->Calls()[2].method, "trackerData");
  EXPECT_THAT(host->Calls()[3].args, ElementsAre("app_start", "", ""));
}

TEST_F(DesktopHostTest, MalformedVibrationAndTrackerCallsWriteNothing) {
  Make();
  // Only a single argument that is wholly a non-negative whole number in range will do. "16ms" is
  // refused and not read as 16, and 99999999999 does not fit a 32-bit int.
  const std::vector<std::vector<std::string>> badVibrations = {
      {}, {"abc"}, {"-5"}, {"1.5"}, {"16ms"}, {""}, {"16", "32"}, {"99999999999"}};
  const int warnings = Log::WarningCount();
  for (const auto& args : badVibrations) host->Call("Vibrate", args);
  // The tracker call needs an action and two parameters; empty text is accepted, as in the test
  // above, but a missing parameter is not.
  host->Call("trackerData", {"app_start", ""});
  host->Call("trackerData", {});
  EXPECT_EQ(Log::WarningCount(), warnings + static_cast<int>(badVibrations.size()) + 2);
  // A refused call must not even create the file.
  EXPECT_FALSE(std::filesystem::exists(dir / "vibrate.jsonl"));
  EXPECT_FALSE(std::filesystem::exists(dir / "tracker.jsonl"));
}

TEST_F(DesktopHostTest, UnwritableFileIsLoggedNotFatal) {
  Make();
  std::filesystem::create_directory(dir / "tracker.jsonl");  // a directory in the file's place
  const int errors = Log::ErrorCount();
  host->Call("trackerData", {"app_start", "", ""});
  EXPECT_EQ(Log::ErrorCount(), errors + 1);
  std::filesystem::remove(dir / "tracker.jsonl");
  // The same host writes again once the path is free, so one failure does not switch tracking off.
  // The single line found shows that the failed entry is not kept for later.
  host->Call("trackerData", {"login_result", "1", "app_uid"});
  const auto tracks = ReadLines(dir / "tracker.jsonl");
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_EQ(tracks[0]["action"], "login_result");
}

}  // namespace

namespace {

// Shown to a viewer (the window), an ad ends only when the viewer closes it, and the close
// button works only once the countdown is over; the answers then go out as when it ends alone.
TEST_F(DesktopHostTest, AViewerClosesTheAdOnceItsCountdownIsOver) {
  struct Case {
    const char* name;
    const char* load;
    const char* show;
    bool rewarded;
    std::vector<Received> atClose;
  } cases[] = {
      {"rewarded", "loadReward", "showReward", true, {R("onRewardUserEarned"), R("onRewardClose")}},
      {"interstitial", "loadInterstitial", "showInterstitial", false, {R("onInterstitialClose")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the ad would end by itself after its three seconds.
    config.closedByViewer = true;
    got.clear();
    Make();
    LoadReady(c.load);
    EXPECT_FALSE(host->CurrentAd());
    EXPECT_FALSE(host->CloseAd()) << "nothing shows";

    host->Call(c.show, {"AdMgr"});
    host->Update(1.0f);
    got.clear();
    ASSERT_TRUE(host->CurrentAd());
    EXPECT_EQ(host->CurrentAd()->rewarded, c.rewarded);
    // One of the three seconds has passed, so two are left. A tolerance is used because the value
    // comes from a subtraction of times.
    EXPECT_NEAR(host->CurrentAd()->secondsLeft, 2.0, 1e-6);
    EXPECT_FALSE(host->CloseAd()) << "closed during the countdown";

    host->Update(2.0f);
    // The countdown stops at zero and does not go negative, and time alone sends no closing
    // answer.
    host->Update(30.0f);  // the viewer looks away: the ad stays
    EXPECT_THAT(got, IsEmpty());
    ASSERT_TRUE(host->CurrentAd());
    EXPECT_EQ(host->CurrentAd()->secondsLeft, 0.0);

    EXPECT_TRUE(host->CloseAd());
    // The ad is gone as soon as it is closed, but its answers still wait for the next update.
    EXPECT_FALSE(host->CurrentAd());
    host->Update(0.0f);
    EXPECT_EQ(got, c.atClose);
  }
}

TEST_F(DesktopHostTest, EachVibrationIsCountedOnceForTheScreenShake) {
  Make();
  EXPECT_EQ(host->TakeVibrations(), 0);
  host->Call("Vibrate", {"30"});
  host->Call("Vibrate", {"oops"});  // refused: no shake either
  host->Call("Vibrate", {"50"});
  EXPECT_EQ(host->TakeVibrations(), 2);
  // Taking the count also clears it, so the same vibration cannot shake the screen in two frames.
  EXPECT_EQ(host->TakeVibrations(), 0);
}

}  // namespace
