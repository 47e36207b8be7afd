// The version-check answer: the Globe intervals, the stored test group, the language, and the
// first-start cache they depend on.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "LaunchWorld.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/framework/KeyValueStore.h"
#include "engine/framework/Localization.h"
#include "engine/framework/SettingStore.h"
#include "game/analytics/AnalyticsMgr.h"
#include "game/backend/ClientConfig.h"
#include "game/backend/Globe.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/procedure/GameEntry.h"
#include "game/procedure/ProcedureLaunch.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

using engine::Language;
using game::Globe;
using game::ProcedureLaunch;
using proceduretest::LaunchWorld;

namespace {

// The backend client and analytics the handler reports through, with no network in play.
class VersionCheckWorld {
 public:
  // `serviceUrl`: where the backend client sends (empty: the shipped configuration's URL).
  explicit VersionCheckWorld(const std::filesystem::path& dataDir = {},
                             const std::string& serviceUrl = {})
      : world(dataDir) {
    // Gives both service URL variables the same address, so neither can still lead to the shipped
    // service. Any other name, or an empty serviceUrl, yields nullopt, which leaves the configured
    // value in force.
    const auto overrides = [serviceUrl](const char* name) -> std::optional<std::string> {
      const std::string variable = name;
      if (!serviceUrl.empty() && (variable == game::ClientConfig::kServiceUrlEnv ||
                                  variable == game::ClientConfig::kServiceUrl2Env))
        return serviceUrl;
      return std::nullopt;
    };
    // Created in the body, after the world member, because GameEntry must already be filled when
    // these two start.
    analytics = std::make_unique<game::AnalyticsMgr>();
    sdk = std::make_unique<game::ZebSDKMgr>(game::ClientConfig::Load(
        proceduretest::BuildContentRoot() / "config" / "client.json", overrides));
  }
  ~VersionCheckWorld() {
    // Releases the client and then the analytics, the reverse of their creation, while the world
    // they run on is still alive.
    sdk.reset();
    analytics.reset();
  }

  // The "ExtendNum2" of the profile updates flushed so far, as text; empty when none.
  std::string ReportedExtendNum2() {
    // Gives the analytics manager its late update before the file is read, so the search covers
    // what that update sends.
    analytics->LateUpdate();
    std::string found;
    for (const std::string& line : world.AnalyticsLines()) {
      const size_t at = line.find("\"ExtendNum2\":");
      // The 13 is the length of the quoted key with its colon, so the value runs from there to the
      // next comma or closing brace: "ExtendNum2":2} gives 2. There is no break, so the last
      // matching profile update wins.
      if (line.find("\"profile_set\"") != std::string::npos && at != std::string::npos)
        found = line.substr(at + 13, line.find_first_of(",}", at) - at - 13);
    }
    return found;
  }

