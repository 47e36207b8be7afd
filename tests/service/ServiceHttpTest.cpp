// The real stackworks-service executable, driven over HTTP on loopback.
#include <atomic>
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sqlite3.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ServiceProcess.h"
#include "service/RequestSigner.h"
#include "support/TempDir.h"

namespace servicetest {
namespace {

using nlohmann::json;
using service::FormFields;
using ::testing::HasSubstr;

// Compared with the body as text, so the order of the members and the absence of blanks matter as
// well.
constexpr const char* kBadSign = R"({"code":-1,"msg":"bad sign"})";

// Never throws: no answer gives a null value, and a body that is not JSON gives a discarded one.
json ParseBody(const httplib::Result& res) {
  if (!res) return json();
  return json::parse(res->body, nullptr, false);
}

// One service process per test, on a free port, with its own database and configuration.
class ServiceHttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config = WriteTestConfig(dir.path());
    // This has to be the first launch of a test, because DbPath relies on its database being
    // number 0.
    process = Launch({});
    ASSERT_TRUE(process->Start()) << process->Output();
  }
  void TearDown() override {
    // An orderly stop: a crash or a hang on the way out would show here.
    if (process) {
      EXPECT_EQ(process->Stop(), 0) << process->Output();
    }
  }

  // Prepares a process on the shared configuration without starting it, so a test can also expect
  // the start to fail. Port 0 lets the system choose a free port, which Port() reports afterwards.
  std::unique_ptr<ServiceProcess> Launch(std::vector<std::string> extraArgs,
                                         std::optional<std::string> envKey = std::nullopt,
                                         std::string listen = "127.0.0.1:0") {
    ServiceProcess::Options options;
    options.config = config;
    // The counter goes up only when the output file is named below, so both files of one launch
    // carry the same number and a second process never opens the first one's database.
    options.db = dir / ("service" + std::to_string(launches) + ".db");
    options.listen = std::move(listen);
    options.extraArgs = std::move(extraArgs);
    options.envSignKey = std::move(envKey);
    return std::make_unique<ServiceProcess>(std::move(options),
                                            dir / ("output" + std::to_string(launches++) + ".txt"));
  }

  std::filesystem::path DbPath() const { return dir / "service0.db"; }

  httplib::Result Post(const std::string& name, FormFields fields,
                       const std::string& key = kFileKey) {
    return process->Client().Post("/plimo/" + name, SignedParams(std::move(fields), key));
  }
  // Posts with the common fields of `userId` added.
  json Call(const std::string& name, const std::string& userId, FormFields fields = {}) {
    // emplace leaves existing keys alone, so a field given by the test wins over the common one of
    // the same name.
    for (auto& [k, v] : CommonFields(userId)) fields.emplace(k, v);
    const auto res = Post(name, fields);
    // A missing answer is reported here with the request's name, and the caller then gets a null
    // value to compare.
    EXPECT_TRUE(res) << name << ": " << (res ? "" : httplib::to_string(res.error()));
    return ParseBody(res);
  }
  httplib::Result Admin(const std::string& path, httplib::Params params = {}) {
    return process->Client().Post(path, params);
  }

  testsupport::TempDir dir{"stackworks-service-test"};
  std::filesystem::path config;
  int launches = 0;
  std::unique_ptr<ServiceProcess> process;
};

TEST_F(ServiceHttpTest, SignedRequestIsAcceptedAndForgedOrMissingSignsAreRefused) {
  const FormFields fields = [] {
    FormFields f = CommonFields("u1");
    f["ResVersion"] = "1";
    return f;
  }();
  httplib::Client client = process->Client();

  const auto ok = client.Post("/plimo/api/Login/Version", SignedParams(fields));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ParseBody(ok)["code"], 0);

  struct Case {
    const char* what;
    httplib::Params params;
  };
  // The value is changed after signing, so the sign still belongs to the old text.
  httplib::Params tampered = SignedParams(fields);
  tampered.find("UserId")->second = "u2";
  const Case refused[] = {
      {"signed with another key", SignedParams(fields, kEnvKey)},
      {"no Sign field", httplib::Params(fields.begin(), fields.end())},
      {"a value changed after signing", tampered},
  };
  for (const Case& c : refused) {
    const auto res = client.Post("/plimo/api/Login/Version", c.params);
    ASSERT_TRUE(res) << c.what;
    // A refused sign is not an HTTP error: the status stays 200 and only the code in the body
    // tells the client.
    EXPECT_EQ(res->status, 200) << c.what;
    EXPECT_EQ(res->body, kBadSign) << c.what;
  }
}

