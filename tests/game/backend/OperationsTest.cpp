// Presence operations and the manager's lifecycle: heartbeat, offline reports, pause, resume
// and quit, against a recording loopback server and the real local service.

#include <atomic>
#include <mutex>

#include <gtest/gtest.h>

#include "BackendWorld.h"
#include "LocalService.h"
#include "engine/framework/ApplicationEvents.h"
#include "support/LoopbackServer.h"

namespace backendtest {
namespace {

using game::ZebSDKMgr;
using FieldMap = ZebSDKMgr::FieldMap;

// A service stand-in that answers every request under /plimo/ with a settable envelope and
// records what it got.
class RecordingPeer {
 public:
  // The handler answers on a server thread while the test may be changing the answer, hence the
  // lock. It is registered before the server starts, so no request can arrive without a route.
  RecordingPeer() {
    server.Post("/plimo/(.*)", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex);
      res.set_content(answer, "application/json");
    });
    server.Start();
  }
  std::string BaseUrl() const { return server.Url("/plimo/"); }
  // Takes effect for requests answered from now on, and stays until the next call.
  void SetAnswer(std::string text) {
    std::lock_guard lock(mutex);
    answer = std::move(text);
  }
  // Compares the whole path, so a name that merely begins the same is not counted. The count
  // covers the life of the peer, not of one world: a test that builds several worlds on it sees
  // their requests added up.
  size_t Count(const std::string& requestName) const {
    size_t count = 0;
    for (const auto& r : server.Requests()) count += r.path == "/plimo/" + requestName ? 1 : 0;
    return count;
  }
  // Fields of the last request of that name (empty when none came).
  FieldMap Last(const std::string& requestName) const {
    // The loop runs on to the end, so a later match replaces an earlier one. Looking up a field
    // with at() in an empty result throws, which fails the test.
    FieldMap fields;
    for (const auto& r : server.Requests()) {
      if (r.path == "/plimo/" + requestName) fields = FieldMap(r.params.begin(), r.params.end());
    }
    return fields;
  }

  testsupport::LoopbackServer server;
  std::mutex mutex;
  std::string answer = R"({"code":0,"msg":"ok","data":{}})";
};

class OperationsTest : public ::testing::Test {
 protected:
  BackendWorld::Options AtPeer() const {
    BackendWorld::Options options;
    options.baseUrl = peer.BaseUrl();
    return options;
  }
  // FireNow delivers the event before it returns; Settle then lets the requests it caused finish,
  // so callers can read the peer's counts straight away.
  static void Pause(BackendWorld& world, bool paused) {
    auto* e = engine::ApplicationPauseEvent::Create();
    e->paused = paused;
    world.events.FireNow(nullptr, e);
    world.Settle();
  }
  static void Quit(BackendWorld& world) {
    world.events.FireNow(nullptr, engine::ApplicationQuitEvent::Create());
    world.Settle();
  }

  RecordingPeer peer;
};

// Advances the time to either side of each due beat: nothing after 59 s, one more request after
// the 60th second. Counts are totals, so the direct Heart at the top stays included as the first.
TEST_F(OperationsTest, HeartbeatIsStartedOnlyByLoginAndRunsAsOneTimer) {
  BackendWorld world(AtPeer());
  // The beat runs on real time: a paused game (time scale 0) keeps it going.
  engine::Time::setTimeScale(0.0f);
  world.Backend().Heart(60);
  world.Settle();
  EXPECT_EQ(peer.Count("api/Login/Heart"), 1u);
  EXPECT_EQ(peer.Last("api/Login/Heart").at("IntervalSeond"), "60");
  // 130 s is more than two intervals, so a timer started by the direct call would have shown
  // itself by now.
  world.AdvanceSeconds(130);
  EXPECT_EQ(peer.Count("api/Login/Heart"), 1u) << "a direct Heart starts no timer";

  world.Backend().UserLogin(world.Backend().UID, true, nullptr);
  world.Settle();
  world.AdvanceSeconds(59);
  EXPECT_EQ(peer.Count("api/Login/Heart"), 1u);
  world.AdvanceSeconds(1);
  EXPECT_EQ(peer.Count("api/Login/Heart"), 2u) << "first beat 60 s after login";

  // A second login 30 s later restarts the count; the old timer is gone.
  world.AdvanceSeconds(30);
  // The old timer would be due 30 s from here, inside the 59 s that follow. The count staying at 2
  // therefore proves it was stopped.
  world.Backend().UserLogin(world.Backend().UID, true, nullptr);
  world.Settle();
  world.AdvanceSeconds(59);
  EXPECT_EQ(peer.Count("api/Login/Heart"), 2u);
  world.AdvanceSeconds(1);
  EXPECT_EQ(peer.Count("api/Login/Heart"), 3u);
  // Two intervals take the count from 3 to 5; a second timer left running would take it further.
  world.AdvanceSeconds(120);
  EXPECT_EQ(peer.Count("api/Login/Heart"), 5u) << "one timer: one beat a minute";
}

