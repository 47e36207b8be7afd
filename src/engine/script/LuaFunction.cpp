/*
 * Holds script functions for C++ by a reference in a Shared block, which copies of a LuaFunction
 * have in common along with the failure count and last error. Uses of the function go through
 * LiveState first, because the Lua state may be destroyed before the C++ holder. Calls end in
 * Finish, which counts failures and decides what is logged.
 */
#include "engine/script/LuaFunction.h"

#include <lua.hpp>

#include "engine/core/Log.h"

namespace engine {

LuaFunction::Shared::~Shared() {
  // A state that is gone took its registry with it.
  if (life.expired()) ref.Abandon();
}

LuaFunction LuaFunction::FromStack(LuaBinding& binding, lua_State* L, int index) {
  LuaFunction fn;
  // Both cases give an empty function without a message, so LuaArg tests them itself beforehand to
  // report an error.
  if (lua_type(L, index) != LUA_TFUNCTION || binding.Owner() == nullptr) return fn;
  fn.m_shared = std::make_shared<Shared>();
  fn.m_shared->life = binding.Owner()->Life();
  lua_pushvalue(L, index);
  fn.m_shared->ref = LuaRef::PopFrom(L);
  return fn;
}

LuaState* LuaFunction::LiveState() const {
  if (!m_shared || !m_shared->ref.Valid()) return nullptr;
  // The lock ends on return, so the pointer is for immediate use and must not be stored.
  const std::shared_ptr<LuaState*> life = m_shared->life.lock();
  return life ? *life : nullptr;
}

bool LuaFunction::Valid() const {
  return LiveState() != nullptr;
}

void LuaFunction::Push(lua_State* L) const {
  if (LiveState() == nullptr)
    lua_pushnil(L);
  else
    m_shared->ref.Push(L);
}

bool LuaFunction::SameAs(const LuaFunction& other) const {
  LuaState* state = LiveState();
  // Two empty functions do not compare equal, and references are only compared within one state.
  if (state == nullptr || other.LiveState() != state) return false;
  lua_State* L = state->Raw();
  m_shared->ref.Push(L);
  other.m_shared->ref.Push(L);
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

std::string LuaFunction::Where() const {
  LuaState* state = LiveState();
  if (state == nullptr) return "(gone)";
  lua_State* L = state->Raw();
  m_shared->ref.Push(L);
  lua_Debug ar;
  // The ">" makes lua_getinfo pop the function, so no lua_pop follows.
  lua_getinfo(L, ">S", &ar);
  return std::string(ar.short_src) + ":" + std::to_string(ar.linedefined);
}

int64_t LuaFunction::FailureCount() const {
  return m_shared ? m_shared->failures : 0;
}

bool LuaFunction::Finish(const LuaResult& result) const {
  if (result.ok) return true;
  ++m_shared->failures;
  // Only consecutive repeats are silent: errors A, A, B, A count four failures and log three.
  if (result.error == m_shared->lastError) return false;
  m_shared->lastError = result.error;
  Log::Error("Lua error in a callback defined at {}: {}", Where(), result.error);
  return false;
}

bool LuaArg<LuaFunction>::Get(lua_State* L, int index, LuaBinding& binding, LuaFunction& out,
                              std::string& error) {
  const int type = lua_type(L, index);
  if (type == LUA_TNIL || type == LUA_TNONE) {
    out = LuaFunction();
    return true;
  }
  if (type != LUA_TFUNCTION) {
    error = std::string("function expected, got ") + luaL_typename(L, index);
    return false;
  }
  if (binding.Owner() == nullptr) {
    error = "callbacks need a LuaState";
    return false;
  }
  out = LuaFunction::FromStack(binding, L, index);
  return true;
}

}  // namespace engine