TEST_F(ServiceHttpTest, VersionCheckDataComesFromTheConfiguration) {
  const json answer = Call("api/Login/Version", "u1", {{"ResVersion", "1"}});
  EXPECT_EQ(answer["code"], 0);
  // The entire object is compared, so an additional key in the answer would fail as well as a
  // wrong value.
  EXPECT_EQ(answer["data"], json::parse(R"({"AdOut_Interval": 90, "AdOut_Interval_NewUser": 240,
                                            "AbTest_Local": 2})"));
}

TEST_F(ServiceHttpTest, GetQueryServesTheSameRequests) {
  FormFields fields = CommonFields("u1");
  fields["ResVersion"] = "1";
  // The sign is added as a field of its own after it has been computed over the others, and
  // travels in the query like them.
  fields["Sign"] = service::RequestSigner(kFileKey).Sign(fields);
  std::string query;
  // Values are written without encoding, which works only while none of them holds a character
  // with a meaning in a query. Each pair leaves an '&' behind, and the last one is removed
  // afterwards.
  for (const auto& [k, v] : fields) query += k + "=" + v + "&";
  query.pop_back();
  const auto res = process->Client().Get("/plimo/api/Login/Version?" + query);
  ASSERT_TRUE(res);
  EXPECT_EQ(ParseBody(res)["data"]["AdOut_Interval"], 90);
}

// PlayArgs is present but empty. Client and service must both let it add nothing to the signed
// text, or this request would be refused for its sign.
TEST_F(ServiceHttpTest, EmptyValuesAreSignedAsNothing) {
  const json answer = Call("api/Data/LevelResult", "u1",
                           {{"PlayLevel", "3"},
                            {"PlayResult", "3"},
                            {"PlaySecond", "12"},
                            {"EventId", "0"},
                            {"PlayArgs", ""},
                            {"PlayIntArgs", "0"},
                            {"PlayIntArgs2", "0"}});
  EXPECT_EQ(answer["code"], 0) << answer.dump();
}

TEST_F(ServiceHttpTest, SaveBlockRoundTripsAndIsStoredInTheDatabase) {
  // Base64 with every character that form encoding must carry intact.
  const std::string record = "CAES+/8BAgMA" + std::string(1 << 20, 'A') + "+/+/AAEC/w==";
  const json saved =
      Call("api/Data/SaveUserBlockData", "player-1", {{"Key", "UserInfo"}, {"Value", record}});
  // The dump is cut to 200 characters to keep a failure message readable, as an answer could
  // contain the megabyte record.
  EXPECT_EQ(saved["code"], 0) << saved.dump().substr(0, 200);
  // Size counts the characters of the text as sent, not the bytes it decodes to.
  EXPECT_EQ(saved["data"]["Size"], record.size());

  const json loaded = Call("api/Data/GetUserBlockData", "player-1", {{"Key", "UserInfo"}});
  EXPECT_EQ(loaded["data"]["Value"], record);

  // Opens the file a second time, read-only and while the service is running, to prove that the
  // block reached the database and is not merely remembered by the process.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(DbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM blocks WHERE user_id = ? AND key = ?", -1,
                               &st, nullptr),
            SQLITE_OK);
  sqlite3_bind_text(st, 1, "player-1", -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, "UserInfo", -1, SQLITE_TRANSIENT);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  // The text belongs to the statement and is valid only until the next step or finalize, so it is
  // compared first.
  EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), record);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST_F(ServiceHttpTest, SqlInjectionInUserIdIsStoredVerbatimAndHarmless) {
  // Pasted into a statement, the quote would end the string literal and the rest would run as SQL.
  // Bound as a parameter, it is just an odd name.
  const std::string hostile = "x'); DROP TABLE blocks; --\" OR 1=1";
  EXPECT_EQ(Call("api/Data/SaveUserBlockData", "victim",
                 {{"Key", "UserInfo"}, {"Value", "QUFB"}})["code"],
            0);
  EXPECT_EQ(
      Call("api/Data/SaveUserBlockData", hostile, {{"Key", "UserInfo"}, {"Value", "QkJC"}})["code"],
      0);
  EXPECT_EQ(Call("api/Data/GetUserBlockData", hostile, {{"Key", "UserInfo"}})["data"]["Value"],
            "QkJC");
  EXPECT_EQ(Call("api/Data/GetUserBlockData", "victim", {{"Key", "UserInfo"}})["data"]["Value"],
            "QUFB");
  // "x" is the part before the quote. A block under that name would mean the value had been cut
  // there.
  EXPECT_EQ(Call("api/Data/GetUserBlockData", "x", {{"Key", "UserInfo"}})["data"]["Exists"], false);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(DbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT user_id FROM blocks ORDER BY user_id", -1, &st, nullptr),
            SQLITE_OK);
  // Each name is copied into a string, because the next step invalidates the column's text.
  std::vector<std::string> users;
  while (sqlite3_step(st) == SQLITE_ROW)
    users.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  // Exactly two rows, one of them the hostile name character for character, show that the table
  // survived and that nothing else was written.
  EXPECT_THAT(users, ::testing::UnorderedElementsAre(hostile, "victim"));
}

