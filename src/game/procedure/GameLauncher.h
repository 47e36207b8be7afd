#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/app/Application.h"
#include "engine/core/DevicePerformance.h"
#include "engine/framework/Localization.h"
#include "game/backend/ClientConfig.h"

namespace engine {
class ProcedureBase;
class RenderAssetCache;
}  // namespace engine

namespace game {

class AdMgr;
class AnalyticsMgr;
class DataTableComponent;
class LuaComponent;
class ZebSDKMgr;

struct GameLaunchOptions {
  // The backend client's configuration. Empty: config/client.json of the content root, with
  // the environment's overrides (ClientConfig::LoadDefault).
  std::optional<ClientConfig> clientConfig;
  // The device's system language. Empty: the framework setting "SystemLanguage" (a language
  // name such as "Portuguese", or a locale such as "pt_BR") when set, else the locale
  // environment (LC_ALL, LC_MESSAGES, LANG).
  std::optional<engine::Language> systemLanguage;
  // The device performance level. Empty: the framework setting "DevicePerformanceLevel"
  // ("low", "mid", "high") when set, else the measured level (engine::DevicePerformance).
  std::optional<engine::PerformanceLevel> performanceLevel;
};

// Starts the game inside a running engine::Application, the way the launch scene's root does
// on a device: it creates the scene components that live for the whole run (the backend client
// ZebSDKMgr, AnalyticsMgr, the table component, the script host), fills GameEntry, adds the
// game's frame hooks (the analytics flush at the late update, the script host's housekeeping),
// then builds the procedure machine with the four procedures and starts ProcedureLaunch. From
// there the frames of the application run the game.
//
// The destructor tears everything down in reverse (the procedures leave first). The launcher
// must go before the application it was given. One launcher at a time.
class GameLauncher {
 public:
  static constexpr const char* kSystemLanguageSetting = "SystemLanguage";
  static constexpr const char* kPerformanceLevelSetting = "DevicePerformanceLevel";

  // Throws ClientConfigError when no configuration is given and the shipped one cannot be read.
  explicit GameLauncher(engine::Application& app, GameLaunchOptions options = {});
  ~GameLauncher();
  GameLauncher(const GameLauncher&) = delete;
  GameLauncher& operator=(const GameLauncher&) = delete;

  static GameLauncher* Instance() { return s_instance; }

  // The procedure running now (null after shutdown).
  engine::ProcedureBase* CurrentProcedure() const;
  template <typename T>
  bool IsIn() const {
    return dynamic_cast<T*>(CurrentProcedure()) != nullptr;
  }
  // "ProcedureLaunch", "ProcedureLoadDataTable", "ProcedureChangeScene", "ProcedureTestGame",
  // or "none".
  std::string_view CurrentProcedureName() const;
  // The first start-up fault: of the loading (a broken table, a missing script or item
  // asset), else of the game procedure (a map scene that does not fit the table); empty while
  // all is well.
  std::string StartupError() const;

  ZebSDKMgr& Sdk() const { return *m_sdk; }
  AnalyticsMgr& Analytics() const { return *m_analytics; }
  DataTableComponent& DataTable() const { return *m_dataTable; }
  LuaComponent& Lua() const { return *m_lua; }

  // The game's own scene component types (map marks, the player mark, ...), which the scene
  // "Game" names; repeated calls change nothing.
  static void RegisterGameComponentTypes();
  // A language name ("Portuguese") or a locale ("pt_BR"); none for text naming no language.
  static std::optional<engine::Language> ParseLanguageText(std::string_view text);

 private:
  void ApplyDeviceOverrides(const GameLaunchOptions& options);
  void CreateComponents(const ClientConfig& config);
  void StartComponents();
  void StartProcedures();

  static inline GameLauncher* s_instance = nullptr;

  engine::Application& m_app;
  std::unique_ptr<engine::RenderAssetCache> m_renderAssets;  // when the engine has none
  std::unique_ptr<AnalyticsMgr> m_analytics;
  std::unique_ptr<ZebSDKMgr> m_sdk;
  std::unique_ptr<AdMgr> m_ads;
  std::unique_ptr<DataTableComponent> m_dataTable;
  std::unique_ptr<LuaComponent> m_lua;
  engine::Application::HookId m_analyticsHook = 0;
  bool m_setLanguageOverride = false;
  bool m_setPerformanceOverride = false;
  bool m_proceduresStarted = false;
};

}  // namespace game
