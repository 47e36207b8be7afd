// The backend client inside a whole headless application, against the real local service:
// start, version check, login, heartbeats on unscaled time, and every injected fault survived
// without a blocked frame.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "BackendWorld.h"
#include "LocalService.h"
#include "engine/app/Application.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/core/Time.h"
#include "engine/net/HttpClient.h"

namespace backendtest {
namespace {

// Heartbeats the service recorded, read from its database.
int HeartCount(const std::filesystem::path& db) {
  sqlite3* conn = nullptr;
  int count = -1;
  if (sqlite3_open_v2(db.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(conn, "SELECT COUNT(*) FROM events WHERE name = 'Heart'", -1, &stmt,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      count = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(conn);
  return count;
}

class ServiceScenario : public ::testing::Test {
 protected:
  ServiceScenario() {
    engine::ApplicationOptions options;
    options.dataDir = dataDir.path();
    options.contentRoot = dataDir.path();
    options.consoleLog = false;
    app.emplace(options);
    game::Globe::Reset();
    game::GameEntry::InitBuiltinComponents(app->Services());
    config.emplace(WriteClientConfig(dataDir.path(), service.BaseUrl()));
    analytics.emplace();
    sdk.emplace(*config);
    sdk->Start();
    app->AddHook(engine::FrameStep::LateUpdate, [this](float, float) { analytics->LateUpdate(); });
  }
  ~ServiceScenario() override {
    sdk->OnDestroy();
    sdk.reset();
    analytics.reset();
    game::GameEntry::Clear();
    game::Globe::Reset();
  }

  // Runs frames of real-time length until `done` or a wall-clock limit; frames never wait.
  bool RunUntil(const std::function<bool()>& done,
                std::chrono::seconds limit = std::chrono::seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      app->Frame(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  size_t Pending() const { return app->Services().webRequest->PendingCount(); }

  LocalService service;
  testsupport::TempDir dataDir;
  std::optional<engine::Application> app;
  std::optional<game::ClientConfig> config;
  std::optional<game::AnalyticsMgr> analytics;
  std::optional<game::ZebSDKMgr> sdk;
};

TEST_F(ServiceScenario, StartCheckLoginThenHeartbeatsEveryMinuteOfUnscaledTime) {
  std::optional<bool> started, checked, logged;
  std::string versionAnswer;
  sdk->AppStart(false, [&](bool ok, const std::string&) { started = ok; });
  sdk->CheckVersion(1, [&](bool ok, const std::string& body) {
    checked = ok;
    versionAnswer = body;
  });
  ASSERT_TRUE(RunUntil([&] { return started && checked; }));
  EXPECT_TRUE(*started);
  EXPECT_TRUE(*checked);
  EXPECT_EQ(CodeOf(versionAnswer), 0);

  sdk->UserLogin(sdk->UID, true, [&](bool ok, const std::string&) { logged = ok; });
  ASSERT_TRUE(RunUntil([&] { return logged.has_value(); }));
  ASSERT_TRUE(*logged);
  EXPECT_TRUE(sdk->IsHeartRunning());

  // A paused game (time scale 0) still beats: the timer runs on unscaled time.
  engine::Time::setTimeScale(0.0f);
  engine::HeadlessDriver driver(*app, 1.0f / 60.0f);
  driver.RunSeconds(59.0);
  ASSERT_TRUE(RunUntil([&] { return Pending() == 0; }));
  const auto serviceDb = service.DatabasePath();
  EXPECT_EQ(HeartCount(serviceDb), 0) << "no beat before a minute has passed";
  driver.RunSeconds(62.0);  // past 60 s and 120 s after the login
  ASSERT_TRUE(RunUntil([&] { return HeartCount(serviceDb) >= 2 && Pending() == 0; }));
  EXPECT_EQ(HeartCount(serviceDb), 2);
  engine::Time::setTimeScale(1.0f);
}

TEST_F(ServiceScenario, EveryInjectedFaultEndsInACallbackWhileFramesKeepRunning) {
  struct Case {
    const char* request;
    const char* kind;
    const char* arg;
    bool expectTransportSuccess;
  } cases[] = {
      {"api/Login/Version", "status500", "", true},  // an answer, whatever its status
      {"api/Login/Version", "notjson", "", true},
      {"api/Login/Version", "close", "", false},  // no answer at all
      {"api/Login/Version", "stall", "2", true},  // late, but within the time-out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind));
    service.ResetFaults();
    service.SetFault(c.request, c.kind, c.arg);
    std::optional<bool> result;
    sdk->CheckVersion(1, [&](bool ok, const std::string&) { result = ok; });
    // The request is in flight while frames go on; none of them waits for it.
    const int64_t before = engine::Time::frameCount();
    app->Frame(1.0f / 60.0f);
    app->Frame(1.0f / 60.0f);
    EXPECT_EQ(engine::Time::frameCount(), before + 2);
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, c.expectTransportSuccess);
  }

  // A login whose answer is a 500 still counts as reaching the service: the heartbeat starts.
  service.ResetFaults();
  service.SetFault("api/Login/UserLogin", "status500");
  std::optional<bool> logged;
  sdk->UserLogin(sdk->UID, true, [&](bool ok, const std::string&) { logged = ok; });
  ASSERT_TRUE(RunUntil([&] { return logged.has_value(); }));
  EXPECT_TRUE(*logged);
  EXPECT_TRUE(sdk->IsHeartRunning());

  // A stalled heartbeat does not hold up the game; the next one goes out on time.
  service.ResetFaults();
  service.SetFault("api/Login/Heart", "stall", "3");
  engine::HeadlessDriver driver(*app, 1.0f / 60.0f);
  EXPECT_EQ(driver.RunSeconds(61.0), static_cast<int64_t>(61.0 * 60 + 0.5));
  EXPECT_GE(Pending(), 1u) << "the beat is held by the service";
  ASSERT_TRUE(RunUntil([&] { return Pending() == 0; }));
}

}  // namespace
}  // namespace backendtest
