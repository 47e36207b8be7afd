// The request layer against real HTTP peers on loopback: the local game service (signature
// checks, fault injection) and a recording server where the request itself is looked at.

#include <gtest/gtest.h>

#include "BackendWorld.h"
#include "LocalService.h"
#include "support/LoopbackServer.h"

namespace backendtest {
namespace {

using game::ZebSDKMgr;
using FieldMap = ZebSDKMgr::FieldMap;

// One service runs for the whole suite, while each test builds its own world, because the options
// and URLs differ from test to test. Most tests send a request, let Settle run the exchange to its
// end, and then check two separate things: the callback's success flag, which tells whether the
// exchange worked, and the code in the body, which is the service's verdict.
class RequestLayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { service = new LocalService(); }
  static void TearDownTestSuite() {
    delete service;
    service = nullptr;
  }
  // Faults live in the shared service, so a stall or error set by one test would otherwise hit the
  // next one's requests.
  void SetUp() override { service->ResetFaults(); }

  // Reads the running service's URL, so it can be called only between suite set-up and tear-down.
  static BackendWorld::Options AtService() {
    BackendWorld::Options options;
    options.baseUrl = service->BaseUrl();
    return options;
  }

  // The user id set as the client sets one: a login, after a first request that goes out with
  // the id it derives from its device (the service takes a login's id only from a device it has
  // seen so).
  static void LogInAs(BackendWorld& world, const std::string& userId) {
    // The ASSERT macros return from the enclosing function, which is why this helper returns void
    // and is not a value-returning one.
    Outcome checked, logged;
    world.Backend().CheckVersion(1, checked.Callback());
    // The first request must be answered before the login is sent, or the service may not know the
    // device yet.
    ASSERT_TRUE(world.Settle());
    world.Backend().UserLogin(userId, true, logged.Callback());
    ASSERT_TRUE(world.Settle());
    // The code in the body is checked because the success flag would also be true for a refused
    // login.
    ASSERT_EQ(CodeOf(logged.text), 0) << logged.text;
  }

