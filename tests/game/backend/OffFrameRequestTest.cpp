// Signed posts built off the frame thread (ZebSDKMgr::PostFormMsgOffFrame): the same request
// and log line as the ordinary front, the answer read on the network thread and handed to the
// frame in the poll step, and the ordinary front (with its retry) whenever the post cannot go.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BackendWorld.h"
#include "LocalService.h"
#include "engine/core/Log.h"
#include "support/LoopbackServer.h"
#include "support/alloc/AllocationCounter.h"

namespace backendtest {
namespace {

using game::ZebSDKMgr;
using FieldMap = ZebSDKMgr::FieldMap;

// The reader runs wherever the request was read; it notes the thread and says whether the
// service's `code` is 0 or more.
std::mutex g_readerMutex;
std::vector<std::thread::id> g_readerThreads;

bool ReadCode(bool success, const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(g_readerMutex);
    g_readerThreads.push_back(std::this_thread::get_id());
  }
  if (!success) return false;
  const auto answer = nlohmann::json::parse(text, nullptr, false);
  return answer.is_object() && answer.value("code", -1) >= 0;
}

std::vector<std::thread::id> TakeReaderThreads() {
  std::lock_guard<std::mutex> lock(g_readerMutex);
  return std::exchange(g_readerThreads, {});
}

// The outcome handed to the frame, and where.
struct Result {
  std::optional<bool> outcome;
  std::thread::id thread;
  game::OffFrameFormPost::Outcome Callback() {
    return [this](bool value) {
      outcome = value;
      thread = std::this_thread::get_id();
    };
  }
};

// The log in a file of the test's own for the life of the object.
class LogFile {
 public:
  explicit LogFile(const std::filesystem::path& dir) : m_file(dir / "stackworks.log") {
    engine::Log::Init(dir, false);
  }
  ~LogFile() { engine::Log::Shutdown(); }
  std::vector<std::string> Lines(const std::string& containing) const {
    engine::Log::Flush();
    std::ifstream in(m_file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find(containing);
      if (at != std::string::npos) lines.push_back(line.substr(at));
    }
    return lines;
  }

 private:
  std::filesystem::path m_file;
};

class OffFrameRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeReaderThreads();
    peer.Post("/plimo/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      if (req.path.find("stall") != std::string::npos) peer.Hold(std::chrono::seconds(20));
      res.set_content(R"({"code":0,"msg":"ok"})", "application/json");
    });
    peer.Start();
  }

  BackendWorld::Options AtPeer() const {
    BackendWorld::Options options;
    options.baseUrl = peer.Url("/plimo/");
    return options;
  }

  testsupport::LoopbackServer peer;
};

TEST_F(OffFrameRequestTest, SendsWhatTheFrontSendsAndLogsTheSameLine) {
  BackendWorld world(AtPeer());
  LogFile log(world.dir.path());
  const FieldMap fields{{"Key", "UserInfo"}, {"Value", std::string(300, 'Q') + "+/=&x y"}};

  Outcome front;
  world.Backend().PostFormMsgAsync("api/Data/SaveUserBlockData", &fields, front.Callback(), true,
                                   10);
  ASSERT_TRUE(world.Settle());
  Result offFrame;
  world.Backend().PostFormMsgOffFrame("api/Data/SaveUserBlockData", fields, &ReadCode,
                                      offFrame.Callback(), 10);
  EXPECT_EQ(world.http.PendingCount(), 1u);
  ASSERT_TRUE(world.Settle());

  ASSERT_TRUE(front.success);
  ASSERT_EQ(offFrame.outcome, std::optional<bool>(true));
  EXPECT_EQ(offFrame.thread, std::this_thread::get_id()) << "the outcome comes on the frame";
  const std::vector<std::thread::id> readers = TakeReaderThreads();
  ASSERT_EQ(readers.size(), 1u);
  EXPECT_NE(readers[0], std::this_thread::get_id()) << "the answer is read off the frame";

  const auto requests = peer.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].path, requests[0].path);
  EXPECT_EQ(requests[1].contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[1].body, requests[0].body);
  const FieldMap received(requests[1].params.begin(), requests[1].params.end());
  EXPECT_EQ(received.at("Value"), fields.at("Value"));
  EXPECT_EQ(received.at("Sign"), ZebSDKMgr::Sign(received));

  const std::vector<std::string> lines = log.Lines("PostFormMsg req: ");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], lines[0]);
  EXPECT_NE(lines[0].find(peer.Url("/plimo/api/Data/SaveUserBlockData,")), std::string::npos)
      << lines[0];
}

