/*
 * Drives the game service through its Handle entry point, by request name and form fields, without
 * HTTP or signing. The fixture gives each test a fresh directory, database and service, and a
 * clock that stands still until the test moves nowMs. Requests go through helpers that add the
 * common identity fields, and the tests then check the answer's code and data or look into the
 * store directly. Because state builds up within a test, the order of its calls is part of what it
 * checks.
 */
#include "service/GameService.h"

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace service {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// The service's operations over a real database file, with a clock the test moves.
class GameServiceTest : public ::testing::Test {
 protected:
  // The clock reads nowMs through this at each call, so a test's change of nowMs takes effect on
  // the next request without rebuilding the service.
  GameServiceTest()
      : config(MakeConfig(dir)),
        store(dir / "service.db"),
        service(config, store, [this] { return nowMs; }) {}

  static ServiceConfig MakeConfig(const testsupport::TempDir& dir) {
    // The stream is a temporary, destroyed at the end of this statement, so the key file is
    // written and closed before FromJson runs.
    std::ofstream(dir / "sign.key") << "00112233445566778899aabbccddeeff";
    return ServiceConfig::FromJson(json::parse(R"({"signKeyFile": "sign.key",
                        "versionCheck": {"AdOut_Interval": 150},
                        "redeemCodes": {"WELCOME": "Gold:100"}})"),
                                   dir / "client.json");
  }

  // As the client sends it after its login: the UserId is the device's UID.
  ResultInfo Call(std::string_view name, const std::string& userId, FormFields fields = {}) {
    // UID and UserId get the same value, which passes the check that the two belong together;
    // tests of mismatched ids must call Handle themselves. The fields are a copy, so a caller may
    // reuse its set for several calls.
    fields.emplace("UserId", userId);
    fields.emplace("UID", userId);
    fields.emplace("BossId", "84933");
    fields.emplace("AppVersion", "100");
    return service.Handle(name, fields);
  }
  // The data of a call that must succeed.
  json Data(std::string_view name, const std::string& userId, FormFields fields = {}) {
    const ResultInfo r = Call(name, userId, std::move(fields));
    // Success is a code of 0 or more, not just 0. The ASSERT macros need a function returning
    // void, so this records the failure and goes on, with a null json when the answer has no data.
    EXPECT_GE(r.code, 0) << name << ": " << r.msg;
    return r.data.value_or(json());
  }

  // The order of these members matters. They are initialised from top to bottom, so the directory
  // exists before the configuration and the database are made inside it, and the clock has its
  // value before the service is built. Destruction runs in reverse: the service goes before the
  // store it uses, and the directory goes last.
  testsupport::TempDir dir;
  std::int64_t nowMs = 1709211600000;  // 2024-02-29 13:00:00 UTC, a Thursday
  ServiceConfig config;
  ServiceStore store;
  GameService service;
};

TEST_F(GameServiceTest, VersionCheckAnswersTheConfiguredData) {
  const ResultInfo r = Call("api/Login/Version", "u1", {{"ResVersion", "1"}});
  EXPECT_EQ(r.code, 0);
  // The answer's data is the versionCheck object of MakeConfig, unchanged.
  EXPECT_EQ(*r.data, json::parse(R"({"AdOut_Interval": 150})"));
}

