#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/framework/ResourceManager.h"
#include "engine/script/LuaResult.h"
#include "engine/script/LuaState.h"

namespace engine {
class Application;
class Asset;
}  // namespace engine

namespace game {

// The game's script host: the one global Lua environment of the run, script loading through
// the resource manager, and the environment's housekeeping. Scripts ("hotfix", "common", each
// form's script) are text assets under "Assets/Res/LuaFiles/"; a script runs with its asset
// path as chunk name, so errors name the file and line.
class LuaComponent {
 public:
  // (asset name, the loaded asset, load duration in seconds, user data). The asset is valid
  // during the call; the host gives its reference back when the callback returns.
  using LoadLuaSuccess = std::function<void(
      const std::string& assetName, const engine::Asset* asset, float duration, void* userData)>;
  // (asset name, what went wrong and where, user data).
  using LoadLuaFailure =
      std::function<void(const std::string& assetName, const std::string& error, void* userData)>;

  // Seconds between housekeeping ticks.
  static constexpr float gcInterval = 1.0f;

  explicit LuaComponent(engine::LuaStateOptions options = {});
  ~LuaComponent();
  LuaComponent(const LuaComponent&) = delete;
  LuaComponent& operator=(const LuaComponent&) = delete;

  // The component created last, cleared when it is destroyed.
  static LuaComponent* Instance() { return s_instance; }

  engine::LuaState& GlobalLuaEnv() { return m_globalLuaEnv; }

  // Loads a script asset asynchronously; `onComplete` runs on a later frame with the loaded
  // text asset. A load that fails does not call `onComplete`: `onFailure` runs when given,
  // else the failure is logged. Each call loads anew (no cache of the host's own). False when
  // there is no resource manager or no callback (logged).
  bool LoadLua(const std::string& filepath, LoadLuaSuccess onComplete, void* userData = nullptr,
               LoadLuaFailure onFailure = {});

  // Loads a script asset and holds it for this component's life (asked for again, it is
  // loaded once), so that a later LoadLua of it (a preloaded form's first open) completes from
  // the resource manager's hold without resolving or reading the file. The LoadLua still
  // completes on a later frame, as any. False when there is no resource manager (logged); a
  // load that fails is logged as a warning.
  bool KeepLoaded(const std::string& filepath);

  // Runs a loaded script's text in the global environment with the asset's name (its path) as
  // chunk name. Errors are logged and returned; the game goes on.
  engine::LuaResult RunScript(const engine::Asset* asset);
  engine::LuaResult RunScript(std::string_view code, std::string_view chunkName);

  // Housekeeping ticks between two full collections.
  static constexpr int kTicksPerFullCollection = 30;

  // Once per frame with the frame's real (unscaled) time: when more than gcInterval has passed
  // since the last housekeeping, collects the environment's garbage (released objects, dropped
  // tables and closures), so it runs at most once per second. The environment's collector is
  // generational: a tick is a minor collection, which frees what scripts made and dropped since
  // the last one (most of what they drop: per-frame tables, strings, closures) in a small part
  // of a full collection's time; every kTicksPerFullCollection-th tick is a full collection, so
  // that what died old is released within that many seconds as well.
  void Tick(float realDt);
  // Calls Tick from the application's script-host step until Unhook or destruction.
  void HookInto(engine::Application& app);
  void Unhook();

  // Real time of the latest housekeeping, on the clock Tick advances (0 before the first).
  float LastGcTime() const { return lastGcTime; }
  int64_t HousekeepingCount() const { return m_housekeepingCount; }
  // Loads requested and not yet completed.
  size_t PendingLoads() const { return m_pending.size(); }

 private:
  engine::LuaState m_globalLuaEnv;
  // Our loads in flight (request token -> resource load id), dropped on destruction.
  std::unordered_map<uint64_t, engine::ResourceManager::LoadId> m_pending;
  uint64_t m_nextToken = 1;
  // Scripts held by KeepLoaded: the paths asked for, the assets loaded.
  std::unordered_set<std::string> m_keptPaths;
  std::vector<const engine::Asset*> m_kept;
  float m_clock = 0.0f;
  float lastGcTime = 0.0f;
  int64_t m_housekeepingCount = 0;
  engine::Application* m_app = nullptr;
  uint64_t m_hook = 0;

  static inline LuaComponent* s_instance = nullptr;
};

}  // namespace game
