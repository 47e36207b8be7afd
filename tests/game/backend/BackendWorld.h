#pragma once

// The engine pieces a run gives the backend client and analytics, owned by a test and wired
// through GameEntry the way the application wires them, plus a frame that runs them in the
// application's order: events, HTTP poll, routines and tweens, analytics flush.

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/app/EngineServices.h"
#include "engine/core/Time.h"
#include "engine/framework/DeviceDatabase.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/KeyValueStore.h"
#include "engine/framework/Routines.h"
#include "engine/framework/SettingStore.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/LocalAnalyticsSdk.h"
#include "engine/net/HttpClient.h"
#include "engine/tween/TweenManager.h"
#include "game/analytics/AnalyticsMgr.h"
#include "game/backend/ClientConfig.h"
#include "game/backend/Globe.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/device/ZebUtility.h"
#include "game/procedure/GameEntry.h"
#include "support/TempDir.h"

namespace backendtest {

inline constexpr const char* kTestKey = "0123456789abcdef0123456789abcdef";
// A fixed wall clock: 2024-05-01 12:00:00 UTC.
inline constexpr int64_t kStartUnixMs = 1714564800000;

// The real local analytics SDK, counting its flushes.
class CountingAnalyticsSdk : public engine::LocalAnalyticsSdk {
 public:
  using engine::LocalAnalyticsSdk::LocalAnalyticsSdk;
  void Flush() override {
    ++flushCount;
    engine::LocalAnalyticsSdk::Flush();
  }
  int flushCount = 0;
};

inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
  }
  return lines;
}

// Writes client.json (and sign.key) into `dir` and loads it with no environment overrides.
inline game::ClientConfig WriteClientConfig(const std::filesystem::path& dir,
                                            const std::string& baseUrl,
                                            const std::optional<std::string>& secondaryUrl = {},
                                            const std::string& appVersion = "1.0.0") {
  std::ofstream(dir / "sign.key") << kTestKey << "\n";
  nlohmann::json doc = {
      {"baseUrl", baseUrl},
      {"bossId", "84933"},
      {"appVersion", appVersion},
      {"signKeyFile", "sign.key"},
      {"versionCheck", {{"AdOut_Interval", 90}, {"AdOut_Interval_NewUser", 240}}}};
  if (secondaryUrl) doc["secondaryBaseUrl"] = *secondaryUrl;
  std::ofstream(dir / "client.json") << doc.dump(2);
  return game::ClientConfig::Load(dir / "client.json",
                                  [](const char*) { return std::optional<std::string>(); });
}

class BackendWorld {
 public:
  struct Options {
    std::string baseUrl = "http://127.0.0.1:9/plimo/";
    std::optional<std::string> secondaryUrl;
    std::string appVersion = "1.0.0";
    bool createManagers = true;
  };

  BackendWorld() : BackendWorld(Options{}) {}
  explicit BackendWorld(const Options& options)
      : database(dir.path()),
        keyValues(database),
        settings(database),
        host(dir.path()),
        analytics(dir.path()) {
    engine::Time::Reset(false);
    game::Globe::Reset();
    game::ZebUtility::SetClock([this] { return clockMs; });
    game::AnalyticsMgr::goldSource = nullptr;
    game::ZebSDKMgr::recordTime.reset();
    engine::EngineServices services;
    services.event = &events;
    services.setting = &settings;
    services.keyValues = &keyValues;
    services.routines = &routines;
    services.tween = &tweens;
    services.webRequest = &http;
    services.host = &host;
    services.analytics = &analytics;
    game::GameEntry::InitBuiltinComponents(services);
    config.emplace(
        WriteClientConfig(dir.path(), options.baseUrl, options.secondaryUrl, options.appVersion));
    if (options.createManagers) CreateManagers();
  }

  ~BackendWorld() {
    backend.reset();
    analyticsMgr.reset();
    routines.StopEverything();
    tweens.KillEverything();
    game::GameEntry::Clear();
    game::ZebUtility::SetClock(nullptr);
    game::AnalyticsMgr::goldSource = nullptr;
    game::Globe::Reset();
  }

  BackendWorld(const BackendWorld&) = delete;
  BackendWorld& operator=(const BackendWorld&) = delete;

  void CreateManagers() {
    analyticsMgr.emplace();
    backend.emplace(*config);
    backend->Start();
  }

  game::ZebSDKMgr& Backend() { return *backend; }
  game::AnalyticsMgr& Analytics() { return *analyticsMgr; }

  // One frame of `dt` real seconds (game time scaled by Time::timeScale), in the
  // application's step order.
  void Frame(float dt) {
    engine::Time::BeginFrame(dt);
    const float scaled = engine::Time::deltaTime();
    events.Update();
    http.Poll();
    routines.Update(scaled, dt);
    tweens.Update(scaled, dt);
    if (analyticsMgr) analyticsMgr->LateUpdate();
  }

  // Runs frames of `dt` until `done` holds or `realLimit` of wall time has passed.
  bool PumpUntil(const std::function<bool()>& done, float dt = 0.0f,
                 std::chrono::milliseconds realLimit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + realLimit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frame(dt);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Runs frames (without advancing game time) until no HTTP request is left in flight; every
  // request that ended has called back by then.
  bool Settle() {
    return PumpUntil([this] { return http.PendingCount() == 0; });
  }

  // Advances real time by `seconds` in frames of `dt`, letting every request finish in each.
  void AdvanceSeconds(float seconds, float dt = 1.0f) {
    for (float t = 0.0f; t + dt / 2 < seconds; t += dt) {
      Frame(dt);
      Settle();
    }
  }

  std::vector<nlohmann::json> AnalyticsLines() const {
    return ReadJsonLines(dir.path() / "analytics.jsonl");
  }
  // Lines of one event name ("track" records).
  std::vector<nlohmann::json> Events(const std::string& name) const {
    std::vector<nlohmann::json> out;
    for (const auto& line : AnalyticsLines()) {
      if (line.value("type", "") == "track" && line.value("event", "") == name) out.push_back(line);
    }
    return out;
  }
  std::vector<nlohmann::json> Records(const std::string& type) const {
    std::vector<nlohmann::json> out;
    for (const auto& line : AnalyticsLines()) {
      if (line.value("type", "") == type) out.push_back(line);
    }
    return out;
  }
  // Tracker calls made so far, as (action, param1, param2).
  std::vector<std::vector<std::string>> TrackerCalls() const {
    std::vector<std::vector<std::string>> out;
    for (const auto& call : host.Calls()) {
      if (call.method == "trackerData") out.push_back(call.args);
    }
    return out;
  }

  testsupport::TempDir dir{"stackworks-backend"};
  int64_t clockMs = kStartUnixMs;
  engine::DeviceDatabase database;
  engine::KeyValueStore keyValues;
  engine::SettingStore settings;
  engine::EventPool events;
  engine::Routines routines;
  engine::TweenManager tweens;
  engine::HttpClient http;
  engine::DesktopHost host;
  CountingAnalyticsSdk analytics;
  std::optional<game::ClientConfig> config;
  std::optional<game::AnalyticsMgr> analyticsMgr;
  std::optional<game::ZebSDKMgr> backend;
};

// The outcome a request callback received.
struct Outcome {
  bool called = false;
  bool success = false;
  std::string text;

  game::ZebSDKMgr::Callback Callback() {
    return [this](bool ok, const std::string& body) {
      called = true;
      success = ok;
      text = body;
    };
  }
};

}  // namespace backendtest
