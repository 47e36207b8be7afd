// Off-frame posts: built, sent and read on the client's network thread, delivered by Poll on the
// polling thread, counted, named, finished and cancelled like every other request.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PollUntil.h"
#include "engine/net/HttpClient.h"
#include "engine/net/OffFramePost.h"
#include "support/LoopbackServer.h"
#include "support/alloc/AllocationCounter.h"

using engine::HttpClient;
using engine::HttpResult;
using nettest::PollUntil;
using ::testing::HasSubstr;
using testsupport::LoopbackServer;

namespace {

// A post of a URL and a body fixed at Prepare, recording on which thread each step ran and what
// the exchange gave. Delivered() optionally runs a hook (a restart, say).
class RecordingPost final : public engine::OffFramePost {
 public:
  ~RecordingPost() override { CancelPending(); }

  void Prepare(std::string url, std::string fieldValue) {
    m_url = std::move(url);
    m_value = std::move(fieldValue);
  }
  std::string Name() const override { return "POST " + m_url; }

  std::atomic<bool> read{false};
  std::thread::id buildThread;
  std::thread::id readThread;
  std::thread::id deliveredThread;
  HttpResult result;
  int deliveries = 0;
  std::function<void()> onDelivered;

 protected:
  void Build(std::string& url, std::string& body) override {
    buildThread = std::this_thread::get_id();
    url = m_url;
    HttpClient::AppendFormField(body, "Key", "UserInfo");
    HttpClient::AppendFormField(body, "Value", m_value);
  }
  void Read(const HttpResult& ended) override {
    readThread = std::this_thread::get_id();
    result.transportFailure = ended.transportFailure;
    result.status = ended.status;
    result.body.assign(ended.body);
    result.error.assign(ended.error);
    read = true;
  }
  void Delivered() override {
    deliveredThread = std::this_thread::get_id();
    ++deliveries;
    if (onDelivered) onDelivered();
  }

 private:
  std::string m_url;
  std::string m_value;
};

class OffFramePostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.body, "text/plain");
    });
    server.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("{\"code\":-1}", "application/json");
    });
    server.Post("/stall", [this](const httplib::Request&, httplib::Response& res) {
      server.Hold(std::chrono::seconds(20));
      res.set_content("late", "text/plain");
    });
    server.Start();
  }

  LoopbackServer server;
  HttpClient client;
};