TEST_F(ServiceHttpTest, UnknownRequestNamesAnswer404) {
  // The request is properly signed, so the refusal concerns the name alone.
  const auto res = Post("api/Login/Teleport", CommonFields("u1"));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
  EXPECT_EQ(res->body, R"({"code":-2,"msg":"unknown request"})");
}

TEST_F(ServiceHttpTest, OversizedBodiesAreRefused) {
  // The body is 4 MiB and 6 bytes, sent to a service running with its default limit. It carries no
  // sign, yet the answer is 413 and not the bad-sign reply, so the size is judged first.
  const std::string body = "Value=" + std::string(4 * 1024 * 1024, 'A');
  const auto res = process->Client().Post("/plimo/api/Data/SaveUserBlockData", body,
                                          "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 413);
  EXPECT_LT(ParseBody(res)["code"], 0);
}

TEST_F(ServiceHttpTest, ServerClockInSecondsOrMilliseconds) {
  using namespace std::chrono;
  // The service runs on the same machine and clock, so its time must lie between a reading before
  // the calls and one after them.
  const auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const json ms = Call("api/Common/getTimestamp", "u1", {{"MS", "True"}});
  const json s = Call("api/Common/getTimestamp", "u1", {{"MS", "False"}});
  const auto after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const std::int64_t msValue = ms["data"]["Timestamp"];
  const std::int64_t sValue = s["data"]["Timestamp"];
  EXPECT_GE(msValue, before);
  EXPECT_LE(msValue, after);
  // Whole seconds are compared with bounds rounded down in the same way: if `before` is 1999 ms, a
  // service answer of 1 s is right although 1000 is less than 1999.
  EXPECT_GE(sValue, before / 1000);
  EXPECT_LE(sValue, after / 1000);
}

TEST_F(ServiceHttpTest, FaultsFromTheCommandLinePlayPerRequestName) {
  // A process of its own, because these faults are given as arguments at start. Each one applies
  // to a single request name.
  auto faulty = Launch({"--fault", "api/Login/Version=status500", "--fault",
                        "api/Login/Heart=notjson", "--fault", "api/Login/AppStart=close"});
  ASSERT_TRUE(faulty->Start()) << faulty->Output();
  httplib::Client client = faulty->Client();
  auto post = [&](const std::string& name) {
    return client.Post("/plimo/" + name, SignedParams(CommonFields("u1")));
  };

  const auto status500 = post("api/Login/Version");
  ASSERT_TRUE(status500);
  EXPECT_EQ(status500->status, 500);
  EXPECT_FALSE(status500->body.empty());
  // The error body is expected to be short, and it must not be empty.
  EXPECT_LT(status500->body.size(), 256u);

  const auto notJson = post("api/Login/Heart");
  ASSERT_TRUE(notJson);
  EXPECT_EQ(notJson->status, 200);
  EXPECT_FALSE(notJson->body.empty());
  // A status of 200 with a body that does not parse is the case a client could mistake for
  // success.
  EXPECT_TRUE(json::parse(notJson->body, nullptr, false).is_discarded()) << notJson->body;

  // The connection ends without an answer, so the client reports an error and there is no response
  // to look at.
  const auto closed = post("api/Login/AppStart");
  EXPECT_FALSE(closed) << "an answer arrived: " << closed->status;

  // Names without a fault are answered normally, also after the closed connection.
  const auto normal =
      client.Post("/plimo/api/Common/getTimestamp", SignedParams(CommonFields("u1")));
  ASSERT_TRUE(normal);
  EXPECT_EQ(ParseBody(normal)["code"], 0);
  EXPECT_EQ(faulty->Stop(), 0);
}

TEST_F(ServiceHttpTest, StalledRequestDoesNotHoldUpOthers) {
  ASSERT_TRUE(
      Admin("/admin/fault", {{"name", "api/Login/Version"}, {"kind", "stall"}, {"arg", "3"}}));
  std::atomic<bool> stalledDone{false};
  json stalledAnswer;
  // The stalled post blocks its caller, so it gets a thread and a client of its own.
  std::thread stalled([&] {
    FormFields f = CommonFields("u1");
    f["ResVersion"] = "1";
    stalledAnswer = ParseBody(process->Client().Post("/plimo/api/Login/Version", SignedParams(f)));
    stalledDone = true;
  });

  // Wait until the service reports the request as held back.
  auto stalledNow = [&] {
    // -1 stands for no answer and matches neither "none held" nor "one held".
    const auto res = process->Client().Get("/admin/faults");
    return res ? ParseBody(res)["data"]["stalled"].get<int>() : -1;
  };
  // Waits up to about five seconds in steps of 10 ms. Going on without this check could send the
  // second request before the first had reached the service, and the test would prove nothing.
  for (int i = 0; i < 500 && stalledNow() != 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(stalledNow(), 1);

  const json meanwhile = Call("api/Common/getTimestamp", "u2", {{"MS", "False"}});
  EXPECT_EQ(meanwhile["code"], 0);
  // Checked after the other answer is in: the first request must still be waiting, which shows
  // that the two overlapped.
  EXPECT_FALSE(stalledDone) << "the other request was answered only after the stall";
  EXPECT_EQ(stalledNow(), 1);

  // The join has to come before stalledAnswer is read, as the thread writes it without a lock.
  stalled.join();
  EXPECT_EQ(stalledAnswer["code"], 0) << "a stalled request is answered normally in the end";
  EXPECT_EQ(stalledAnswer["data"]["AdOut_Interval"], 90);
}

TEST_F(ServiceHttpTest, AdminEndpointSetsClearsAndResetsFaults) {
  auto version = [&] {
    FormFields f = CommonFields("u1");
    f["ResVersion"] = "1";
    return Post("api/Login/Version", f);
  };
  ASSERT_EQ(version()->status, 200);

  auto set = Admin("/admin/fault", {{"name", "api/Login/Version"}, {"kind", "status500"}});
  ASSERT_TRUE(set);
  EXPECT_EQ(ParseBody(set)["code"], 0);
  EXPECT_EQ(version()->status, 500);

  // The kind "none" removes the fault for that name.
  Admin("/admin/fault", {{"name", "api/Login/Version"}, {"kind", "none"}});
  EXPECT_EQ(version()->status, 200);

  Admin("/admin/fault", {{"name", "*"}, {"kind", "notjson"}});
  const auto listed = process->Client().Get("/admin/faults");
  ASSERT_TRUE(listed);
  // A single entry remains, so the fault cleared before is really gone and not just inactive. "*"
  // stands for every request name, as the next expectation shows with one that has no entry of its
  // own.
  EXPECT_EQ(ParseBody(listed)["data"]["faults"],
            json::parse(R"([{"name": "*", "kind": "notjson", "seconds": 0.0}])"));
  EXPECT_TRUE(json::parse(version()->body, nullptr, false).is_discarded());
  ASSERT_TRUE(Admin("/admin/reset"));
  EXPECT_EQ(ParseBody(version())["code"], 0);

  // An unknown kind, a missing name and a stall without its duration are each refused with the
  // same code.
  for (const httplib::Params& bad :
       {httplib::Params{{"name", "x"}, {"kind", "melt"}}, httplib::Params{{"kind", "close"}},
        httplib::Params{{"name", "x"}, {"kind", "stall"}}}) {
    const auto res = Admin("/admin/fault", bad);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(ParseBody(res)["code"], -3);
  }
}

// A local IPv4 address that is not loopback, when this machine has one.
std::optional<std::string> NonLoopbackAddress() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::string> found;
  for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
    // An interface can be listed without an address, so the pointer is tested before its family is
    // read. Interfaces that are down are skipped because a connection to them might not work.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP) ||
        (a->ifa_flags & IFF_LOOPBACK))
      continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
    // Copied into a string that does not depend on the list, which is freed below.
    found = text;
  }
  freeifaddrs(list);
  return found;
}

