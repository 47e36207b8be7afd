#pragma once

// The whole game headless for a benchmark: the build's content, a data directory of its own
// (optionally holding a save record before launch), no service (requests fail at once on a
// closed loopback port, unless a service URL is given), run through the real frame loop until
// the game procedure.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/Application.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/framework/DeviceDatabase.h"
#include "engine/framework/KeyValueStore.h"
#include "engine/framework/SettingStore.h"
#include "game/backend/ClientConfig.h"
#include "game/backend/Globe.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameLauncher.h"
#include "game/procedure/ProcedureTestGame.h"

namespace benchsupport {

namespace fs = std::filesystem;

// The content root the build writes, beside the benchmark executable.
inline fs::path ContentRoot() {
  for (fs::path dir = engine::Paths::ExecutableDir(); !dir.empty(); dir = dir.parent_path()) {
    if (fs::is_directory(dir / "content" / "config")) return dir / "content";
    if (dir == dir.parent_path()) break;
  }
  return "content";
}

class HeadlessGame {
 public:
  // `recordText`: a stored save record to start from; empty for a fresh game. `serviceUrl`: the
  // game service's base URL (both base URLs); empty for none.
  HeadlessGame(const std::string& name, const std::string& recordText = {},
               const std::string& serviceUrl = {})
      : m_dataDir(fs::temp_directory_path() / ("stackworks-bench-" + name)) {
    std::error_code ec;
    fs::remove_all(m_dataDir, ec);
    if (!recordText.empty()) StoreRecord(recordText);
    engine::ApplicationOptions options;
    options.dataDir = m_dataDir;
    options.contentRoot = ContentRoot();
    options.consoleLog = false;
    options.seed = 1;
    m_app = std::make_unique<engine::Application>(options);
    engine::Log::SetEngineLogEnabled(false);
    game::GameLaunchOptions launch;
    const std::string url = serviceUrl.empty() ? "http://127.0.0.1:9/plimo/" : serviceUrl;
    launch.clientConfig =
        game::ClientConfig::Load(ContentRoot() / "config" / "client.json",
                                 [url](const char* name) -> std::optional<std::string> {
                                   const std::string variable = name;
                                   if (variable == game::ClientConfig::kServiceUrlEnv ||
                                       variable == game::ClientConfig::kServiceUrl2Env)
                                     return url;
                                   return std::nullopt;
                                 });
    m_launcher = std::make_unique<game::GameLauncher>(*m_app, std::move(launch));
    m_driver = std::make_unique<engine::HeadlessDriver>(*m_app);
    for (int i = 0; i < 60 * 30 && !Started(); ++i) m_driver->RunFrames(1);
  }
  ~HeadlessGame() {
    m_driver.reset();
    m_launcher.reset();
    m_app.reset();
    std::error_code ec;
    fs::remove_all(m_dataDir, ec);
  }
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  bool Started() const { return m_launcher->IsIn<game::ProcedureTestGame>(); }
  engine::HeadlessDriver& Driver() { return *m_driver; }
  engine::Application& App() { return *m_app; }

 private:
  // A record on the device means the app has run before: not a first start (which would pace
  // the ads for a new player).
  void StoreRecord(const std::string& text) {
    fs::create_directories(m_dataDir);
    engine::DeviceDatabase database(m_dataDir);
    engine::KeyValueStore store(database);
    store.SetString(game::PlayerDataMgr::kPlayerDataKey, text);
    store.Save();
    engine::SettingStore settings(database);
    settings.SetString(game::Globe::kFirstAppStartKey, "1767225600");
    settings.Save();
  }

  fs::path m_dataDir;
  std::unique_ptr<engine::Application> m_app;
  std::unique_ptr<game::GameLauncher> m_launcher;
  std::unique_ptr<engine::HeadlessDriver> m_driver;
};

}  // namespace benchsupport
