/*
 * Runs HttpClient against servers on the local machine and checks what reaches its callbacks:
 * answers, transport failures, time-outs, cancellations and what is left at shutdown. Results are
 * delivered while the client is being polled, so a test starts a request, then polls until its
 * callback has stored something. LoopbackServer records requests and parks the /stall handlers in
 * Hold() until Release(), which lets a test decide which request ends last. RawReplyServer sends
 * fixed bytes and then closes or resets the connection, for exchanges that a proper server would
 * not produce.
 */
#include "engine/net/HttpClient.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "PollUntil.h"
#include "support/LoopbackServer.h"
#include "support/RawReplyServer.h"

using engine::HttpClient;
using engine::HttpResult;
using nettest::PollUntil;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testsupport::LoopbackServer;
using testsupport::RawReplyServer;

namespace {

// The server is declared before the client so that the client (and its open connections) goes
// first and the server stops promptly.
class HttpClientTest : public ::testing::Test {
 protected:
  // Registers the routes before Start(). /fail answers GET with 500 and POST with 404, so both
  // request kinds meet an error status that has a body.
  void SetUp() override {
    server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      // Returns the body untouched, so a test can compare the encoded form as it arrived.
      res.set_content(req.body, "text/plain");
    });
    server.Get("/query", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_param_value("x") + "|" + req.get_param_value("y"), "text/plain");
    });
    server.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("{\"code\":-1,\"msg\":\"boom\"}", "application/json");
    });
    server.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such api", "text/plain");
    });
    server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      // Blocks this handler until the server is released, which keeps the request in flight for as
      // long as a test needs.
      server.Hold();
      res.set_content("late", "text/plain");
    });
    server.Get(R"(/fast/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      // Puts the number from the URL into the answer, so that answers to parallel requests can be
      // told apart.
      res.set_content("fast " + req.matches[1].str(), "text/plain");
    });
    server.Start();
  }

  // Sends a GET and polls until it ends.
  std::optional<HttpResult> GetAndWait(const std::string& url, int timeoutSeconds = 10) {
    std::optional<HttpResult> result;
    client.Get(url, timeoutSeconds, [&](const HttpResult& r) { result = r; });
    // A non-fatal check, because a function that returns a value cannot use ASSERT. On a time-out
    // the caller gets an empty optional and has to test it before use.
    EXPECT_TRUE(PollUntil(client, [&] { return result.has_value(); })) << url;
    return result;
  }

  LoopbackServer server;
  HttpClient client;
};

TEST_F(HttpClientTest, FormPostArrivesExactlyInTheGivenOrder) {
  // A list of pairs keeps the caller's order. The keys are deliberately not in alphabetical order,
  // so an encoder that sorted them would fail.
  const HttpClient::FormFields fields = {
      {"UserId", "app_42"}, {"b key", "x y"},
      {"a", "1&2=3"},       {"name", "h\xC3\xA9llo \xE2\x9C\x93"},  // "héllo ✓"
      {"empty", ""},
  };
  // A space becomes %20, not a plus sign, and & and = inside a value become %26 and %3D so they
  // cannot split fields. UTF-8 text is escaped byte by byte, so \xC3\xA9 gives %C3%A9. An empty
  // value keeps its key and equals sign.
  const std::string expected =
      "UserId=app_42&b%20key=x%20y&a=1%262%3D3&name=h%C3%A9llo%20%E2%9C%93&empty=";
  EXPECT_EQ(HttpClient::EncodeForm(fields), expected);

  std::optional<HttpResult> result;
  client.PostForm(server.Url("/echo"), fields, 10, [&](const HttpResult& r) { result = r; });
  ASSERT_TRUE(PollUntil(client, [&] { return result.has_value(); }));

  ASSERT_TRUE(result->IsAnswer()) << result->error;
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->body, expected);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[0].body, expected);
  // The server's own form parser gets the original texts back.
  std::map<std::string, std::string> parsed(requests[0].params.begin(), requests[0].params.end());
  // operator[] gives an empty string for a missing key, so a lost field shows up as a failed
  // comparison.
  EXPECT_EQ(parsed["b key"], "x y");
  EXPECT_EQ(parsed["a"], "1&2=3");
  EXPECT_EQ(parsed["name"], "h\xC3\xA9llo \xE2\x9C\x93");
}