// A refusal with code -4 is still an answer, so the login callback reports success and the
// heartbeat starts. It stays off when nothing listens at the port and no answer comes.
TEST_F(OperationsTest, HeartbeatFollowsTransportSuccessNotTheAnswerCode) {
  struct Case {
    const char* name;
    std::string answer;
    bool reachService;
    bool expectHeart;
  };
  const Case cases[] = {
      {"accepted login", R"({"code":0})", true, true},
      {"login refused by the service", R"({"code":-4,"msg":"user not registered"})", true, true},
      {"login that never reached the service", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    peer.SetAnswer(c.answer);
    BackendWorld::Options options = AtPeer();
    if (!c.reachService) {
      options.baseUrl =
          "http://127.0.0.1:" + std::to_string(testsupport::LoopbackServer::UnusedPort()) +
          "/plimo/";
    }
    // A new world per case, so a heartbeat started by the case before cannot carry over.
    BackendWorld world(options);
    Outcome login;
    world.Backend().UserLogin("u1", false, login.Callback());
    world.Settle();
    // Without a call the success flag would say nothing about the login.
    ASSERT_TRUE(login.called);
    EXPECT_EQ(login.success, c.reachService);
    EXPECT_EQ(world.Backend().IsHeartRunning(), c.expectHeart);
    // Login analytics go with the heartbeat.
    EXPECT_EQ(world.analytics.LoginId().has_value(), c.expectHeart);
  }
}

// The stay is the time on the world's clock between AppStart and OffLine. OffLine uses up the
// start time, so the next stay needs a new AppStart, and without one 0 is reported even though 10
// s have passed.
TEST_F(OperationsTest, StaySecondCountsFromAppStart) {
  BackendWorld world(AtPeer());
  world.Backend().AppStart(false);
  world.Backend().OffLine();
  world.Settle();
  EXPECT_EQ(peer.Last("api/Login/OffLine").at("StaySecond"), "0") << "same second as AppStart";

  world.Backend().AppStart(false);
  // The clock counts milliseconds and the report seconds: 42'000 is sent as "42".
  world.clockMs += 42'000;
  world.Backend().OffLine(std::string("quit"));
  world.Settle();
  EXPECT_EQ(peer.Last("api/Login/OffLine").at("StaySecond"), "42");

  // Offline twice: the start time was cleared, so there is no stay to report.
  world.clockMs += 10'000;
  world.Backend().OffLine();
  world.Settle();
  EXPECT_EQ(peer.Last("api/Login/OffLine").at("StaySecond"), "0");

  world.Frame(0.0f);
  const auto ends = world.Events("AppEnd");
  // Each OffLine gives one AppEnd event, including the one with no stay to report. The reason
  // passed to OffLine becomes EndType, and is null when none was given.
  ASSERT_EQ(ends.size(), 3u);
  EXPECT_EQ(ends[0]["properties"]["StaySecond"], 0);
  EXPECT_TRUE(ends[0]["properties"]["EndType"].is_null());
  EXPECT_EQ(ends[1]["properties"]["StaySecond"], 42);
  EXPECT_EQ(ends[1]["properties"]["EndType"], "quit");
}

// Before a login the user id is the device id behind a fixed prefix; after a login with the bare
// device id, requests carry that id alone. The analytics records use the bare id from the start.
TEST_F(OperationsTest, AppStartReportsTheStartAndGoesOutWithTheInitialUserId) {
  BackendWorld world(AtPeer());
  Outcome started;
  world.Backend().AppStart(false, started.Callback());
  world.Settle();
  EXPECT_TRUE(started.success);
  const FieldMap sent = peer.Last("api/Login/AppStart");
  EXPECT_EQ(sent.at("UserId"), std::string("3305plimoQuinx_") + world.Backend().UID);
  EXPECT_FALSE(sent.at("DeviceMode").empty());
  EXPECT_EQ(world.settings.GetString("FirstAppStart"), "1714564800");

  world.Frame(0.0f);
  const auto starts = world.Events("AppStart");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0]["properties"]["IsFirstStart"], true);
  EXPECT_EQ(starts[0]["properties"]["IsFromBackground"], false);
  EXPECT_EQ(starts[0]["distinct_id"], world.Backend().UID);
  const auto profiles = world.Records("profile_set");
  // Guards the back() below, which must not be called on an empty list.
  ASSERT_FALSE(profiles.empty());
  const auto& profile = profiles.back()["properties"];
  EXPECT_EQ(profile["AppVersion"], "1.0.0");
  EXPECT_EQ(profile["BossId"], "84933");
  EXPECT_FALSE(profile["PlatformLast"].get<std::string>().empty());
  // Only the length is checked, so the result does not depend on the time zone of the machine.
  EXPECT_EQ(profile["LastStartTime"].get<std::string>().size(), 19u) << "yyyy-MM-dd HH:mm:ss";
  const auto once = world.Records("profile_set_once");
  ASSERT_EQ(once.size(), 1u);
  EXPECT_EQ(once[0]["properties"]["BossId_First"], "84933");
  EXPECT_TRUE(once[0]["properties"].contains("CreateTime"));

  // Login with the bare device id: later requests send it.
  world.Backend().UserLogin(world.Backend().UID, true, nullptr);
  world.Backend().Heart(60);
  world.Settle();
  EXPECT_EQ(peer.Last("api/Login/Heart").at("UserId"), world.Backend().UID);
  EXPECT_EQ(peer.Last("api/Login/UserLogin").at("IsAutoRegist"), "True");
}