TEST_F(GameServiceTest, LoginRegistersOnlyWhenAsked) {
  // The refused login must leave no user behind: the next login of dev-1 still has to report
  // IsNew.
  const ResultInfo refused = Call("api/Login/UserLogin", "dev-1", {{"IsAutoRegist", "False"}});
  EXPECT_EQ(refused.code, ResultInfo::kNotFound);

  json first = Data("api/Login/UserLogin", "dev-1", {{"IsAutoRegist", "True"}});
  EXPECT_EQ(first["UserId"], "dev-1");
  EXPECT_EQ(first["IsNew"], true);
  EXPECT_EQ(first["RegisterTime"], nowMs / 1000);

  // A minute's step tells the two times apart: LastLoginTime must become 1709211660 while
  // RegisterTime stays at 1709211600. LoginCount is 2 because the registering login counts and the
  // refused one does not.
  nowMs += 60000;
  json second = Data("api/Login/UserLogin", "dev-1", {{"IsAutoRegist", "False"}});
  EXPECT_EQ(second["IsNew"], false);
  EXPECT_EQ(second["LoginCount"], 2);
  EXPECT_EQ(second["LastLoginTime"], nowMs / 1000);
  EXPECT_EQ(second["RegisterTime"], first["RegisterTime"]);

  const ResultInfo again =
      Call("api/Login/Register", "dev-1", {{"IsAutoLogin", "False"}, {"UserType", "0"}});
  EXPECT_EQ(again.code, ResultInfo::kAlreadyDone);
}

TEST_F(GameServiceTest, PresenceReportsUpdateTheUser) {
  Data("api/Login/UserLogin", "dev-1", {{"IsAutoRegist", "True"}});
  // The stays add up on the user, 70 + 30 = 100, and both reports are also kept as separate
  // events.
  Data("api/Login/OffLine", "dev-1", {{"StaySecond", "70"}});
  Data("api/Login/OffLine", "dev-1", {{"StaySecond", "30"}});
  nowMs += 5000;
  // The key IntervalSeond is spelled this way in the requests the service reads; correcting it in
  // a test would make the field a missing one.
  Data("api/Login/Heart", "dev-1", {{"IntervalSeond", "60"}});
  const auto user = store.FindUser("dev-1");
  ASSERT_TRUE(user);
  EXPECT_EQ(user->totalStaySecond, 100);
  EXPECT_EQ(user->lastHeartTime, nowMs / 1000);
  EXPECT_EQ(store.CountEvents("dev-1", "OffLine"), 2);
}

TEST_F(GameServiceTest, BlocksAreKeptPerUser) {
  // No login of a has happened yet: blocks can be saved and read without one.
  Data("api/Data/SaveUserBlockData", "a", {{"Key", "UserInfo"}, {"Value", "CAEQAg=="}});
  Data("api/Data/SaveUserBlockData", "a", {{"Key", "Notes"}, {"Value", "free text"}});
  json mine = Data("api/Data/GetUserBlockData", "a", {{"Key", "UserInfo"}});
  EXPECT_EQ(mine["Value"], "CAEQAg==");
  EXPECT_EQ(mine["Exists"], true);
  // A block that was never saved is no error: the call succeeds, with Exists false and an empty
  // Value.
  json theirs = Data("api/Data/GetUserBlockData", "b", {{"Key", "UserInfo"}});
  EXPECT_EQ(theirs["Exists"], false);
  EXPECT_EQ(theirs["Value"], "");

  Data("api/Login/UserLogin", "a", {{"IsAutoRegist", "True"}});
  // One list of keys may mix block names with values of the user, such as LoginCount, which comes
  // back as a number. A key that is neither is left out of the answer rather than returned as
  // null.
  json data = Data("api/Data/GetUserData", "a", {{"Keys", "Notes,LoginCount,Unknown"}});
  EXPECT_EQ(data, json::parse(R"({"Notes": "free text", "LoginCount": 1})"));
}

TEST_F(GameServiceTest, SaveRecordBlockMustBeBase64) {
  const ResultInfo r =
      Call("api/Data/SaveUserBlockData", "a", {{"Key", "UserInfo"}, {"Value", "not base64!"}});
  EXPECT_EQ(r.code, ResultInfo::kBadField);
  // The check has to come before the write, so a refused value leaves no block.
  EXPECT_FALSE(store.LoadBlock("a", "UserInfo"));
  // The length must be a multiple of four, which QQQ fails, and padding is at most two signs at
  // the very end: Q=== has three, and QQ=A has a letter after one. An empty text passes.
  EXPECT_TRUE(GameService::IsBase64(""));
  EXPECT_TRUE(GameService::IsBase64("QQ=="));
  EXPECT_FALSE(GameService::IsBase64("Q==="));
  EXPECT_FALSE(GameService::IsBase64("QQ=A"));
  EXPECT_FALSE(GameService::IsBase64("QQQ"));
}

