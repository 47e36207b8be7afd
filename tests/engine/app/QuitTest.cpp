// Quitting: what the quit handlers send and track still goes out, within a bounded wait.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/core/Log.h"
#include "engine/framework/ApplicationEvents.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/SettingStore.h"
#include "engine/host/LocalAnalyticsSdk.h"
#include "engine/net/HttpClient.h"
#include "support/FileText.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

using engine::Application;
using engine::HttpClient;
using engine::HttpResult;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using testsupport::LoopbackServer;

namespace {

using testsupport::ReadText;

engine::ApplicationOptions Options(const testsupport::TempDir& dir) {
  engine::ApplicationOptions o;
  o.dataDir = dir.path();
  o.contentRoot = dir.path();
  o.consoleLog = false;
  return o;
}

std::string LogText() {
  engine::Log::Flush();
  return ReadText(engine::Log::FilePath());
}

// A service with a request that is answered and one that is held until released.
class QuitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Post("/save", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("saved " + req.body, "text/plain");
    });
    server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      server.Hold(std::chrono::seconds(30));
      res.set_content("late", "text/plain");
    });
    server.Start();
  }
  void TearDown() override { server.Release(); }

  // What a game does on quit: tracks its last event and sends its last save and a report.
  void SendOnQuit(Application& app) {
    app.Services().event->Subscribe(
        engine::ApplicationQuitEvent::EventId, [this, &app](void*, const engine::GameEventArgs&) {
          app.Services().analytics->Track("AppEnd", {});
          HttpClient& http = *app.Services().webRequest;
          http.PostForm(server.Url("/save"), {{"Key", "playerData"}}, 10,
                        [this](const HttpResult& r) { saveAnswer = r; });
          http.Get(server.Url("/stall?StaySecond=12"), 10,
                   [this](const HttpResult&) { ++stallCalls; });
        });
  }

  LoopbackServer server;
  std::optional<HttpResult> saveAnswer;
  int stallCalls = 0;
};

TEST_F(QuitTest, RequestsSentAtQuitArriveAndTheRestAreAbandonedByName) {
  testsupport::TempDir dir;
  Application app(Options(dir));
  app.Services().setting->SetString(Application::kQuitRequestWaitKey, "0.5");
  SendOnQuit(app);
  engine::HeadlessDriver driver(app);
  driver.RunFrames(3);

  const auto start = std::chrono::steady_clock::now();
  app.Quit();
  const double quitSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // The save went out and was answered before Quit returned.
  ASSERT_TRUE(saveAnswer.has_value());
  EXPECT_EQ(saveAnswer->body, "saved Key=playerData");
  // Both went out at once, so the server may have seen either first.
  std::vector<std::string> paths;
  for (const auto& request : server.Requests()) paths.push_back(request.path);
  EXPECT_THAT(paths, Contains("/save"));
  // The held one was given up on after the bound, named without its query, and never calls back.
  EXPECT_LT(quitSeconds, 0.5 + 3.0) << "the wait is bounded";
  EXPECT_EQ(app.Services().webRequest->PendingCount(), 0u);
  const std::string log = LogText();
  EXPECT_THAT(
      log, HasSubstr("quit: abandoned web request GET " + server.Url("/stall") + " after 0.5 s"));
  EXPECT_THAT(log, Not(HasSubstr("StaySecond")));
  server.Release();
  for (int i = 0; i < 10; ++i) app.Services().webRequest->Poll();
  EXPECT_EQ(stallCalls, 0);
  // The event tracked at quit was written by the local sink, not left pending.
  EXPECT_EQ(app.LocalAnalytics().PendingCount(), 0u);
  EXPECT_THAT(ReadText(app.LocalAnalytics().FilePath()), HasSubstr("\"event\":\"AppEnd\""));
}

TEST_F(QuitTest, QuitDuringAFrameWaitsOnceTheFrameIsOver) {
  testsupport::TempDir dir;
  Application app(Options(dir));
  app.Services().setting->SetString(Application::kQuitRequestWaitKey, "0.2");
  SendOnQuit(app);
  // A quit from inside the frame, as a button or a request's callback would do it.
  app.AddHook(engine::FrameStep::ScriptHost, [&app](float, float) { app.Quit(); });
  engine::HeadlessDriver driver(app);
  EXPECT_EQ(driver.RunFrames(5), 1);
  ASSERT_TRUE(saveAnswer.has_value());
  EXPECT_EQ(saveAnswer->body, "saved Key=playerData");
  EXPECT_THAT(LogText(), HasSubstr("quit: abandoned web request GET " + server.Url("/stall")));
  EXPECT_THAT(ReadText(app.LocalAnalytics().FilePath()), HasSubstr("\"event\":\"AppEnd\""));
}

TEST(QuitWaitSetting, ReadFromTheSettingsStoreWithinItsRange) {
  struct Case {
    const char* stored;  // null: absent
    double expected;
    bool warned;
  } cases[] = {
      {nullptr, Application::kDefaultQuitRequestWaitSeconds, false},
      {"0", 0.0, false},
      {"0.25", 0.25, false},
      {"30", 30.0, false},
      {"-1", Application::kDefaultQuitRequestWaitSeconds, true},
      {"31", Application::kDefaultQuitRequestWaitSeconds, true},
      {"soon", Application::kDefaultQuitRequestWaitSeconds, true},
      {"nan", Application::kDefaultQuitRequestWaitSeconds, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "absent");
    testsupport::TempDir dir;
    Application app(Options(dir));
    if (c.stored) app.Services().setting->SetString(Application::kQuitRequestWaitKey, c.stored);
    const int warningsBefore = engine::Log::WarningCount();
    EXPECT_DOUBLE_EQ(app.QuitRequestWaitSeconds(), c.expected);
    EXPECT_EQ(engine::Log::WarningCount() > warningsBefore, c.warned);
  }
}

}  // namespace