  // Declared first and therefore destroyed last, after the two objects below that depend on it.
  LaunchWorld world;
  std::unique_ptr<game::AnalyticsMgr> analytics;
  std::unique_ptr<game::ZebSDKMgr> sdk;
};

struct AnswerCase {
  const char* name;
  bool firstStart;
  const char* text;
  int interval;  // Globe values afterwards (before: 11, 22, 33)
  int intervalNewUser;
  // The interval in force, picked from the two above: the new-user one on a first start, the
  // regular one otherwise. It stays 33 when the answer is malformed, because the handler gives up
  // before choosing.
  int intervalCurr;
  std::optional<int> storedAbTest;  // "AbTest_Local" afterwards (none: never written)
  Language language;                // current language afterwards (before: French)
  bool malformed;                   // logged as "CheckVersion=="
};

class VersionAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

// Feeds the answer text straight to the handler, with no request sent, and checks each place it
// may write: the intervals, the stored group, the analytics report, the language and the log.
TEST_P(VersionAnswerTest, HandlesTheAnswer) {
  const AnswerCase& c = GetParam();
  VersionCheckWorld w;
  // A stored value marks a returning user. It has to be written before the handler runs, since the
  // first-start answer is cached for the run once it has been asked for.
  if (!c.firstStart) game::GameEntry::Setting().SetString(Globe::kFirstAppStartKey, "1700000000");
  // Three different values, so the result shows where each number came from: 22 in the current
  // interval means the new-user one was copied, 33 that nothing was chosen.
  Globe::AdOut_Interval = 11;
  Globe::AdOut_Interval_NewUser = 22;
  Globe::AdOut_Interval_Curr = 33;
  // French is neither the forced language nor a default the cases expect, so a switch to English
  // is visible.
  engine::Localization::SetCurrLanguage(Language::French);
  ProcedureLaunch launch;

  launch.OnCheckVersion(true, c.text);

  EXPECT_EQ(Globe::AdOut_Interval, c.interval);
  EXPECT_EQ(Globe::AdOut_Interval_NewUser, c.intervalNewUser);
  EXPECT_EQ(Globe::AdOut_Interval_Curr, c.intervalCurr);
  engine::KeyValueStore& keyValues = game::GameEntry::KeyValues();
  // Checks for the key itself, because reading a missing integer could not tell "never written"
  // from a default value.
  EXPECT_EQ(keyValues.HasKey(ProcedureLaunch::kAbTestLocalKey), c.storedAbTest.has_value());
  if (c.storedAbTest) {
    EXPECT_EQ(keyValues.GetInt(ProcedureLaunch::kAbTestLocalKey), *c.storedAbTest);
    // The group is reported to analytics with the same number that was stored.
    EXPECT_EQ(w.ReportedExtendNum2(), std::to_string(*c.storedAbTest));
  } else {
    EXPECT_EQ(w.ReportedExtendNum2(), "");
  }
  EXPECT_EQ(engine::Localization::CurrLanguage(), c.language);
  EXPECT_EQ(w.world.CountLogLines("CheckVersion=="), c.malformed ? 1 : 0);
  // Holds for malformed answers too: whatever the text, the handler must stop the wait, or the
  // launch would never move on.
  EXPECT_FALSE(launch.isWait_CheckVersion);
  // The timing mark appears exactly once in each case, also when the answer can't be used.
  EXPECT_EQ(w.world.StartTimeMarks(), std::vector<std::string>{"finish CheckVersion"});
}

// The two intervals differ, so the current one tells which was taken: 240 on a first start, 90 for
// a returning user. It carries no test group.
constexpr const char* kBoth =
    R"({"code":0,"data":{"AdOut_Interval":90,"AdOut_Interval_NewUser":240}})";

// A negative code is a well-formed refusal: its data is ignored, even a test group of 2, yet the
// current interval is still chosen from the old values, 22 or 11. A malformed answer leaves it at
// 33. Fields are applied in order, not all or nothing: in TestGroupPastTheIntRange both intervals
// already hold 60 when the group is refused, and the choice of the current one is never reached.
// 4294967298 is 2 to the power of 32 plus 2, so wrapping would turn it into group 2 and force
// English.
INSTANTIATE_TEST_SUITE_P(
    Launch, VersionAnswerTest,
    ::testing::Values(
        AnswerCase{"FirstStartTakesNewUserInterval",
                   true,
                   kBoth,
                   90,
                   240,
                   240,
                   {},
                   Language::French,
                   false},
        AnswerCase{"ReturningUserTakesRegularInterval",
                   false,
                   kBoth,
                   90,
                   240,
                   90,
                   {},
                   Language::French,
                   false},
        AnswerCase{"NoNewUserIntervalCopiesTheRegular",
                   true,
                   R"({"code":0,"data":{"AdOut_Interval":75}})",
                   75,
                   75,
                   75,
                   {},
                   Language::French,
                   false},
        AnswerCase{"NegativeCodeKeepsIntervalsFirstStart",
                   true,
                   R"({"code":-3,"data":{"AdOut_Interval":90,"AbTest_Local":2}})",
                   11,
                   22,
                   22,
                   {},
                   Language::French,
                   false},
        AnswerCase{"NegativeCodeKeepsIntervalsReturning",
                   false,
                   R"({"code":-1})",
                   11,
                   22,
                   11,
                   {},
                   Language::French,
                   false},
        AnswerCase{"TestGroupTwoSwitchesToEnglish", false,
                   R"({"code":0,"data":{"AdOut_Interval":60,"AbTest_Local":2}})", 60, 60, 60, 2,
                   Language::English, false},
        AnswerCase{"OtherTestGroupIsStoredOnly", true,
                   R"({"code":1,"data":{"AdOut_Interval":60,"AdOut_Interval_NewUser":30,)"
                   R"("AbTest_Local":1}})",
                   60, 30, 30, 1, Language::French, false},
        AnswerCase{
            "NotJson", true, "<html>service fault</html>", 11, 22, 33, {}, Language::French, true},
        AnswerCase{"Empty", true, "", 11, 22, 33, {}, Language::French, true},
        AnswerCase{"NotAnObject", true, "[0, 1]", 11, 22, 33, {}, Language::French, true},
        AnswerCase{"NoCode",
                   true,
                   R"({"data":{"AdOut_Interval":90}})",
                   11,
                   22,
                   33,
                   {},
                   Language::French,
                   true},
        AnswerCase{"NoData", true, R"({"code":0})", 11, 22, 33, {}, Language::French, true},
        AnswerCase{"IntervalNotANumber",
                   true,
                   R"({"code":0,"data":{"AdOut_Interval":"soon"}})",
                   11,
                   22,
                   33,
                   {},
                   Language::French,
                   true},
        // Numbers past the int range are refused, not wrapped (found by fuzzing).
        AnswerCase{"IntervalPastTheIntRange",
                   true,
                   R"({"code":0,"data":{"AdOut_Interval":1e99}})",
                   11,
                   22,
                   33,
                   {},
                   Language::French,
                   true},
        AnswerCase{"CodePastTheIntRange",
                   true,
                   R"({"code":-1e99,"data":{"AdOut_Interval":90}})",
                   11,
                   22,
                   33,
                   {},
                   Language::French,
                   true},
        AnswerCase{"TestGroupPastTheIntRange",
                   false,
                   R"({"code":0,"data":{"AdOut_Interval":60,"AbTest_Local":4294967298}})",
                   60,
                   60,
                   33,
                   {},
                   Language::French,
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// No service where the check goes: the log says the connection failed, with curl's text, and
// no parser ever sees that text; the intervals keep their values.
TEST(VersionCheckTransport, FailedConnectionIsLoggedAsSuchAndNotParsed) {
  // Nothing listens on this loopback port, so the connection is refused locally and the test needs
  // no outside network.
  const std::string url =
      "http://127.0.0.1:" + std::to_string(testsupport::LoopbackServer::UnusedPort()) + "/plimo/";
  VersionCheckWorld w({}, url);
  Globe::AdOut_Interval = 11;
  Globe::AdOut_Interval_NewUser = 22;
  Globe::AdOut_Interval_Curr = 33;
  ProcedureLaunch launch;
  // Passes the client's result on unchanged, so the handler sees the same success flag and text as
  // it would in a real launch.
  w.sdk->CheckVersion(1, [&launch](bool success, const std::string& text) {
    launch.OnCheckVersion(success, text);
  });
  engine::HeadlessDriver driver(w.world.app());
  // The answer arrives while frames run, so the loop drives them until the handler clears the
  // flag. The limit of 600 turns a lost answer into a failed assertion below instead of a hang.
  for (int frame = 0; frame < 600 && launch.isWait_CheckVersion; ++frame) driver.RunFrames(1);

  ASSERT_FALSE(launch.isWait_CheckVersion) << "the failure never reached the handler";
  // Matches only the start of curl's message, since the rest can vary with the address and the
  // library.
  EXPECT_EQ(w.world.CountLogLines("CheckVersion==connection failed: Failed to connect"), 1);
  EXPECT_EQ(w.world.CountLogLines("parse"), 0);
  EXPECT_EQ(Globe::AdOut_Interval, 11);
  EXPECT_EQ(Globe::AdOut_Interval_NewUser, 22);
  // Unlike a negative code, a failed connection does not even choose the current interval: a
  // choice would have left 11 or 22 here.
  EXPECT_EQ(Globe::AdOut_Interval_Curr, 33);
  EXPECT_EQ(w.world.StartTimeMarks(), std::vector<std::string>{"finish CheckVersion"});
}

// A first run counts as a first start for the whole run, also once the app start has written
// "FirstAppStart"; the next run does not.
TEST(FirstStartTest, CachedForTheRunAndGoneNextRun) {
  // Shared by both runs, so what the first one stores is there for the second to read.
  testsupport::TempDir dir("stackworks-launch");
  {
    VersionCheckWorld first(dir.path());
    // What the backend client's app start does on a first start.
    ASSERT_TRUE(Globe::IsFirstAppStart());
    Globe::SaveFirstAppStart();
    EXPECT_FALSE(game::GameEntry::Setting().GetString(Globe::kFirstAppStartKey).empty());
    // Still true although the key is now stored, because the cached answer is used instead of a
    // new look at the store.
    EXPECT_TRUE(Globe::IsFirstAppStart());
    ProcedureLaunch launch;
    launch.OnCheckVersion(true, kBoth);
    // The handler relies on the same cached answer, so it takes the new-user interval even after
    // the save.
    EXPECT_EQ(Globe::AdOut_Interval_Curr, 240);
  }
  // The new world resets the process-wide cache but opens the same directory, so the question is
  // answered afresh from the stored key.
  VersionCheckWorld second(dir.path());
  EXPECT_FALSE(Globe::IsFirstAppStart());
  ProcedureLaunch launch;
  launch.OnCheckVersion(true, kBoth);
  // The same answer text now gives the regular interval, which shows that only the first-start
  // state made the difference.
  EXPECT_EQ(Globe::AdOut_Interval_Curr, 90);
}

}  // namespace