TEST_F(HttpClientTest, EmptyFormIsAnEmptyPost) {
  std::optional<HttpResult> result;
  client.PostForm(server.Url("/echo"), {}, 10, [&](const HttpResult& r) { result = r; });
  ASSERT_TRUE(PollUntil(client, [&] { return result.has_value(); }));
  ASSERT_TRUE(result->IsAnswer()) << result->error;
  EXPECT_EQ(result->body, "");
  ASSERT_EQ(server.RequestCount(), 1u);
  // With no fields there is no body to send, and the request must still go out as a POST.
  EXPECT_EQ(server.Requests()[0].method, "POST");
}

TEST_F(HttpClientTest, GetSendsTheUrlAsGiven) {
  const auto result = GetAndWait(server.Url("/query?x=1&y=two"));
  ASSERT_TRUE(result && result->IsAnswer());
  EXPECT_EQ(result->status, 200);
  // The server split the query into both values, so the part after the question mark arrived
  // intact, although the recorded path below leaves it out.
  EXPECT_EQ(result->body, "1|two");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/query");
}

TEST_F(HttpClientTest, ErrorStatusesAreAnswersWithTheirBody) {
  const auto get = GetAndWait(server.Url("/fail"));
  ASSERT_TRUE(get.has_value());
  // IsAnswer() tells whether an HTTP exchange completed, not whether it succeeded. Callers have to
  // look at the status themselves, and error stays empty even for a 500.
  EXPECT_TRUE(get->IsAnswer());
  EXPECT_EQ(get->status, 500);
  EXPECT_EQ(get->body, "{\"code\":-1,\"msg\":\"boom\"}");
  EXPECT_THAT(get->error, IsEmpty());

  std::optional<HttpResult> post;
  client.PostForm(server.Url("/fail"), {{"k", "v"}}, 10, [&](const HttpResult& r) { post = r; });
  ASSERT_TRUE(PollUntil(client, [&] { return post.has_value(); }));
  EXPECT_TRUE(post->IsAnswer());
  EXPECT_EQ(post->status, 404);
  EXPECT_EQ(post->body, "no such api");
}

TEST_F(HttpClientTest, TransportFailuresCarryCurlsText) {
  // None of these gets as far as an HTTP reply: nobody listens on the port, the URL has an
  // unclosed bracket, or the scheme is not one the client accepts.
  struct Case {
    std::string name;
    std::string url;
    std::string expectInError;
  } cases[] = {
      {"refused", "http://127.0.0.1:" + std::to_string(LoopbackServer::UnusedPort()) + "/x",
       "onnect"},
      {"malformed", "http://[::1/x", "URL"},
      {"unsupported scheme", "ftp://127.0.0.1/x", "rotocol"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = GetAndWait(c.url);
    // Even a URL that can't be used is reported through the callback, so callers have one place to
    // handle failures.
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->transportFailure);
    EXPECT_FALSE(result->IsAnswer());
    EXPECT_EQ(result->status, 0);
    // The expected fragments drop their first letter so that they match with or without a capital,
    // as in "Connection" and "connect".
    EXPECT_THAT(result->error, HasSubstr(c.expectInError));
  }
  EXPECT_EQ(client.PendingCount(), 0u);
}