  static inline LocalService* service = nullptr;
};

TEST_F(RequestLayerTest, SignedRequestIsAcceptedAndAnswered) {
  BackendWorld world(AtService());
  Outcome outcome;
  world.Backend().CheckVersion(1, outcome.Callback());
  ASSERT_TRUE(world.Settle());
  ASSERT_TRUE(outcome.called);
  EXPECT_TRUE(outcome.success);
  const auto answer = nlohmann::json::parse(outcome.text);
  EXPECT_EQ(answer["code"], 0) << outcome.text;
  EXPECT_EQ(answer["data"]["AdOut_Interval"], 90);
}

TEST_F(RequestLayerTest, WrongKeyStillReachesTheServiceWhichRefusesTheSignature) {
  BackendWorld world(AtService());
  // Set after the world is built and before the request is made, so the request is signed with a
  // key the service does not share.
  ZebSDKMgr::appSignKey = "ffffffffffffffffffffffffffffffff";
  Outcome outcome;
  world.Backend().CheckVersion(1, outcome.Callback());
  ASSERT_TRUE(world.Settle());
  EXPECT_TRUE(outcome.success) << "success means the request reached the service";
  EXPECT_EQ(CodeOf(outcome.text), -1) << outcome.text;
}

TEST_F(RequestLayerTest, ValuesSurviveTheFormWhateverTheirCharacters) {
  BackendWorld world(AtService());
  LogInAs(world, "values-user");
  // The second text holds characters that mean something in a form: sent unencoded, "+" would
  // arrive as a space, "&" would start a new field and "%41" would become "A". The third checks a
  // long value with trailing "=" signs.
  for (const std::string& value :
       {std::string(), std::string("a+b=c&d %41 é/?"), std::string(20000, 'x') + "=="}) {
    SCOPED_TRACE(value.substr(0, 20));
    Outcome saved;
    world.Backend().SaveUserBlockData("Notes", value, saved.Callback());
    ASSERT_TRUE(world.Settle());
    ASSERT_EQ(CodeOf(saved.text), 0) << saved.text;

    // The value is read back under the same key, so each round must return its own text and not
    // the one saved in the round before.
    Outcome loaded;
    world.Backend().GetUserBlockData("Notes", loaded.Callback());
    ASSERT_TRUE(world.Settle());
    const auto answer = nlohmann::json::parse(loaded.text);
    EXPECT_EQ(answer["code"], 0);
    EXPECT_EQ(answer["data"]["Value"], value);
    EXPECT_EQ(answer["data"]["Exists"], true);
  }
}

// Success means that an HTTP answer came back, whatever its status or content, so the 500 and the
// non-JSON body both count as success and hand over the body. Without an answer the flag is false
// and the text is the transport's error.
TEST_F(RequestLayerTest, EndingsOfTheExchangeReachTheCallback) {
  struct Case {
    const char* name;
    const char* faultKind;  // null: the service is not where the request goes
    const char* faultArg;
    int timeOut;
    bool expectSuccess;
    std::string expectedText;  // part of the body or error text
  };
  const Case cases[] = {
      {"HTTP 500 with a body", "status500", "", 10, true, "service fault: internal server error"},
      {"answer that is not JSON", "notjson", "", 10, true, "this is not JSON"},
      {"connection closed without an answer", "close", "", 10, false, ""},
      {"no answer within the time-out", "stall", "5", 1, false, "timed out"},
      {"connection refused", nullptr, "", 10, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once per test, not per case, so the previous case's fault has to be cleared here.
    service->ResetFaults();
    BackendWorld::Options options = AtService();
    if (c.faultKind != nullptr) {
      service->SetFault("api/Data/GetUserScore", c.faultKind, c.faultArg);
    } else {
      // Nothing listens on an unused port, so the connection itself is refused.
      options.baseUrl =
          "http://127.0.0.1:" + std::to_string(testsupport::LoopbackServer::UnusedPort()) +
          "/plimo/";
    }
    // A new world for each case, because the base URL is part of the options it is built from.
    BackendWorld world(options);
    Outcome outcome;
    const FieldMap fields{{"ScoreType", "1"}};
    // In the stall case the limit is 1 against a stall of 5, so the client gives up first. The
    // other cases use 10.
    world.Backend().PostFormMsgAsync("api/Data/GetUserScore", &fields, outcome.Callback(), true,
                                     c.timeOut);
    ASSERT_TRUE(world.Settle());
    ASSERT_TRUE(outcome.called);
    EXPECT_EQ(outcome.success, c.expectSuccess) << outcome.text;
    EXPECT_NE(outcome.text.find(c.expectedText), std::string::npos) << outcome.text;
    if (!c.expectSuccess) {
      EXPECT_FALSE(outcome.text.empty()) << "the transport's error text";
    }
  }
}

TEST_F(RequestLayerTest, LocalFailureIsRetriedOnceOnTheSecondaryUrl) {
  BackendWorld world(AtService());
  // A base URL no request can be built on (the host holds a space).
  ZebSDKMgr::appServerUrl = "http://bad host/plimo/";
  ZebSDKMgr::appServerUrl2 = service->BaseUrl();
  Outcome outcome;
  const FieldMap fields{{"ResVersion", "1"}};
  const game::PostTask task =
      world.Backend().PostFormMsgAsync("api/Login/Version", &fields, outcome.Callback());
  // This task covers handing the request over, not the exchange: it is complete before Settle has
  // run, while the answer still has to come through the callback.
  EXPECT_TRUE(task.IsCompleted());
  EXPECT_FALSE(task.IsFaulted()) << task.Error();
  // The retry replaces the primary URL itself, so later requests start out on the secondary one.
  EXPECT_EQ(ZebSDKMgr::appServerUrl, service->BaseUrl()) << "switched for the rest of the run";
  ASSERT_TRUE(world.Settle());
  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(CodeOf(outcome.text), 0) << outcome.text;
}

TEST_F(RequestLayerTest, FailureOnTheSecondaryUrlTooFailsTheTaskAfterOneRetry) {
  BackendWorld world(AtService());
  ZebSDKMgr::appServerUrl = "http://bad host/plimo/";
  ZebSDKMgr::appServerUrl2 = "http://also bad/plimo/";
  Outcome outcome;
  game::PostTask task =
      world.Backend().PostFormMsgAsync("api/Login/Version", nullptr, outcome.Callback());
  // No frame has run yet: when neither URL yields a request, the callback fires inside the call.
  ASSERT_TRUE(outcome.called) << "called back before the front returns";
  EXPECT_FALSE(outcome.success);
  // The text names the second host, so the caller sees the error of the last attempt.
  EXPECT_NE(outcome.text.find("also bad"), std::string::npos) << outcome.text;
  EXPECT_TRUE(task.IsFaulted());
  EXPECT_EQ(task.Error().rfind("PostFormMsg Error:", 0), 0u) << task.Error();
  EXPECT_EQ(ZebSDKMgr::appServerUrl, "http://also bad/plimo/");

  // Now on the secondary URL: no switch back and no further retry.
  Outcome again;
  task = world.Backend().PostFormMsgAsync("api/Login/Version", nullptr, again.Callback());
  EXPECT_TRUE(task.IsFaulted());
  EXPECT_FALSE(again.success);
  EXPECT_EQ(ZebSDKMgr::appServerUrl, "http://also bad/plimo/");
  EXPECT_EQ(world.http.PendingCount(), 0u) << "nothing was sent";
}

TEST_F(RequestLayerTest, WholeUrlRequestGoesThereWithTheSignature) {
  // A server apart from the service, so that a request wrongly joined to the base URL would not be
  // counted here.
  testsupport::LoopbackServer elsewhere;
  elsewhere.Post("/other/place", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"code":0})", "application/json");
  });
  elsewhere.Start();
  BackendWorld world(AtService());
  Outcome outcome;
  const FieldMap fields{{"Key", "v w"}};
  world.Backend().PostFormMsgAsync(elsewhere.Url("/other/place"), &fields, outcome.Callback());
  ASSERT_TRUE(world.Settle());
  EXPECT_TRUE(outcome.success);
  ASSERT_EQ(elsewhere.RequestCount(), 1u);
  const auto request = elsewhere.Requests().front();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.contentType, "application/x-www-form-urlencoded");
  FieldMap received(request.params.begin(), request.params.end());
  // Stops the test if the signature is missing, since at() below would throw.
  ASSERT_EQ(received.count("Sign"), 1u);
  EXPECT_EQ(received.at("Key"), "v w");
  // Recomputes the signature from what arrived. The map already contains Sign, so the match
  // depends on Sign() leaving that field out of its input.
  EXPECT_EQ(received.at("Sign"), ZebSDKMgr::Sign(received));

  // The service's clock is asked for by a whole URL built on the base URL.
  Outcome timestamp;
  world.Backend().GetServerTimestamp(true, timestamp.Callback());
  ASSERT_TRUE(world.Settle());
  EXPECT_EQ(CodeOf(timestamp.text), 0) << timestamp.text;
}