// Counts are totals: the login in the setup is the first, and the resume makes it two. The resume
// must send IsAutoRegist "False" although the setup login sent it as true, so coming back does not
// ask for a new account.
TEST_F(OperationsTest, PauseResumeAndQuitReportPresence) {
  BackendWorld world(AtPeer());
  world.Backend().AppStart(false);
  world.Backend().UserLogin(world.Backend().UID, true, nullptr);
  world.Settle();
  // If the heartbeat were not running here, finding it stopped after the pause would prove
  // nothing.
  ASSERT_TRUE(world.Backend().IsHeartRunning());

  Pause(world, true);
  EXPECT_EQ(peer.Count("api/Login/OffLine"), 1u);
  EXPECT_FALSE(world.Backend().IsHeartRunning()) << "no beats while away";
  Pause(world, false);
  EXPECT_EQ(peer.Count("api/Login/UserLogin"), 2u);
  EXPECT_EQ(peer.Last("api/Login/UserLogin").at("IsAutoRegist"), "False");
  EXPECT_TRUE(world.Backend().IsHeartRunning()) << "the resume login restarts it";

  // The stay after a resume counts from the return.
  world.clockMs += 7'000;
  Pause(world, true);
  EXPECT_EQ(peer.Last("api/Login/OffLine").at("StaySecond"), "7");

  // Quitting from the background sends nothing more.
  Quit(world);
  // The two reports are those of the two pauses; the quit added none.
  EXPECT_EQ(peer.Count("api/Login/OffLine"), 2u);
}

// The counterpart to quitting while paused: no pause has reported the player offline yet, so the
// quit must do it.
TEST_F(OperationsTest, QuitInTheForegroundGoesOffline) {
  BackendWorld world(AtPeer());
  world.Backend().AppStart(false);
  Quit(world);
  EXPECT_EQ(peer.Count("api/Login/OffLine"), 1u);
}