// However the exchange breaks, the caller gets a failure with curl's text and nothing of what
// may have arrived: a cut-off answer must not reach a parser.
TEST_F(HttpClientTest, BrokenExchangesAreFailuresWithoutABody) {
  // A null reply means that no server is started and url is used; an empty one means a server that
  // accepts the connection and ends it without sending anything.
  struct Case {
    const char* name;
    const char* reply;  // what the peer sends before it ends the connection (null: no peer)
    RawReplyServer::Ending ending;
    const char* url;  // used when there is no peer
    const char* expectInError;
  } cases[] = {
      {"closed before answering", "", RawReplyServer::Ending::Close, nullptr, "Empty reply"},
      {"reset before answering", "", RawReplyServer::Ending::Reset, nullptr, "reset"},
      {"cut off in the body",
       "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n"
       "{\"code\":0,",
       RawReplyServer::Ending::Close, nullptr, "remaining"},
      {"reset in the body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"code\":0,",
       RawReplyServer::Ending::Reset, nullptr, ""},
      {"name not resolved", nullptr, RawReplyServer::Ending::Close,
       "http://nonexistent.invalid/api/Login/Version", "resolve"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lives for one case, so the next case starts with a fresh server and a connection count of
    // zero.
    std::optional<RawReplyServer> peer;
    if (c.reply != nullptr) peer.emplace(c.reply, c.ending);
    // Both methods run against the same peer, because a POST has to fail in the same way as a GET.
    for (const bool post : {false, true}) {
      std::optional<HttpResult> result;
      const std::string url = peer ? peer->Url("/api/Login/Version") : std::string(c.url);
      auto done = [&](const HttpResult& r) { result = r; };
      if (post) {
        client.PostForm(url, {{"ResVersion", "1"}}, 10, done);
      } else {
        client.Get(url, 10, done);
      }
      ASSERT_TRUE(PollUntil(client, [&] { return result.has_value(); }));
      EXPECT_TRUE(result->transportFailure) << (post ? "POST" : "GET");
      EXPECT_FALSE(result->IsAnswer());
      // Stays 0 even in the cases where a "200 OK" line had arrived before the connection broke.
      EXPECT_EQ(result->status, 0);
      // In the cut-off cases 10 of the announced 100 bytes were sent; they are dropped instead of
      // being handed over as a short body.
      EXPECT_THAT(result->body, IsEmpty());
      EXPECT_THAT(result->error, Not(IsEmpty()));
      // An empty expected text matches anything, so for "reset in the body" the check above is the
      // one that counts.
      EXPECT_THAT(result->error, HasSubstr(c.expectInError));
    }
    if (peer) {
      // One connection for the GET and one for the POST. A higher count would mean that the client
      // had silently retried a broken exchange.
      EXPECT_EQ(peer->ConnectionsAccepted(), 2);
    }
  }
  EXPECT_EQ(client.PendingCount(), 0u);
}

TEST_F(HttpClientTest, StallingServerTimesOutAsAFailure) {
  // The connection itself succeeds and the handler then stays silent, so it is the one-second
  // limit on the request that ends it.
  const auto result = GetAndWait(server.Url("/stall"), /*timeoutSeconds=*/1);
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->transportFailure);
  EXPECT_THAT(result->error, HasSubstr("timed out"));
  // The fixture's server releases the stalled handler when it stops.
}

TEST_F(HttpClientTest, PollReturnsWhileTheServerStalls) {
  std::optional<HttpResult> result;
  // The answer is expected to arrive late and intact, so a limit of 0 must not mean that the
  // request expires at once.
  client.Get(server.Url("/stall"), 0, [&](const HttpResult& r) { result = r; });
  // Keep polling until the request has reached the stalled handler, then a few frames more.
  const bool held =
      PollUntil(client, [&] { return server.WaitForHeld(1, std::chrono::milliseconds(1)); });
  ASSERT_TRUE(held);
  // Release() comes after this loop, so a Poll() that waited for the answer would hang here
  // instead of returning with the request still pending.
  for (int frame = 0; frame < 5; ++frame) {
    client.Poll();
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(client.PendingCount(), 1u);
  }
  server.Release();
  ASSERT_TRUE(PollUntil(client, [&] { return result.has_value(); }));
  ASSERT_TRUE(result->IsAnswer()) << result->error;
  EXPECT_EQ(result->body, "late");
  EXPECT_EQ(client.PendingCount(), 0u);
}

