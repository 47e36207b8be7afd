// GameEntry for scripts: its component entries, read only, mapped to the engine services the
// game runs on (UI: the form manager, Event: the event pool, Lua: the script host, ...).
#include <string>

#include "engine/app/EngineServices.h"
#include "engine/framework/EntityManager.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/ProcedureManager.h"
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
  LuaClass<engine::ProcedureManager>(binding, "ProcedureManager");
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
  RegisterServices(binding);
  using S = engine::EngineServices;
  LuaClass<GameEntry>(binding, "GameEntry")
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