TEST_F(GameServiceTest, ScoresAddReplaceAndRank) {
  auto save = [this](const std::string& user, const char* num, const char* additional) {
    return Data("api/Data/SaveUserScore", user,
                {{"ScoreType", "1"},
                 {"ScoreNum", num},
                 {"IsAdditional", additional},
                 {"ValidTimeType", "0"}});
  };
  save("a", "50", "False");
  // An additional score is added to the stored one, 50 + 25 = 75. Without the flag the new number
  // replaces the old even when lower, as d's 5 replaces 10 below.
  EXPECT_EQ(save("a", "25", "True")["ScoreNum"], 75);
  // The clock moves between the saves so that a reaches 75 before c does; at one and the same time
  // the tie would have no earlier side.
  nowMs += 1000;
  save("b", "90", "False");
  nowMs += 1000;
  save("c", "75", "False");  // ties with a, but later
  save("d", "10", "False");
  EXPECT_EQ(save("d", "5", "False")["ScoreNum"], 5);

  // The whole ranking is b 90, a 75, c 75, d 5. Skipping one and taking two gives a and c, whose
  // ranks 2 and 3 count from the top of the ranking, not of the page.
  json rank =
      Data("api/Data/GetScoreRank", "c", {{"ScoreType", "1"}, {"SkipNum", "1"}, {"TakeNum", "2"}});
  EXPECT_EQ(rank["List"], json::parse(R"([{"Rank": 2, "UserId": "a", "ScoreNum": 75},
                                           {"Rank": 3, "UserId": "c", "ScoreNum": 75}])"));
  EXPECT_EQ(rank["MyRank"], 3);
  EXPECT_EQ(rank["MyScore"], 75);
  // A user without a score gets rank 0, and asking for more rows than exist returns the four there
  // are.
  json nobody = Data("api/Data/GetScoreRank", "z",
                     {{"ScoreType", "1"}, {"SkipNum", "0"}, {"TakeNum", "1000"}});
  EXPECT_EQ(nobody["List"].size(), 4u);
  EXPECT_EQ(nobody["MyRank"], 0);
}

// Found by fuzzing: adding to a score near the 64-bit limits overflowed.
TEST_F(GameServiceTest, AddedScoresStopAtTheLimitsOfTheRange) {
  auto add = [this](const std::string& user, const std::string& num) {
    return Data("api/Data/SaveUserScore", user,
                {{"ScoreType", "2"},
                 {"ScoreNum", num},
                 {"IsAdditional", "True"},
                 {"ValidTimeType", "0"}})["ScoreNum"]
        .get<std::int64_t>();
  };
  // The sums stop at the limit instead of wrapping: INT64_MAX added twice stays INT64_MAX. The
  // stored limit is still an ordinary number, so adding -1 afterwards gives one less.
  const std::string max = std::to_string(INT64_MAX), min = std::to_string(INT64_MIN);
  EXPECT_EQ(add("a", max), INT64_MAX);
  EXPECT_EQ(add("a", max), INT64_MAX);
  EXPECT_EQ(add("a", "-1"), INT64_MAX - 1);
  EXPECT_EQ(add("b", min), INT64_MIN);
  EXPECT_EQ(add("b", "-1"), INT64_MIN);
  EXPECT_EQ(Data("api/Data/GetUserScore", "b", {{"ScoreType", "2"}})["ScoreNum"], INT64_MIN);
}