TEST_F(HttpClientTest, RequestsInFlightCompleteIndependently) {
  std::map<HttpClient::RequestId, std::string> bodies;
  // Takes the address of the id because the callback is built before Get() has returned one. The
  // id is read when the callback runs, during a later poll, and by then it has been assigned.
  auto record = [&](HttpClient::RequestId* id) {
    return [&bodies, id](const HttpResult& r) { bodies[*id] = r.body; };
  };
  HttpClient::RequestId slow = 0, fast1 = 0, fast2 = 0;
  slow = client.Get(server.Url("/stall"), 10, record(&slow));
  fast1 = client.Get(server.Url("/fast/1"), 10, record(&fast1));
  fast2 = client.Get(server.Url("/fast/2"), 10, record(&fast2));
  EXPECT_NE(slow, fast1);
  EXPECT_NE(fast1, fast2);
  // Nothing has been polled yet, so even the fast requests still count as pending.
  EXPECT_EQ(client.PendingCount(), 3u);

  // The stalled request cannot end before Release(), so two entries have to be the two fast ones,
  // in whichever order they finished.
  ASSERT_TRUE(PollUntil(client, [&] { return bodies.size() == 2; }));
  EXPECT_EQ(bodies[fast1], "fast 1");
  EXPECT_EQ(bodies[fast2], "fast 2");
  // Uses count() because bodies[slow] would insert an empty entry, and the wait for three entries
  // below would then end at once.
  EXPECT_EQ(bodies.count(slow), 0u);
  EXPECT_EQ(client.PendingCount(), 1u);

  server.Release();
  ASSERT_TRUE(PollUntil(client, [&] { return bodies.size() == 3; }));
  EXPECT_EQ(bodies[slow], "late");
}

TEST_F(HttpClientTest, CancelledRequestsNeverCallBack) {
  int calls = 0;
  const auto stalled = client.Get(server.Url("/stall"), 10, [&](const HttpResult&) { ++calls; });
  // Waits until the handler holds the request, so that the cancel hits one that is really in
  // flight and not one still to be sent.
  ASSERT_TRUE(
      PollUntil(client, [&] { return server.WaitForHeld(1, std::chrono::milliseconds(1)); }));
  EXPECT_TRUE(client.Cancel(stalled));
  // The first cancel has already removed the id, so a repeat reports false, as does the invalid
  // id.
  EXPECT_FALSE(client.Cancel(stalled));
  EXPECT_FALSE(client.Cancel(HttpClient::kInvalidRequest));
  EXPECT_EQ(client.PendingCount(), 0u);

  // A request cancelled from another one's callback is not delivered either. The second one is
  // held by the server, so it cannot finish before the first one's callback runs.
  HttpClient::RequestId second = 0;
  bool firstDone = false;
  second = client.Get(server.Url("/stall"), 10, [&](const HttpResult&) { ++calls; });
  // Waits for two because the server still holds the handler of the first request; cancelling it
  // in the client does not free it.
  ASSERT_TRUE(
      PollUntil(client, [&] { return server.WaitForHeld(2, std::chrono::milliseconds(1)); }));
  client.Get(server.Url("/fast/1"), 10, [&](const HttpResult&) {
    firstDone = true;
    EXPECT_TRUE(client.Cancel(second));
  });
  ASSERT_TRUE(PollUntil(client, [&] { return firstDone; }));
  // Lets both held handlers answer after their requests were cancelled. The polls that follow give
  // any late delivery a chance to show up in calls.
  server.Release();
  for (int frame = 0; frame < 20; ++frame) client.Poll();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(client.PendingCount(), 0u);
}

// The quit path: what ends within the bound is delivered, what does not is named and stopped.
TEST_F(HttpClientTest, FinishPendingDeliversWhatEndsInTimeAndNamesTheRest) {
  std::vector<std::string> delivered;
  auto record = [&](const char* tag) {
    // The inner parentheses make a std::string first; tag + ":" alone would try to add two
    // pointers and not compile.
    return [&delivered, tag](const HttpResult& r) { delivered.push_back(tag + (":" + r.body)); };
  };
  EXPECT_EQ(client.FinishPending(5.0), 0u) << "nothing pending returns at once";
  client.Get(server.Url("/stall?Value=secret"), 0, record("stall"));
  client.Get(server.Url("/fast/1"), 10, record("fast"));
  client.PostForm(server.Url("/echo"), {{"Key", "playerData"}}, 10, record("echo"));

  // Within the bound the fast ones end; the stalled one is held longer than that.
  EXPECT_EQ(client.FinishPending(1.5), 1u);
  // The two fast requests may finish in either order, so the order is left out of the comparison.
  EXPECT_THAT(delivered, ::testing::UnorderedElementsAre("fast:fast 1", "echo:Key=playerData"));
  // The query may hold field values: the name is the method and the URL up to it.
  const std::vector<std::string> expected = {"GET " + server.Url("/stall")};
  EXPECT_EQ(client.PendingRequestNames(), expected);

  // Returns the names of what it stopped, the same list as just before. A second call finds
  // nothing left and returns an empty list.
  EXPECT_EQ(client.CancelAll(), expected);
  EXPECT_EQ(client.PendingCount(), 0u);
  EXPECT_TRUE(client.CancelAll().empty());
  server.Release();
  for (int frame = 0; frame < 20; ++frame) client.Poll();
  EXPECT_EQ(delivered.size(), 2u) << "a request given up on never calls back";
}