// Covers both states that hold presence reports back. Ad_ReadyPlay begins the first and
// Ad_FinishAward ends it; OrderAdd begins the second and OrderUpdate ends it. While either lasts,
// a pause sends no OffLine, and the resume during the ad sends no login.
TEST_F(OperationsTest, AdOrPurchaseInProgressKeepsPresenceReportsOff) {
  BackendWorld world(AtPeer());
  world.Backend().Ad_ReadyPlay("reward_coin", 2, "sim", "code", false, std::nullopt);
  ASSERT_TRUE(world.Backend().IsAdPlaying());
  Pause(world, true);
  Pause(world, false);
  EXPECT_EQ(peer.Count("api/Login/OffLine"), 0u);
  EXPECT_EQ(peer.Count("api/Login/UserLogin"), 0u);

  world.Backend().Ad_FinishAward("reward_coin", 2, "sim", 1, std::nullopt);
  EXPECT_FALSE(world.Backend().IsAdPlaying());
  world.Backend().OrderAdd("noads", game::Decimal("4.99"), "USD", nullptr);
  // Checked before anything is settled: the purchase counts as in progress from the call itself,
  // not from the service's answer. The end is checked the same way after OrderUpdate.
  ASSERT_TRUE(world.Backend().IsInPurchase());
  Pause(world, true);
  EXPECT_EQ(peer.Count("api/Login/OffLine"), 0u);

  world.Backend().OrderUpdate("SW1", "noads", game::Decimal("4.99"), 2, 1, nullptr);
  EXPECT_FALSE(world.Backend().IsInPurchase());
  // Back in the foreground with nothing in progress: the resume logs in again.
  Pause(world, false);
  // The resume logs in although the pause before it sent nothing: what counts is the state at the
  // moment of the resume, and the order has ended by then.
  EXPECT_EQ(peer.Count("api/Login/UserLogin"), 1u);
  Pause(world, true);
  EXPECT_EQ(peer.Count("api/Login/OffLine"), 1u);
}