TEST_F(ServiceHttpTest, AdminRefusesPeersThatAreNotLoopback) {
  const auto address = NonLoopbackAddress();
  if (!address) GTEST_SKIP() << "no non-loopback IPv4 address on this machine";
  // Listening on all interfaces makes the service reachable through the machine's outer address. A
  // connection to that address also comes from it, so the service sees a peer that is not loopback
  // without a second machine being needed.
  auto open = Launch({}, std::nullopt, "0.0.0.0:0");
  ASSERT_TRUE(open->Start()) << open->Output();

  httplib::Client remote(*address, open->Port());
  const auto refused =
      remote.Post("/admin/fault", httplib::Params{{"name", "*"}, {"kind", "close"}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
  EXPECT_EQ(remote.Post("/admin/reset")->status, 403);
  EXPECT_EQ(remote.Get("/admin/faults")->status, 403);

  // The refused change did not happen, and game requests from that peer are still served.
  const auto served =
      remote.Post("/plimo/api/Common/getTimestamp", SignedParams(CommonFields("u")));
  ASSERT_TRUE(served);
  EXPECT_EQ(ParseBody(served)["code"], 0);

  httplib::Client local("127.0.0.1", open->Port());
  // The same service still accepts the reset from loopback, so the refusals depend on the peer and
  // not on how it was started.
  EXPECT_EQ(local.Post("/admin/reset")->status, 200);
  EXPECT_EQ(open->Stop(), 0);
}

TEST_F(ServiceHttpTest, KeyFromTheEnvironmentOverridesTheFile) {
  auto envKeyed = Launch({}, std::string(kEnvKey));
  ASSERT_TRUE(envKeyed->Start()) << envKeyed->Output();
  // The start-up output may say where the key came from but must not print it.
  EXPECT_THAT(envKeyed->Output(), ::testing::Not(HasSubstr(kEnvKey)));
  httplib::Client client = envKeyed->Client();
  FormFields fields = CommonFields("u1");
  fields["ResVersion"] = "1";

  const auto withEnvKey = client.Post("/plimo/api/Login/Version", SignedParams(fields, kEnvKey));
  ASSERT_TRUE(withEnvKey);
  EXPECT_EQ(ParseBody(withEnvKey)["code"], 0);
  // The file's key no longer works at all: the variable replaces it and does not add a second
  // valid key.
  const auto withFileKey = client.Post("/plimo/api/Login/Version", SignedParams(fields, kFileKey));
  ASSERT_TRUE(withFileKey);
  EXPECT_EQ(withFileKey->body, kBadSign);
  EXPECT_EQ(envKeyed->Stop(), 0);
}

TEST_F(ServiceHttpTest, TakenPortIsRefusedWithAClearMessage) {
  // The fixture's own service already holds this port, which guarantees the conflict.
  const std::string taken = "127.0.0.1:" + std::to_string(process->Port());
  auto second = Launch({}, std::nullopt, taken);
  EXPECT_FALSE(second->Start());
  // Exit status 1 stands for a port that cannot be opened, while a bad configuration ends with 2,
  // so scripts can tell them apart.
  EXPECT_EQ(second->WaitForExit(), 1);
  EXPECT_THAT(second->Output(), HasSubstr("cannot listen on " + taken));
}

TEST_F(ServiceHttpTest, BadConfigurationStopsStartUpNamingTheFile) {
  std::ofstream(dir / "broken.json") << R"({"signKeyFile": "sign.key"})";
  // Set up by hand because Launch would fill in the fixture's valid configuration.
  ServiceProcess::Options options;
  options.config = dir / "broken.json";
  options.db = dir / "broken.db";
  ServiceProcess broken(options, dir / "broken.txt");
  EXPECT_FALSE(broken.Start());
  EXPECT_EQ(broken.WaitForExit(), 2);
  // Both the file and the missing element have to appear, so that the message is enough to find
  // the mistake.
  EXPECT_THAT(broken.Output(), AllOf(HasSubstr("broken.json"), HasSubstr("versionCheck")));
}

}  // namespace
}  // namespace servicetest