// Whenever the post cannot take the request, the ordinary front sends it, and the reader's
// outcome still reaches the caller.
TEST_F(OffFrameRequestTest, FallsBackToTheFrontWhenThePostCannotGo) {
  struct Case {
    const char* name;
    bool reachable;
    bool badPrimaryUrl;  // the primary base URL cannot be used; the secondary can
    int stalledBefore;   // off-frame posts held at the peer first
    bool expected;
    size_t requestsAtPeer;
  } cases[] = {
      {"no network", false, false, 0, false, 0},
      {"primary URL unusable", true, true, 0, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BackendWorld world(AtPeer());
    if (c.badPrimaryUrl) {
      ZebSDKMgr::appServerUrl = "http://bad host/plimo/";
      ZebSDKMgr::appServerUrl2 = peer.Url("/plimo/");
    }
    world.http.SetReachable(c.reachable);
    const size_t before = peer.RequestCount();
    std::vector<Result> stalled(static_cast<size_t>(c.stalledBefore));
    for (Result& held : stalled)
      world.Backend().PostFormMsgOffFrame("api/Test/stall", {{"Key", "held"}}, &ReadCode,
                                          held.Callback(), 20);
    if (c.stalledBefore > 0) {
      ASSERT_TRUE(peer.WaitForHeld(1, std::chrono::seconds(20)));
    }

    Result result;
    world.Backend().PostFormMsgOffFrame("api/Data/SaveUserBlockData", {{"Key", "UserInfo"}},
                                        &ReadCode, result.Callback(), 10);
    ASSERT_TRUE(world.PumpUntil([&] { return result.outcome.has_value(); }));
    EXPECT_EQ(*result.outcome, c.expected);
    EXPECT_EQ(result.thread, std::this_thread::get_id());
    peer.Release();
    ASSERT_TRUE(world.Settle());
    EXPECT_EQ(peer.RequestCount() - before, c.requestsAtPeer);
    for (const Result& held : stalled) {
      EXPECT_EQ(held.outcome, std::optional<bool>(true));
    }
    if (c.badPrimaryUrl) {
      EXPECT_EQ(ZebSDKMgr::appServerUrl, peer.Url("/plimo/"));
    }
  }
}

// Saves made while every post is under way (a slow service) wait their turn behind them, in the
// order they were made: sent beside them through the front, the newer one could reach the
// service first and the older one would be stored last.
TEST_F(OffFrameRequestTest, SavesMadeWhileEveryPostIsUnderWayReachTheServiceInOrder) {
  BackendWorld world(AtPeer());
  std::vector<Result> stalled(4);
  for (Result& held : stalled)
    world.Backend().PostFormMsgOffFrame("api/Test/stall", {{"Key", "held"}}, &ReadCode,
                                        held.Callback(), 20);
  ASSERT_TRUE(peer.WaitForHeld(1, std::chrono::seconds(20)));
  Result older;
  Result newer;
  world.Backend().PostFormMsgOffFrame("api/Data/SaveUserBlockData", {{"Value", "older"}}, &ReadCode,
                                      older.Callback(), 10);
  world.Backend().PostFormMsgOffFrame("api/Data/SaveUserBlockData", {{"Value", "newer"}}, &ReadCode,
                                      newer.Callback(), 10);
  world.Frame(0.0f);
  peer.Release();
  ASSERT_TRUE(world.Settle());

  std::vector<std::string> order;
  for (const auto& request : peer.Requests()) {
    if (request.path.find("stall") != std::string::npos)
      order.push_back("held");
    else if (request.body.find("Value=older") != std::string::npos)
      order.push_back("older");
    else if (request.body.find("Value=newer") != std::string::npos)
      order.push_back("newer");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"held", "held", "held", "held", "older", "newer"}));
  EXPECT_EQ(older.outcome, std::optional<bool>(true));
  EXPECT_EQ(newer.outcome, std::optional<bool>(true));
  for (const Result& held : stalled) EXPECT_EQ(held.outcome, std::optional<bool>(true));
}

