#pragma once

#include "engine/app/EngineServices.h"

namespace game {

class DataTableComponent;
class LuaComponent;

// The game's one access point to the framework: a static accessor per framework component,
// filled once before the procedure machine runs and valid for the whole run. Game code reaches
// the engine only through these.
class GameEntry {
 public:
  // Fetches every framework component into its accessor. Called once at start-up (and by tests
  // that build their own set of engine pieces).
  static void InitBuiltinComponents(const engine::EngineServices& services);
  // Clears every accessor (shutdown, between tests).
  static void Clear();

  static engine::EventPool& Event() { return *s_services.event; }
  static engine::ProcedureManager& Procedure() { return *s_services.procedure; }
  static engine::ResourceManager& Resource() { return *s_services.resource; }
  static engine::SettingStore& Setting() { return *s_services.setting; }
  // The engine's persistent key-value store (where the save record lives).
  static engine::KeyValueStore& KeyValues() { return *s_services.keyValues; }
  static engine::SoundManager& Sound() { return *s_services.sound; }
  static engine::Routines& Routines() { return *s_services.routines; }
  static engine::TweenManager& Tween() { return *s_services.tween; }
  static engine::HttpClient& WebRequest() { return *s_services.webRequest; }
  static engine::HostActivity& Host() { return *s_services.host; }
  static engine::AnalyticsSdk& Analytics() { return *s_services.analytics; }
  static engine::SceneManager& Scene() { return *s_services.scene; }
  static engine::EntityManager& Entity() { return *s_services.entity; }
  static engine::RenderBackend& Render() { return *s_services.render; }
  static DataTableComponent* DataTable() { return s_dataTable; }
  static void SetDataTable(DataTableComponent* dataTable) { s_dataTable = dataTable; }
  // The game's script host (the one global Lua environment of the run).
  static LuaComponent* Lua() { return s_lua; }
  static void SetLua(LuaComponent* lua) { s_lua = lua; }

  static const engine::EngineServices& Services() { return s_services; }

 private:
  static inline engine::EngineServices s_services{};
  static inline DataTableComponent* s_dataTable = nullptr;
  static inline LuaComponent* s_lua = nullptr;
};

}  // namespace game