TEST_F(OperationsTest, OperationsSendTheirFields) {
  BackendWorld world(AtPeer());
  auto& backend = world.Backend();
  struct Case {
    const char* request;
    std::function<void()> call;
    // The comparison is exact, so a field sent but not listed here fails the case just as a
    // missing one does.
    FieldMap expected;  // fields besides the common ones and Sign
  };
  // Booleans travel as "True" and "False", but a lost level as PlayResult "2". An absent optional
  // is not treated alike everywhere: LevelStart sends no field for it, while LevelResult sends
  // PlayArgs empty.
  const Case cases[] = {
      {"api/Login/Version", [&] { backend.CheckVersion(1, nullptr); }, {{"ResVersion", "1"}}},
      {"api/Login/Register",
       [&] { backend.Register("r1", 3, true, nullptr); },
       {{"IsAutoLogin", "True"}, {"UserType", "3"}}},
      {"api/Data/GetUserData",
       [&] {
         // The keys go out as one field, joined with commas in the order given.
         backend.GetUserData({"A", "B", "C"}, nullptr);
       },
       {{"Keys", "A,B,C"}}},
      {"api/Data/SaveUserScore",
       [&] { backend.SaveUserScore(2, 50, false, 1, nullptr); },
       {{"IsAdditional", "False"}, {"ScoreNum", "50"}, {"ScoreType", "2"}, {"ValidTimeType", "1"}}},
      {"api/Data/GetScoreRank",
       [&] { backend.GetScoreRank(2, 10, 5, nullptr); },
       {{"ScoreType", "2"}, {"SkipNum", "5"}, {"TakeNum", "10"}}},
      {"api/Data/LevelStart",
       [&] { backend.LevelStart(4, std::nullopt, 7, 8); },
       {{"Level", "4"}, {"PlayIntArgs", "7"}, {"PlayIntArgs2", "8"}}},
      {"api/Data/LevelResult",
       [&] { backend.LevelResult(4, false, std::nullopt, 30, true, 9, 1, 2); },
       {{"CheckMaxLevel", "True"},
        {"EventId", "9"},
        {"PlayArgs", ""},
        {"PlayIntArgs", "1"},
        {"PlayIntArgs2", "2"},
        {"PlayLevel", "4"},
        {"PlayResult", "2"},
        {"PlaySecond", "30"}}},
      {"api/Order/AddOrder",
       [&] { backend.OrderAdd("noads", game::Decimal("4.99"), "USD", nullptr, std::string("e1")); },
       {{"Extend1", "e1"}, {"MoneyName", "USD"}, {"Price", "4.99"}, {"ProductId", "noads"}}},
      // The price goes out as it was given, its trailing zeros kept.
      {"api/Order/AddOrder",
       [&] { backend.OrderAdd("noads", game::Decimal("4.90"), "USD", nullptr); },
       {{"MoneyName", "USD"}, {"Price", "4.90"}, {"ProductId", "noads"}}},
      {"api/Order/AddOrder",
       [&] { backend.OrderAdd("gems", game::Decimal("1.00"), "EUR", nullptr); },
       {{"MoneyName", "EUR"}, {"Price", "1.00"}, {"ProductId", "gems"}}},
      // Product and price go to analytics only.
      {"api/Order/UpdateOrder",
       [&] {
         // The two {} arguments add no field to the request.
         backend.OrderUpdate("SW9", "noads", game::Decimal("4.99"), 2, 1, nullptr, {}, {},
                             std::string("T3"));
       },
       {{"OrderId", "SW9"}, {"OrderStatus", "1"}, {"PayStatus", "2"}, {"ThirdOrderId", "T3"}}},
      {"api/User/RedeemCode",
       [&] { backend.RedeemCode("WELCOME", nullptr); },
       {{"Code", "WELCOME"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    c.call();
    world.Settle();
    // Last returns the newest request of the name, so the cases that share api/Order/AddOrder each
    // see their own. Their fields differ, so a request left over from an earlier case would not
    // match.
    FieldMap sent = peer.Last(c.request);
    ASSERT_FALSE(sent.empty()) << "nothing arrived";
    // Erasing does two jobs: the returned 1 proves the field was sent, and what remains can be
    // compared with the case's own fields.
    for (const char* common : {"UID", "BossId", "UserId", "AppVersion", "Sign"}) {
      EXPECT_EQ(sent.erase(common), 1u) << common;
    }
    EXPECT_EQ(sent, c.expected);
  }
}

// The whole presence road against the real service: start, login, a stay, offline.
class ServiceOperationsTest : public ::testing::Test {
 protected:
  // Started anew for each test, before its body runs, so the login count and stay begin from
  // nothing. If the service does not start, the constructor throws and the test fails there.
  LocalService service;
};

TEST_F(ServiceOperationsTest, LoginAndStayAreRecordedByTheService) {
  BackendWorld::Options options;
  options.baseUrl = service.BaseUrl();
  BackendWorld world(options);
  auto& backend = world.Backend();

  Outcome start;
  backend.AppStart(false, start.Callback());
  Outcome login;
  backend.UserLogin(backend.UID, true, login.Callback());
  ASSERT_TRUE(world.Settle());
  // CodeOf gives nullopt for text that is not an envelope, which does not equal 0, so such an
  // answer fails as well.
  EXPECT_EQ(CodeOf(start.text), 0) << start.text;
  EXPECT_EQ(CodeOf(login.text), 0) << login.text;

  world.clockMs += 42'000;
  backend.OffLine();
  Outcome data;
  // The offline report has to be finished before the totals are asked for; otherwise the query
  // could reach the service ahead of the stay it should include.
  ASSERT_TRUE(world.Settle());
  backend.GetUserData({"LoginCount", "TotalStaySecond"}, data.Callback());
  ASSERT_TRUE(world.Settle());
  const auto answer = nlohmann::json::parse(data.text);
  EXPECT_EQ(answer["code"], 0) << data.text;
  // One login, and 42'000 ms on the clock between start and offline, must come back as 1 and 42
  // from what the service itself stored.
  EXPECT_EQ(answer["data"]["LoginCount"], 1);
  EXPECT_EQ(answer["data"]["TotalStaySecond"], 42);
}

}  // namespace
}  // namespace backendtest