// Found by fuzzing: a report field that is not UTF-8 made recording the report throw, which the
// server answered as an internal error.
TEST_F(GameServiceTest, ReportsWithBytesThatAreNotUtf8AreRecorded) {
  // The byte e9 would open a three-byte UTF-8 sequence but a space follows it, and ff and fe do
  // not occur in UTF-8 at all.
  const ResultInfo r =
      Call("api/Login/Heart", "a", {{"IntervalSeond", "60"}, {"Note", "caf\xe9 \xff\xfe"}});
  EXPECT_EQ(r.code, ResultInfo::kOk) << r.msg;
  EXPECT_EQ(store.CountEvents("a", "Heart"), 1);
}

TEST_F(GameServiceTest, DailyScoreEndsWithTheDay) {
  Data("api/Data/SaveUserScore", "a",
       {{"ScoreType", "7"}, {"ScoreNum", "40"}, {"IsAdditional", "True"}, {"ValidTimeType", "1"}});
  EXPECT_EQ(Data("api/Data/GetUserScore", "a", {{"ScoreType", "7"}})["ScoreNum"], 40);
  // 13:00 plus 11 hours is exactly midnight, so this also shows that a score has already expired
  // at the very second its period ends.
  nowMs += 11LL * 3600 * 1000;  // 00:00 of the next day
  json expired = Data("api/Data/GetUserScore", "a", {{"ScoreType", "7"}});
  EXPECT_EQ(expired["Exists"], false);
  // Adding to an expired score starts from zero: the result is 3, not 43.
  json restarted = Data(
      "api/Data/SaveUserScore", "a",
      {{"ScoreType", "7"}, {"ScoreNum", "3"}, {"IsAdditional", "True"}, {"ValidTimeType", "1"}});
  EXPECT_EQ(restarted["ScoreNum"], 3);
}

TEST(GameServiceValidUntilTest, PeriodsEndAtUtcBoundaries) {
  struct Case {
    std::int64_t type, now, end;
  };
  // The end lies strictly after the given time for types 1 to 3. From Monday 00:00 the week's end
  // is 604800 seconds later, not the same instant, or a score saved then would expire at once.
  // Type 0 has no boundary and gives 0.
  const Case cases[] = {
      {0, 1709211600, 0},
      {1, 1709211600, 1709251200},  // Thu 2024-02-29 13:00 -> Fri 00:00
      {2, 1709211600, 1709510400},  // -> Mon 2024-03-04
      {2, 1709510400, 1710115200},  // a Monday 00:00 -> the next Monday
      {3, 1709211600, 1709251200},  // leap-day month ends 2024-03-01
      {2, 1704067199, 1704067200},  // Sun 2023-12-31 23:59:59 -> Mon 2024-01-01
      {3, 1704067199, 1704067200},  // December -> January of the next year
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameService::ValidUntil(c.type, c.now), c.end) << c.type << " at " << c.now;
}

TEST_F(GameServiceTest, OrdersBelongToTheirUser) {
  // No OrderId is sent, so the service has to make one up; the later calls use the id it returns.
  json added = Data("api/Order/AddOrder", "a",
                    {{"ProductId", "noads"}, {"Price", "4.99"}, {"MoneyName", "USD"}});
  const std::string orderId = added["OrderId"];
  EXPECT_FALSE(orderId.empty());
  EXPECT_EQ(added["PayStatus"], 0);

  // An update changes what it carries and leaves the rest, so ProductId is still the one given
  // when the order was added.
  json updated = Data(
      "api/Order/UpdateOrder", "a",
      {{"OrderId", orderId}, {"PayStatus", "2"}, {"OrderStatus", "1"}, {"ThirdOrderId", "GPA.1"}});
  EXPECT_EQ(updated["PayStatus"], 2);
  EXPECT_EQ(updated["ThirdOrderId"], "GPA.1");
  EXPECT_EQ(updated["ProductId"], "noads");
  EXPECT_EQ(Data("api/Order/GetOrderInfo", "a", {{"OrderId", orderId}})["OrderStatus"], 1);

  // For another user the order answers as not found, on reading as on updating.
  EXPECT_EQ(Call("api/Order/GetOrderInfo", "b", {{"OrderId", orderId}}).code,
            ResultInfo::kNotFound);
  EXPECT_EQ(Call("api/Order/UpdateOrder", "b",
                 {{"OrderId", orderId}, {"PayStatus", "3"}, {"OrderStatus", "3"}})
                .code,
            ResultInfo::kNotFound);
  // AddOrder also accepts an id chosen by the caller, so one already taken must be refused, or b
  // would replace a's order.
  EXPECT_EQ(Call("api/Order/AddOrder", "b",
                 {{"ProductId", "x"}, {"Price", "1"}, {"MoneyName", "USD"}, {"OrderId", orderId}})
                .code,
            ResultInfo::kRefused);
}

