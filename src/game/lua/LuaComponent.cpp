#include "game/lua/LuaComponent.h"

#include <lua.hpp>
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/framework/BytesAsset.h"

#include "game/lua/GameLuaBindings.h"
#include "game/lua/LuaAsset.h"
#include "game/procedure/GameEntry.h"

namespace game {

namespace {

engine::ResourceManager* Resources() {
  return GameEntry::Services().resource;
}

// Key of the table of modules `require` has run, in the registry.
const char kLoadedKey = 0;

// Finds module `name` on the searching paths and loads it as a chunk named by its path: pushes
// the chunk, or an error message. Returns whether the chunk was pushed. The strings are gone
// before the caller raises an error (Lua errors unwind with longjmp).
bool LoadModule(lua_State* L, const char* name) {
  std::string error;
  std::string where;
  const std::optional<std::string> code =
      LuaAsset({}, {}, LuaAsset::Configured()).Require(name, &error, &where);
  if (!code) {
    lua_pushstring(L, error.c_str());
    return false;
  }
  const std::string chunk = "@" + where;
  if (luaL_loadbufferx(L, code->data(), code->size(), chunk.c_str(), "t") != LUA_OK) return false;
  return true;
}

// require(name): runs the module once in the global environment and returns what it returned
// (true when nothing), as Lua's own require does for files.
int Require(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  lua_pushlightuserdata(L, const_cast<char*>(&kLoadedKey));
  if (lua_rawget(L, LUA_REGISTRYINDEX) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, const_cast<char*>(&kLoadedKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  const int loaded = lua_gettop(L);
  if (lua_getfield(L, loaded, name) != LUA_TNIL) return 1;
  lua_pop(L, 1);
  if (!LoadModule(L, name)) return lua_error(L);
  lua_pushstring(L, name);
  lua_call(L, 1, 1);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_pushboolean(L, 1);
  }
  lua_pushvalue(L, -1);
  lua_setfield(L, loaded, name);
  return 1;
}

}  // namespace

LuaComponent::LuaComponent(engine::LuaStateOptions options) : m_globalLuaEnv(options) {
  // Every script of the run ("hotfix", "common", the forms) sees the same classes.
  RegisterGameLuaBindings(m_globalLuaEnv.Binding());
  lua_register(m_globalLuaEnv.Raw(), "require", &Require);
  m_globalLuaEnv.SetGenerationalCollector(true);
  s_instance = this;
}

LuaComponent::~LuaComponent() {
  Unhook();
  // The loads die with the component: their callbacks would reach a host that is gone.
  if (engine::ResourceManager* resources = Resources()) {
    for (const auto& [token, id] : m_pending) resources->CancelLoad(id);
    for (const engine::Asset* kept : m_kept) resources->UnloadAsset(kept);
  }
  if (s_instance == this) s_instance = nullptr;
}

bool LuaComponent::KeepLoaded(const std::string& filepath) {
  engine::ResourceManager* resources = Resources();
  if (resources == nullptr) {
    engine::Log::Error("KeepLoaded {}: no resource manager", filepath);
    return false;
  }
  if (!m_keptPaths.insert(filepath).second) return true;  // kept (or asked for) already
  const uint64_t token = m_nextToken++;
  engine::LoadAssetCallbacks callbacks;
  callbacks.success = [this, token](const std::string&, const engine::Asset* asset, float, void*) {
    m_pending.erase(token);
    m_kept.push_back(asset);  // held until this component goes
  };
  callbacks.failure = [this, token](const std::string& assetName, const std::string& error, void*) {
    m_pending.erase(token);
    // Its first LoadLua reports the fault again, as it would have without this.
    engine::Log::Warning("script {} not kept loaded ahead: {}", assetName, error);
  };
  const engine::ResourceManager::LoadId id = resources->LoadAsset(filepath, std::move(callbacks));
  if (id == 0) return false;
  m_pending.emplace(token, id);
  return true;
}

bool LuaComponent::LoadLua(const std::string& filepath, LoadLuaSuccess onComplete, void* userData,
                           LoadLuaFailure onFailure) {
  engine::ResourceManager* resources = Resources();
  if (resources == nullptr) {
    engine::Log::Error("LoadLua {}: no resource manager", filepath);
    return false;
  }
  if (!onComplete) {
    engine::Log::Error("LoadLua {}: no completion callback", filepath);
    return false;
  }
  const uint64_t token = m_nextToken++;
  engine::LoadAssetCallbacks callbacks;
  callbacks.success = [this, token, onComplete = std::move(onComplete)](
                          const std::string& assetName, const engine::Asset* asset, float duration,
                          void* data) {
    m_pending.erase(token);
    onComplete(assetName, asset, duration, data);
    if (engine::ResourceManager* owner = Resources()) owner->UnloadAsset(asset);
  };
  callbacks.failure = [this, token, onFailure = std::move(onFailure)](
                          const std::string& assetName, const std::string& error, void* data) {
    m_pending.erase(token);
    if (onFailure)
      onFailure(assetName, error, data);
    else
      engine::Log::Error("LoadLua {} failed: {}", assetName, error);
  };
  const engine::ResourceManager::LoadId id =
      resources->LoadAsset(filepath, std::move(callbacks), userData);
  if (id == 0) return false;
  m_pending.emplace(token, id);
  return true;
}

engine::LuaResult LuaComponent::RunScript(const engine::Asset* asset) {
  if (asset == nullptr) return engine::LuaResult::Failure("RunScript: no asset");
  const engine::BytesAsset* bytes = asset->AsBytes();
  if (bytes == nullptr) {
    engine::LuaResult failure =
        engine::LuaResult::Failure(asset->Name() + ": not a script (loaded as " +
                                   std::string(engine::AssetKindName(asset->Kind())) + ")");
    engine::Log::Error("{}", failure.error);
    return failure;
  }
  if (!LuaAsset::IsEncoded(bytes->Text())) return RunScript(bytes->Text(), asset->Name());
  const LuaAsset script(asset->Name(), bytes->Bytes(), LuaAsset::Configured());
  std::string error;
  const std::optional<std::string> code = script.GetDecodeBytes(&error);
  if (!code) {
    engine::Log::Error("{}", error);
    return engine::LuaResult::Failure(error);
  }
  return RunScript(*code, asset->Name());
}

engine::LuaResult LuaComponent::RunScript(std::string_view code, std::string_view chunkName) {
  engine::LuaResult result = m_globalLuaEnv.Run(code, chunkName);
  if (!result) engine::Log::Error("Lua error: {}", result.error);
  return result;
}

void LuaComponent::Tick(float realDt) {
  m_clock += realDt;
  if (m_clock - lastGcTime <= gcInterval) return;
  lastGcTime = m_clock;
  ++m_housekeepingCount;
  if (m_housekeepingCount % kTicksPerFullCollection == 0)
    m_globalLuaEnv.CollectGarbage();
  else
    m_globalLuaEnv.StepGarbageCollector();
}

void LuaComponent::HookInto(engine::Application& app) {
  Unhook();
  m_app = &app;
  m_hook = app.AddHook(engine::FrameStep::ScriptHost,
                       [this](float, float unscaledDt) { Tick(unscaledDt); });
}

void LuaComponent::Unhook() {
  // The application may already be gone at shutdown; then so is the hook.
  if (m_app != nullptr && engine::Application::Instance() == m_app) m_app->RemoveHook(m_hook);
  m_app = nullptr;
  m_hook = 0;
}

}  // namespace game