TEST_F(OffFramePostTest, EndsAsAnyRequestEndsAndIsDeliveredOnlyByPoll) {
  struct Case {
    const char* name;
    std::string url;
    int timeoutSeconds;
    bool transportFailure;
    long status;
    std::string bodyOrError;  // the body of an answer, a part of the error text of a failure
  } cases[] = {
      {"answer", server.Url("/echo"), 10, false, 200, "Key=UserInfo&Value=a%20b%2Bc"},
      {"error status", server.Url("/fail"), 10, false, 500, "{\"code\":-1}"},
      {"refused", "http://127.0.0.1:" + std::to_string(LoopbackServer::UnusedPort()) + "/x", 10,
       true, 0, "onnect"},
      {"timed out", server.Url("/stall"), 1, true, 0, "timed out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPost post;
    post.Prepare(c.url, "a b+c");
    ASSERT_TRUE(client.StartOffFrame(post, c.timeoutSeconds));
    EXPECT_TRUE(post.IsPending());
    EXPECT_FALSE(client.StartOffFrame(post, c.timeoutSeconds)) << "a pending post starts once";
    EXPECT_EQ(client.PendingCount(), 1u);

    // Read on the network thread; nothing is delivered until the frame polls.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!post.read && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(post.read);
    EXPECT_EQ(post.deliveries, 0);
    EXPECT_EQ(client.PendingCount(), 1u);
    ASSERT_TRUE(PollUntil(client, [&] { return post.deliveries > 0; }));

    EXPECT_EQ(post.deliveries, 1);
    EXPECT_FALSE(post.IsPending());
    EXPECT_EQ(client.PendingCount(), 0u);
    EXPECT_NE(post.buildThread, std::this_thread::get_id());
    EXPECT_EQ(post.readThread, post.buildThread);
    EXPECT_EQ(post.deliveredThread, std::this_thread::get_id());
    EXPECT_EQ(post.result.transportFailure, c.transportFailure);
    EXPECT_EQ(post.result.status, c.status);
    if (c.transportFailure) {
      EXPECT_TRUE(post.result.body.empty());
      EXPECT_THAT(post.result.error, HasSubstr(c.bodyOrError));
    } else {
      EXPECT_EQ(post.result.body, c.bodyOrError);
    }
  }
  server.Release();  // for good: no later stall would hold
}

// A post cancelled while queued, while its exchange is under way, or once it has ended is never
// delivered; the client is free of it at once, and it may be started again.
TEST_F(OffFramePostTest, CancelledPostsAreNeverDelivered) {
  RecordingPost stalled;
  RecordingPost queued;
  RecordingPost ended;
  stalled.Prepare(server.Url("/stall"), "1");
  queued.Prepare(server.Url("/echo"), "2");
  ended.Prepare(server.Url("/echo"), "3");

  // `ended` is read (so ended, or about to) but not delivered: nothing polls yet.
  ASSERT_TRUE(client.StartOffFrame(ended, 10));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ended.read && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(ended.read);
  ASSERT_TRUE(client.StartOffFrame(stalled, 0));
  ASSERT_TRUE(server.WaitForHeld(1, std::chrono::seconds(20)));
  ASSERT_TRUE(client.StartOffFrame(queued, 10));  // behind the stalled one
  EXPECT_EQ(client.PendingCount(), 3u);

  EXPECT_TRUE(client.Cancel(queued));
  EXPECT_TRUE(client.Cancel(stalled));
  EXPECT_TRUE(client.Cancel(ended));
  EXPECT_FALSE(client.Cancel(ended)) << "no longer pending";
  EXPECT_EQ(client.PendingCount(), 0u);
  for (int frame = 0; frame < 20; ++frame) client.Poll();
  EXPECT_EQ(stalled.deliveries, 0);
  EXPECT_EQ(queued.deliveries, 0);
  EXPECT_EQ(ended.deliveries, 0);

  // A cancelled post is idle again.
  queued.read = false;
  ASSERT_TRUE(client.StartOffFrame(queued, 10));
  ASSERT_TRUE(PollUntil(client, [&] { return queued.deliveries == 1; }));
  EXPECT_EQ(queued.result.body, "Key=UserInfo&Value=2");
  server.Release();
}

// The quit path: off-frame posts are waited for, named in start order with the other requests,
// and stopped with them.
TEST_F(OffFramePostTest, FinishPendingWaitsForThemAndCancelAllNamesAndStopsThem) {
  RecordingPost fast;
  fast.Prepare(server.Url("/echo"), "x");
  ASSERT_TRUE(client.StartOffFrame(fast, 10));
  EXPECT_EQ(client.FinishPending(20.0), 0u) << "nothing but an off-frame post to wait for";
  EXPECT_EQ(fast.deliveries, 1);

  RecordingPost stalled;
  stalled.Prepare(server.Url("/stall"), "y");
  std::optional<HttpResult> get;
  client.Get(server.Url("/nothing-here"), 10, [&](const HttpResult& r) { get = r; });
  ASSERT_TRUE(client.StartOffFrame(stalled, 0));
  ASSERT_TRUE(server.WaitForHeld(1, std::chrono::seconds(20)));
  EXPECT_EQ(client.FinishPending(1.0), 1u);
  EXPECT_TRUE(get.has_value()) << "the other request ended and was delivered";
  const std::vector<std::string> expected = {"POST " + server.Url("/stall")};
  EXPECT_EQ(client.PendingRequestNames(), expected);
  EXPECT_EQ(client.CancelAll(), expected);
  EXPECT_EQ(client.PendingCount(), 0u);
  EXPECT_FALSE(stalled.IsPending());
  server.Release();
  for (int frame = 0; frame < 20; ++frame) client.Poll();
  EXPECT_EQ(stalled.deliveries, 0);
}

TEST_F(OffFramePostTest, DeliveredMayStartThePostAgain) {
  RecordingPost post;
  post.Prepare(server.Url("/echo"), "again");
  int restarts = 0;
  post.onDelivered = [&] {
    if (restarts++ < 2) {
      post.read = false;
      EXPECT_TRUE(client.StartOffFrame(post, 10));
    }
  };
  ASSERT_TRUE(client.StartOffFrame(post, 10));
  ASSERT_TRUE(PollUntil(client, [&] { return post.deliveries == 3; }));
  EXPECT_EQ(client.PendingCount(), 0u);
  EXPECT_EQ(post.result.body, "Key=UserInfo&Value=again");
}

TEST_F(OffFramePostTest, PendingPostsGoQuietlyWithTheirClientOrThemselves) {
  RecordingPost outlivesItsClient;
  outlivesItsClient.Prepare(server.Url("/stall"), "1");
  {
    HttpClient shortLived;
    ASSERT_TRUE(shortLived.StartOffFrame(outlivesItsClient, 0));
    ASSERT_TRUE(server.WaitForHeld(1, std::chrono::seconds(20)));
  }
  EXPECT_FALSE(outlivesItsClient.IsPending());
  EXPECT_EQ(outlivesItsClient.deliveries, 0);

  {
    RecordingPost goesFirst;
    goesFirst.Prepare(server.Url("/stall"), "2");
    ASSERT_TRUE(client.StartOffFrame(goesFirst, 0));
    ASSERT_TRUE(server.WaitForHeld(2, std::chrono::seconds(20)));
  }
  EXPECT_EQ(client.PendingCount(), 0u);
  server.Release();
  for (int frame = 0; frame < 20; ++frame) client.Poll();
}

// The point of the post: once its buffers (and the network thread's) have grown, handing it over
// and taking its outcome allocate nothing on the polling thread.
TEST_F(OffFramePostTest, AReusedPostAllocatesNothingOnThePollingThread) {
  RecordingPost post;
  post.Prepare(server.Url("/echo"), std::string(4096, 'v'));
  for (int warmUp = 0; warmUp < 2; ++warmUp) {
    ASSERT_TRUE(client.StartOffFrame(post, 10));
    ASSERT_TRUE(PollUntil(client, [&] { return !post.IsPending(); }));
  }
  AllocationCounter::Start();
  for (int round = 0; round < 5; ++round) {
    post.read = false;
    if (!client.StartOffFrame(post, 10)) break;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (post.IsPending() && std::chrono::steady_clock::now() < deadline) {
      client.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  const long allocations = AllocationCounter::Stop();
  EXPECT_EQ(post.deliveries, 7);
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(post.result.body.size(), std::string("Key=UserInfo&Value=").size() + 4096);
}

}  // namespace