TEST_F(GameServiceTest, WonLevelsRaiseTheBestLevelWhenChecked) {
  Data("api/Login/UserLogin", "a", {{"IsAutoRegist", "True"}});
  // A result of 1 is a win and 2 a loss. After the first win at level 4, each later report fails
  // one condition for raising the best level: won, checked, higher than before.
  auto report = [this](const char* level, const char* result, const char* check) {
    return Data("api/Data/LevelResult", "a",
                {{"PlayLevel", level},
                 {"PlayResult", result},
                 {"PlaySecond", "30"},
                 {"CheckMaxLevel", check},
                 {"EventId", "0"},
                 {"PlayArgs", ""},
                 {"PlayIntArgs", "0"},
                 {"PlayIntArgs2", "0"}})["MaxLevel"];
  };
  EXPECT_EQ(report("4", "1", "True"), 4);
  EXPECT_EQ(report("9", "2", "True"), 4);   // lost
  EXPECT_EQ(report("9", "1", "False"), 4);  // not checked
  EXPECT_EQ(report("2", "1", "True"), 4);   // lower
  // Reports that do not raise the best level are still recorded.
  EXPECT_EQ(store.CountEvents("a", "LevelResult"), 4);
}

TEST_F(GameServiceTest, RedeemCodesWorkOncePerUser) {
  EXPECT_EQ(Data("api/User/RedeemCode", "a", {{"Code", "WELCOME"}})["Reward"], "Gold:100");
  // A used code is refused per user: b can still redeem it afterwards. Codes are compared with
  // their case, so welcome is an unknown code rather than a used one.
  EXPECT_EQ(Call("api/User/RedeemCode", "a", {{"Code", "WELCOME"}}).code, ResultInfo::kRefused);
  EXPECT_GE(Call("api/User/RedeemCode", "b", {{"Code", "WELCOME"}}).code, 0);
  EXPECT_EQ(Call("api/User/RedeemCode", "a", {{"Code", "welcome"}}).code, ResultInfo::kNotFound);
}

TEST_F(GameServiceTest, FeedbackIsStoredWithAnId) {
  const FormFields fields = {{"DataType", "2"},
                             {"DataArgs", "a"},
                             {"DataText", "the coffee machine is stuck"},
                             {"DataExtend", ""},
                             {"DeviceMode", "Pixel"}};
  const auto first = Data("api/User/Feedback", "a", fields)["FeedbackId"].get<std::int64_t>();
  // The same text sent twice is stored twice, each time under a higher id.
  const auto second = Data("api/User/Feedback", "a", fields)["FeedbackId"].get<std::int64_t>();
  EXPECT_GT(second, first);
}

TEST_F(GameServiceTest, ServerClockInSecondsOrMilliseconds) {
  // The 123 milliseconds show that the answer in seconds drops the fraction.
  nowMs = 1709211600123;
  EXPECT_EQ(Data("api/Common/getTimestamp", "a", {{"MS", "False"}})["Timestamp"], 1709211600);
  EXPECT_EQ(Data("api/Common/getTimestamp", "a", {{"MS", "True"}})["Timestamp"], 1709211600123);
}