// A post taken for the first time while the earlier ones are under way (a service slower than
// the saves, seven requests at once here) copies its request into room made when an earlier
// request was prepared: nothing is allocated on the frame thread, and each request still
// carries its own fields, in the order made.
TEST_F(OffFrameRequestTest, APostTakenForTheFirstTimeUnderLoadAllocatesNothingAndSendsItsFields) {
  struct Case {
    const char* api;
    std::string key;
    std::string value;
  };
  const std::string record(3000, 'Q');
  const std::vector<Case> cases = {
      {"api/Test/stall", "UserInfo", record},  // the first use of all: makes the room
      {"api/Test/stall", "UserInfo", record.substr(0, 2000) + "AB"},
      {"api/Test/stallBigger", "UserInfo", record + record.substr(0, 1000)},
      {"api/Test/stallHeart", "IntervalSeond", "60"},
      // More than a few under way at once (a slow service): no post is made on the frame.
      {"api/Test/stall", "UserInfo", record + "QQ"},
      {"api/Test/stall", "UserInfo", record.substr(0, 10)},
      {"api/Test/stall", "UserInfo", record},
  };
  BackendWorld world(AtPeer());
  std::vector<Result> results(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const FieldMap fields = {{"Key", cases[i].key}, {"Value", cases[i].value}};
    game::OffFrameFormPost::Outcome outcome = results[i].Callback();
    AllocationCounter::Start();
    world.Backend().PostFormMsgOffFrame(cases[i].api, fields, &ReadCode, std::move(outcome), 20);
    const long allocations = AllocationCounter::Stop();
    if (i == 0) {
      ASSERT_TRUE(peer.WaitForHeld(1, std::chrono::seconds(20)));
    } else {
      EXPECT_EQ(allocations, 0) << cases[i].api << " (request " << i << ")";
    }
  }
  EXPECT_EQ(world.http.PendingCount(), cases.size()) << "every request went off the frame";
  world.Frame(0.0f);
  peer.Release();
  ASSERT_TRUE(world.Settle());

  const auto requests = peer.Requests();
  ASSERT_EQ(requests.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(requests[i].path, "/plimo/" + std::string(cases[i].api));
    auto field = [&](const char* name) {
      auto it = requests[i].params.find(name);
      return it == requests[i].params.end() ? std::string("(missing)") : it->second;
    };
    EXPECT_EQ(field("Key"), cases[i].key) << cases[i].api;
    EXPECT_EQ(field("Value"), cases[i].value) << cases[i].api;
    EXPECT_EQ(requests[i].params.count(ZebSDKMgr::kSignField), 1u) << cases[i].api;
    EXPECT_EQ(results[i].outcome, std::optional<bool>(true)) << cases[i].api;
  }
}

TEST_F(OffFrameRequestTest, APostUnderWayEndsSilentlyWhenTheManagerGoes) {
  BackendWorld world(AtPeer());
  Result result;
  world.Backend().PostFormMsgOffFrame("api/Test/stall", {{"Key", "x"}}, &ReadCode,
                                      result.Callback(), 20);
  ASSERT_TRUE(peer.WaitForHeld(1, std::chrono::seconds(20)));
  EXPECT_EQ(world.http.PendingCount(), 1u);
  world.backend.reset();
  EXPECT_EQ(world.http.PendingCount(), 0u) << "the post was cancelled";
  peer.Release();
  for (int i = 0; i < 10; ++i) world.Frame(0.1f);
  EXPECT_FALSE(result.outcome.has_value());
}

// The save upload against the real service: accepted, stored, and the stored value is the one
// sent.
TEST(OffFrameRequestAtService, TheServiceAcceptsAndStoresTheSignedPost) {
  LocalService service;
  BackendWorld::Options options;
  options.baseUrl = service.BaseUrl();
  BackendWorld world(options);
  std::string value;
  for (int i = 0; i < 500; ++i) value += "QUJD";  // Base64, as a save block must be
  value += "QUI=";
  Result saved;
  world.Backend().PostFormMsgOffFrame("api/Data/SaveUserBlockData",
                                      {{"Key", "UserInfo"}, {"Value", value}}, &ReadCode,
                                      saved.Callback(), 10);
  ASSERT_TRUE(world.Settle());
  ASSERT_EQ(saved.outcome, std::optional<bool>(true));
  Outcome stored;
  world.Backend().GetUserBlockData("UserInfo", stored.Callback());
  ASSERT_TRUE(world.Settle());
  const auto answer = nlohmann::json::parse(stored.text, nullptr, false);
  ASSERT_TRUE(answer.is_object() && answer.contains("data")) << stored.text;
  EXPECT_EQ(answer["data"].value("Value", ""), value);
}

}  // namespace
}  // namespace backendtest