TEST_F(RequestLayerTest, WithoutNetworkNothingIsSentAndTheCallbackFiresAtOnce) {
  // A live server is used so that a count of zero shows the client held back, not that sending
  // failed.
  testsupport::LoopbackServer peer;
  peer.Post("/plimo/(.*)", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"code":0})", "application/json");
  });
  peer.Start();
  BackendWorld::Options options;
  options.baseUrl = peer.Url("/plimo/");
  BackendWorld world(options);
  world.http.SetReachable(false);

  Outcome outcome;
  world.Backend().CheckVersion(1, outcome.Callback());
  // Checked before any frame runs, as the refusal is reported from within the call.
  ASSERT_TRUE(outcome.called);
  EXPECT_FALSE(outcome.success);
  EXPECT_EQ(outcome.text, "NotReachable");

  Outcome bytes;
  bool bytesCalled = false;
  // The raw-bytes variant reports the same condition twice: through the callback, with no body,
  // and through a faulted task.
  const game::PostTask task = world.Backend().PostFormMsgAsync_WhiteBytes(
      "api/Login/Version", nullptr, [&](bool ok, const std::optional<ZebSDKMgr::Bytes>& body) {
        bytesCalled = true;
        bytes.success = ok;
        EXPECT_FALSE(body.has_value());
      });
  EXPECT_TRUE(bytesCalled);
  EXPECT_FALSE(bytes.success);
  EXPECT_TRUE(task.IsFaulted());

  // Two seconds of frames give a request that was merely queued the chance to go out before the
  // count is read.
  for (int i = 0; i < 20; ++i) world.Frame(0.1f);
  EXPECT_EQ(peer.RequestCount(), 0u);
}

TEST_F(RequestLayerTest, GetSendsTheFieldsAsAnEncodedQuery) {
  testsupport::LoopbackServer peer;
  peer.Get("/query", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("pong", "text/plain");
  });
  peer.Post("/query", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("posted", "text/plain");
  });
  peer.Start();
  BackendWorld world(AtService());
  Outcome got;
  // SendHttpMsg just returns a routine; nothing is sent until it is started. The method name is
  // accepted in lower case. Unencoded, the value "x y&z" would break apart at the "&" and b would
  // lose its end.
  world.routines.Start(
      &world, world.Backend().SendHttpMsg(peer.Url("/query"), {{"a", "1"}, {"b", "x y&z"}}, "get",
                                          got.Callback(), 5));
  Outcome posted;
  world.routines.Start(&world, world.Backend().SendHttpMsg(peer.Url("/query"), {{"c", "3"}}, "post",
                                                           posted.Callback(), 5));
  ASSERT_TRUE(world.Settle());
  EXPECT_EQ(got.text, "pong");
  EXPECT_EQ(posted.text, "posted");
  const auto requests = peer.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // Both requests are in flight together, so their order of arrival is not fixed and they are told
  // apart by method.
  const auto& get = requests[0].method == "GET" ? requests[0] : requests[1];
  const auto& post = requests[0].method == "GET" ? requests[1] : requests[0];
  EXPECT_EQ(get.method, "GET");
  EXPECT_EQ(FieldMap(get.params.begin(), get.params.end()), (FieldMap{{"a", "1"}, {"b", "x y&z"}}));
  EXPECT_EQ(post.method, "POST");
  // The body is exactly the given field: unlike PostFormMsgAsync, this layer adds no signature.
  EXPECT_EQ(post.body, "c=3");
}