TEST_F(GameServiceTest, BadFieldsAreNamedInTheAnswer) {
  struct Case {
    std::string_view name;
    FormFields fields;
    std::string userId;
    std::string expected;
  };
  // In the first case UID and UserId are both empty, so they match and the empty field is what
  // gets reported. An empty UserId beside a filled UID is answered with kWrongUser instead, as the
  // next test shows.
  const Case cases[] = {
      {"api/Data/GetUserBlockData", {{"Key", "UserInfo"}}, "", "field UserId is empty"},
      {"api/Data/GetUserBlockData", {}, "a", "missing field Key"},
      {"api/Login/Heart",
       {{"IntervalSeond", "sixty"}},
       "a",
       "field IntervalSeond is not an integer"},
      {"api/Login/UserLogin", {{"IsAutoRegist", "yes"}}, "a", "field IsAutoRegist is not True"},
      {"api/Data/SaveUserScore",
       {{"ScoreType", "1"}, {"ScoreNum", "1"}, {"IsAdditional", "True"}, {"ValidTimeType", "9"}},
       "a",
       "field ValidTimeType must lie in 0..3"},
      {"api/Order/AddOrder",
       {{"ProductId", "p"}, {"Price", "cheap"}, {"MoneyName", "USD"}},
       "a",
       "field Price is not a decimal"},
  };
  for (const Case& c : cases) {
    const ResultInfo r = Call(c.name, c.userId, c.fields);
    EXPECT_EQ(r.code, ResultInfo::kBadField) << c.name;
    EXPECT_THAT(r.msg, HasSubstr(c.expected)) << c.name;
    EXPECT_FALSE(r.data) << c.name;
  }
}