TEST_F(HttpClientTest, FinishPendingEndsWhenTheLastRequestEnds) {
  std::optional<HttpResult> late;
  client.Get(server.Url("/stall"), 0, [&](const HttpResult& r) { late = r; });
  ASSERT_TRUE(
      PollUntil(client, [&] { return server.WaitForHeld(1, std::chrono::milliseconds(1)); }));
  // FinishPending() blocks the test's own thread, so the release has to come from another one. The
  // delay makes it likely that the wait has begun by then.
  std::thread releaser([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Release();
  });
  // The 20 seconds are an upper bound; the wait can end once the last request has finished, and 0
  // means nothing was left over.
  EXPECT_EQ(client.FinishPending(20.0), 0u);
  // Joined before the next assertion, which may leave the test early: destroying a thread that is
  // still joinable ends the whole program.
  releaser.join();
  ASSERT_TRUE(late.has_value());
  EXPECT_EQ(late->body, "late");
}

TEST_F(HttpClientTest, CallbacksMayStartNewRequests) {
  std::optional<HttpResult> second;
  bool firstDone = false;
  // The callback adds a request while the client is still delivering this one, so delivery has to
  // cope with the set of requests changing under it.
  client.Get(server.Url("/fast/1"), 10, [&](const HttpResult&) {
    firstDone = true;
    client.Get(server.Url("/fast/2"), 10, [&](const HttpResult& r) { second = r; });
  });
  ASSERT_TRUE(PollUntil(client, [&] { return firstDone; }));
  EXPECT_FALSE(second.has_value());  // started from a callback: delivered by a later Poll
  ASSERT_TRUE(PollUntil(client, [&] { return second.has_value(); }));
  EXPECT_EQ(second->body, "fast 2");
}

// Does without the fixture because the client must be destroyed in the middle of the test, while
// the server is still running and holding its requests.
TEST(HttpClientLifetime, DestructorDropsPendingRequestsWithoutCallingBack) {
  LoopbackServer server;
  server.Get("/stall", [&](const httplib::Request&, httplib::Response& res) {
    server.Hold();
    res.set_content("late", "text/plain");
  });
  server.Post("/stall", [&](const httplib::Request&, httplib::Response& res) {
    server.Hold();
    res.set_content("late", "text/plain");
  });
  server.Start();
  // Declared outside the block so that the counter can still be read once the client is gone.
  int calls = 0;
  {
    HttpClient client;
    // Both requests are held by the server, so neither can finish before the client goes.
    client.Get(server.Url("/stall"), 10, [&](const HttpResult&) { ++calls; });
    client.PostForm(server.Url("/stall"), {{"a", "b"}}, 10, [&](const HttpResult&) { ++calls; });
    ASSERT_TRUE(
        PollUntil(client, [&] { return server.WaitForHeld(2, std::chrono::milliseconds(1)); }));
    // Confirms that the destructor, which runs at the end of this block, really has two requests
    // to drop.
    EXPECT_EQ(client.PendingCount(), 2u);
  }
  EXPECT_EQ(calls, 0);
}

TEST(HttpClientReachability, DefaultsToReachableAndIsOnlyReported) {
  LoopbackServer server;
  server.Get("/ping", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("pong", "text/plain");
  });
  server.Start();
  HttpClient client;
  EXPECT_TRUE(client.IsReachable());
  client.SetReachable(false);
  EXPECT_FALSE(client.IsReachable());
  // The flag does not stop the client itself; callers check it before sending.
  std::optional<HttpResult> result;
  // Sent while the flag says unreachable, and still answered: the flag just stores what the
  // application has set.
  client.Get(server.Url("/ping"), 10, [&](const HttpResult& r) { result = r; });
  ASSERT_TRUE(PollUntil(client, [&] { return result.has_value(); }));
  EXPECT_EQ(result->body, "pong");
  client.SetReachable(true);
  EXPECT_TRUE(client.IsReachable());
}

}  // namespace