TEST_F(RequestLayerTest, InvalidUrlIsRefusedBeforeTheRoutineExists) {
  BackendWorld world(AtService());
  // The exception comes from the call itself, not from the routine's first step, so the caller
  // gets it without starting anything.
  EXPECT_THROW(world.Backend().SendHttpMsg("ftp://x/", {}, "GET", nullptr, 5),
               std::invalid_argument);
}

TEST_F(RequestLayerTest, RawBytesPostHandsBackTheAnswerOrFails) {
  BackendWorld world(AtService());
  LogInAs(world, "bytes-user");
  struct Result {
    bool called = false;
    bool success = false;
    std::optional<ZebSDKMgr::Bytes> bytes;
  };
  // The returned callback keeps a reference to the Result, which therefore has to outlive the
  // exchange.
  auto callbackFor = [](Result& r) {
    return [&r](bool ok, const std::optional<ZebSDKMgr::Bytes>& body) {
      r.called = true;
      r.success = ok;
      r.bytes = body;
    };
  };

  Result saved;
  const FieldMap fields{{"Key", "Raw"}, {"Value", "a+b"}};
  game::PostTask task = world.Backend().PostFormMsgAsync_WhiteBytes("api/Data/SaveUserBlockData",
                                                                    &fields, callbackFor(saved));
  // Unlike the task of PostFormMsgAsync, this one stays open until the answer is in.
  EXPECT_FALSE(task.IsCompleted()) << "completes with the exchange";
  ASSERT_TRUE(world.Settle());
  EXPECT_TRUE(task.IsCompleted());
  EXPECT_FALSE(task.IsFaulted()) << task.Error();
  ASSERT_TRUE(saved.success);
  ASSERT_TRUE(saved.bytes.has_value());
  EXPECT_EQ(CodeOf(std::string(saved.bytes->begin(), saved.bytes->end())), 0);

  // The same status that PostFormMsgAsync passes on as success is a failure here: the callback
  // gets no bytes and the task's error names the status.
  service->SetFault("api/Data/SaveUserBlockData", "status500");
  Result failed;
  task = world.Backend().PostFormMsgAsync_WhiteBytes("api/Data/SaveUserBlockData", &fields,
                                                     callbackFor(failed));
  ASSERT_TRUE(world.Settle());
  EXPECT_TRUE(failed.called);
  EXPECT_FALSE(failed.success);
  EXPECT_FALSE(failed.bytes.has_value());
  EXPECT_TRUE(task.IsFaulted());
  EXPECT_NE(task.Error().find("500"), std::string::npos) << task.Error();

  // The common fields are this call's to add.
  Result refused;
  // A caller's own UserId is refused before sending, so the callback and the faulted task are both
  // there at once and nothing is pending.
  const FieldMap withUserId{{"UserId", "someone"}};
  task = world.Backend().PostFormMsgAsync_WhiteBytes("api/Data/SaveUserBlockData", &withUserId,
                                                     callbackFor(refused));
  EXPECT_TRUE(refused.called);
  EXPECT_FALSE(refused.success);
  EXPECT_TRUE(task.IsFaulted());
  EXPECT_EQ(world.http.PendingCount(), 0u);
}

TEST_F(RequestLayerTest, RequestInFlightEndsSilentlyWhenTheManagerGoes) {
  // The stall keeps the request open long enough for the manager to be destroyed while it is still
  // waiting.
  service->SetFault("api/Login/Version", "stall", "3");
  BackendWorld world(AtService());
  Outcome outcome;
  world.Backend().CheckVersion(1, outcome.Callback());
  EXPECT_EQ(world.http.PendingCount(), 1u);
  world.Frame(0.1f);
  // Destroying the manager cancels its request, so the pending count drops to zero right away,
  // without another frame.
  world.backend.reset();
  EXPECT_EQ(world.http.PendingCount(), 0u) << "the request was cancelled";
  // A second of further frames would bring out a late callback, which must not fire once its
  // manager is gone.
  for (int i = 0; i < 10; ++i) world.Frame(0.1f);
  EXPECT_FALSE(outcome.called);
}

}  // namespace
}  // namespace backendtest
