// GameEntry for scripts: its component entries, read only, mapped to the engine services the
// game runs on (UI: the form manager, Event: the event pool, Lua: the script host, ...).
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/EngineServices.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/framework/EntityManager.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/ProcedureManager.h"
#include "engine/framework/ReferencePool.h"
#include "engine/framework/ResourceManager.h"
#include "engine/framework/SceneManager.h"
#include "engine/framework/SettingStore.h"
#include "engine/framework/SoundManager.h"
#include "engine/net/HttpClient.h"
#include "engine/script/LuaClass.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UIManager.h"
#include "game/datatable/DataTableComponent.h"
#include "game/lua/GameLuaBindingsParts.h"
#include "game/lua/LuaComponent.h"
#include "game/procedure/GameEntry.h"

namespace game::luabind {

namespace {

using engine::LuaClass;

// GameEntry.Base: the application's own settings, which here are the game clock's speed (the
// engine's Time); pausing keeps the speed to go back to.
struct FrameworkBase {
  float GameSpeed() const { return engine::Time::timeScale(); }
  void GameSpeed(float speed) {
    if (!(speed >= 0.0f)) throw std::invalid_argument("GameSpeed must be 0 or more");
    engine::Time::setTimeScale(speed);
  }
  bool IsGamePaused() const { return engine::Time::timeScale() == 0.0f; }
  void PauseGame() {
    if (IsGamePaused()) return;
    speedBeforePause = engine::Time::timeScale();
    engine::Time::setTimeScale(0.0f);
  }
  void ResumeGame() {
    if (IsGamePaused()) engine::Time::setTimeScale(speedBeforePause);
  }
  void ResetNormalGameSpeed() { engine::Time::setTimeScale(1.0f); }
  float speedBeforePause = 1.0f;
};

// GameEntry.Debugger: the game has no debug window; its debugging aid is the log, which this
// writes to and counts the errors of.
struct FrameworkDebugger {
  static void Write(engine::Log::Level level, const std::string& text) {
    engine::Log::Write(engine::Log::Channel::Game, level, text);
  }
};

// GameEntry.ObjectPool: the engine's pools of reusable objects (event arguments and the like).
struct FrameworkObjectPool {
  int64_t Count() const {
    return static_cast<int64_t>(engine::ReferencePool::GetAllInfos().size());
  }
  // The pooled type names with their parked and in-use counts: "Name unused/using".
  std::vector<std::string> GetAllInfos() const {
    std::vector<std::string> out;
    for (const engine::ReferencePoolInfo& info : engine::ReferencePool::GetAllInfos())
      out.push_back(info.typeName + " " + std::to_string(info.unusedCount) + "/" +
                    std::to_string(info.usingCount));
    return out;
  }
  void ReleaseAllUnused() const { engine::ReferencePool::ClearUnused(); }
};

FrameworkBase s_base;
const FrameworkDebugger kDebugger;
const FrameworkObjectPool kObjectPool;

void RegisterFrameworkParts(engine::LuaBinding& binding) {
  LuaClass<FrameworkBase>(binding, "BaseComponent")
      .Property(
          "GameSpeed", [](FrameworkBase& b) { return b.GameSpeed(); },
          [](FrameworkBase& b, float v) { b.GameSpeed(v); })
      .ReadOnly("IsGamePaused", &FrameworkBase::IsGamePaused)
      .Method("PauseGame", &FrameworkBase::PauseGame)
      .Method("ResumeGame", &FrameworkBase::ResumeGame)
      .Method("ResetNormalGameSpeed", &FrameworkBase::ResetNormalGameSpeed);
  using Level = engine::Log::Level;
  LuaClass<FrameworkDebugger>(binding, "DebuggerComponent")
      .Method("Log", [](FrameworkDebugger&,
                        const std::string& t) { FrameworkDebugger::Write(Level::Info, t); })
      .Method("LogWarning",
              [](FrameworkDebugger&, const std::string& t) {
                FrameworkDebugger::Write(Level::Warning, t);
              })
      .Method("LogError", [](FrameworkDebugger&,
                             const std::string& t) { FrameworkDebugger::Write(Level::Error, t); })
      .ReadOnly("ErrorCount", [](FrameworkDebugger&) { return engine::Log::ErrorCount(); });
  LuaClass<FrameworkObjectPool>(binding, "ObjectPoolComponent")
      .ReadOnly("Count", &FrameworkObjectPool::Count)
      .Method("GetAllInfos", &FrameworkObjectPool::GetAllInfos)
      .Method("ReleaseAllUnused", &FrameworkObjectPool::ReleaseAllUnused);
  LuaClass<engine::ProcedureManager>(binding, "ProcedureManager")
      .ReadOnly("CurrentProcedureTime", &engine::ProcedureManager::CurrentProcedureTime);
}

void RegisterServices(engine::LuaBinding& binding) {
  LuaClass<engine::SettingStore>(binding, "SettingStore")
      .Method("GetBool", [](engine::SettingStore& s, std::string_view key,
                            std::optional<bool> d) { return s.GetBool(key, d.value_or(false)); })
      .Method("GetInt", [](engine::SettingStore& s, std::string_view key,
                           std::optional<int> d) { return s.GetInt(key, d.value_or(0)); })
      .Method("GetFloat", [](engine::SettingStore& s, std::string_view key,
                             std::optional<float> d) { return s.GetFloat(key, d.value_or(0.0f)); })
      .Method("GetString",
              [](engine::SettingStore& s, std::string_view key, std::optional<std::string> d) {
                return s.GetString(key, d.value_or(""));
              })
      .Method("SetBool", &engine::SettingStore::SetBool)
      .Method("SetInt", &engine::SettingStore::SetInt)
      .Method("SetFloat", &engine::SettingStore::SetFloat)
      .Method("SetString", &engine::SettingStore::SetString)
      .Method("HasSetting", &engine::SettingStore::HasSetting)
      .Method("RemoveSetting", &engine::SettingStore::RemoveSetting)
      .Method("Save", &engine::SettingStore::Save);

  // Entries scripts pass along to the extensions; their own operations stay on the C++ side.
  LuaClass<engine::ResourceManager>(binding, "ResourceManager");
  LuaClass<engine::SoundManager>(binding, "SoundManager");
  LuaClass<engine::SceneManager>(binding, "SceneManager");
  LuaClass<engine::EntityManager>(binding, "EntityManager");
  LuaClass<engine::HttpClient>(binding, "HttpClient");
  LuaClass<DataTableComponent>(binding, "DataTableComponent");

  LuaClass<LuaComponent>(binding, "LuaComponent")
      .ReadOnly("lastGcTime", &LuaComponent::LastGcTime)
      .StaticReadOnly("gcInterval", [] { return LuaComponent::gcInterval; })
      // LoadLua(path, function(assetName, duration) ... end): the loaded script is run in the
      // global environment before the callback is called.
      .Method("LoadLua", [](LuaComponent& host, const std::string& path, engine::LuaFunction done) {
        return host.LoadLua(path, [&host, done](const std::string& name, const engine::Asset* asset,
                                                float duration, void*) {
          if (!host.RunScript(asset)) return;
          if (done) done(name, duration);
        });
      });
}

template <typename T>
T* Service(T* engine::EngineServices::*entry) {
  return GameEntry::Services().*entry;
}

}  // namespace

void RegisterEntry(engine::LuaBinding& binding) {
  RegisterFrameworkParts(binding);
  RegisterServices(binding);
  using S = engine::EngineServices;
  // Entries without a framework component of their own map to what the engine has: Download
  // and Network to the HTTP client (downloads are its requests, reachability its host's),
  // FileSystem to the resource manager (content files are read through it), Fsm to the
  // procedure manager (the one state machine the game runs); Base, Debugger and ObjectPool are
  // the small objects above.
  LuaClass<GameEntry>(binding, "GameEntry")
      .StaticReadOnly("Base", [] { return &s_base; })
      .StaticReadOnly("Debugger", [] { return &kDebugger; })
      .StaticReadOnly("ObjectPool", [] { return &kObjectPool; })
      .StaticReadOnly("Download", [] { return Service(&S::webRequest); })
      .StaticReadOnly("Network", [] { return Service(&S::webRequest); })
      .StaticReadOnly("FileSystem", [] { return Service(&S::resource); })
      .StaticReadOnly("Fsm", [] { return Service(&S::procedure); })
      .StaticReadOnly("Event", [] { return Service(&S::event); })
      .StaticReadOnly("UI", [] { return Service(&S::ui); })
      .StaticReadOnly("Sound", [] { return Service(&S::sound); })
      .StaticReadOnly("Setting", [] { return Service(&S::setting); })
      .StaticReadOnly("Resource", [] { return Service(&S::resource); })
      .StaticReadOnly("Entity", [] { return Service(&S::entity); })
      .StaticReadOnly("Procedure", [] { return Service(&S::procedure); })
      .StaticReadOnly("Scene", [] { return Service(&S::scene); })
      .StaticReadOnly("WebRequest", [] { return Service(&S::webRequest); })
      .StaticReadOnly("Tween", [] { return Service(&S::tween); })
      .StaticReadOnly("DataTable", [] { return GameEntry::DataTable(); })
      .StaticReadOnly("Lua", [] { return GameEntry::Lua(); });
}

}  // namespace game::luabind