// The sign joins values without separators, so a request's UID and UserId can trade characters
// and keep their sign; each UserId must be one the client sends for that UID.
TEST_F(GameServiceTest, UserIdMustBeOneTheClientSendsForItsUid) {
  // Call would set both ids to the same value, so this helper sends them separately.
  auto as = [this](std::string_view name, const std::string& uid, const std::string& userId,
                   FormFields fields = {}) {
    fields.emplace("UID", uid);
    fields.emplace("UserId", userId);
    fields.emplace("BossId", "84933");
    fields.emplace("AppVersion", "100");
    return service.Handle(name, fields).code;
  };
  // The value is valid base64, so a refusal below comes from the ids and not from the rule for the
  // UserInfo block.
  const FormFields save = {{"Key", "UserInfo"}, {"Value", "QUFB"}};
  // The ids the client derives from its UID: before and after its first login.
  EXPECT_EQ(as("api/Data/SaveUserBlockData", "dev", "3305plimoQuinx_dev", save), 0);
  EXPECT_EQ(as("api/Data/SaveUserBlockData", "dev", "dev", save), 0);

  struct Case {
    const char* what;
    const char* uid;
    const char* userId;
  };
  // The shifted cases join to the same text as a valid pair: dev3 with 305plimoQuinx_dev reads the
  // same as dev with 3305plimoQuinx_dev, and u1test with er1 the same as u1 with tester1.
  // Accepting them would let one device act under an id that is not its own.
  const Case refused[] = {
      {"another device's id", "dev", "other"},
      {"the derived id shifted by one", "dev3", "305plimoQuinx_dev"},
      {"the app id without separator", "dev", "3305plimoQuinxdev"},
      {"the derived id of another device", "dev", "3305plimoQuinx_other"},
      {"the UID and id shifted", "u1test", "er1"},
      {"an empty id", "dev", ""},
  };
  for (const Case& c : refused) {
    // Each pair is tried on a request that saves data and on one that reports presence, since the
    // rule is not tied to one kind.
    EXPECT_EQ(as("api/Data/SaveUserBlockData", c.uid, c.userId, save), ResultInfo::kWrongUser)
        << c.what;
    EXPECT_EQ(as("api/Login/Heart", c.uid, c.userId, {{"IntervalSeond", "60"}}),
              ResultInfo::kWrongUser)
        << c.what;
  }
  EXPECT_FALSE(store.LoadBlock("er1", "UserInfo"));
  EXPECT_FALSE(store.LoadBlock("other", "UserInfo"));

  // A login or registration sets the id it carries, for its UID only, once that UID has been
  // seen with its own id (the client's start report goes out with its first one).
  const FormFields login = {{"IsAutoRegist", "True"}};
  // The order matters here: u1 has not been seen yet, so its login is refused; after the start
  // reports below the very same login succeeds.
  EXPECT_EQ(as("api/Login/UserLogin", "u1", "tester1", login), ResultInfo::kWrongUser);
  for (const char* uid : {"u1", "u2", "u3"})
    EXPECT_EQ(as("api/Login/AppStart", uid, std::string("3305plimoQuinx_") + uid), 0);
  EXPECT_EQ(as("api/Login/UserLogin", "u1", "tester1", login), 0);
  // The same login shifted: its UID was never seen, so it cannot take the shifted id.
  EXPECT_EQ(as("api/Login/UserLogin", "u1test", "er1", login), ResultInfo::kWrongUser);
  EXPECT_EQ(
      as("api/Login/Register", "u2", "player-2", {{"IsAutoLogin", "False"}, {"UserType", "0"}}), 0);
  EXPECT_EQ(as("api/Data/SaveUserBlockData", "u1", "tester1", save), 0);
  EXPECT_EQ(as("api/Data/SaveUserBlockData", "u2", "player-2", save), 0);
  // The id tester1 was set by u1's login, so it stays refused for u2, which has an id of its own.
  EXPECT_EQ(as("api/Data/SaveUserBlockData", "u2", "tester1", save), ResultInfo::kWrongUser);
  EXPECT_EQ(as("api/Data/SaveUserBlockData", "u1test", "er1", save), ResultInfo::kWrongUser);
  // A login whose answer is a refusal still sets the client's id.
  EXPECT_EQ(as("api/Login/UserLogin", "u3", "nobody", {{"IsAutoRegist", "False"}}),
            ResultInfo::kNotFound);
  EXPECT_EQ(as("api/Data/GetUserBlockData", "u3", "nobody", {{"Key", "UserInfo"}}), 0);

  // Handle is called directly because both helpers would add the UID.
  const ResultInfo noUid = service.Handle("api/Login/Heart", {{"UserId", "dev"}});
  EXPECT_EQ(noUid.code, ResultInfo::kBadField);
  EXPECT_THAT(noUid.msg, HasSubstr("UID"));
}

TEST_F(GameServiceTest, EveryRequestNameOfTheClientIsServed) {
  const std::string_view names[] = {
      "api/Login/AppStart",    "api/Login/Version",         "api/Login/Register",
      "api/Login/UserLogin",   "api/Login/OffLine",         "api/Login/Heart",
      "api/Data/GetUserData",  "api/Data/GetUserBlockData", "api/Data/SaveUserBlockData",
      "api/Data/GetUserScore", "api/Data/SaveUserScore",    "api/Data/GetScoreRank",
      "api/Data/LevelStart",   "api/Data/LevelResult",      "api/Order/AddOrder",
      "api/Order/UpdateOrder", "api/Order/GetOrderInfo",    "api/Common/getTimestamp",
      "api/User/Feedback",     "api/User/RedeemCode"};
  for (std::string_view name : names) {
    EXPECT_TRUE(GameService::IsKnownRequest(name)) << name;
    // Only the common fields are sent, so a request may well be refused for a missing one; what
    // counts is that its name is recognised.
    EXPECT_NE(Call(name, "a").code, ResultInfo::kUnknownRequest) << name;
  }
  const ResultInfo unknown = Call("api/Login/Nope", "a");
  EXPECT_EQ(unknown.code, ResultInfo::kUnknownRequest);
  // An unknown name also sets the HTTP status, so a caller sees it without reading the body.
  EXPECT_EQ(unknown.httpStatus, 404);
}

}  // namespace
}  // namespace service
