/*
 * Each non-empty LuaRef owns one registry reference: PopFrom creates it, moves hand it over, and
 * Reset or the destructor frees it.
 */
#include "engine/script/LuaRef.h"

#include <lua.hpp>

#include <utility>

namespace engine {

LuaRef::~LuaRef() {
  Reset();
}

LuaRef::LuaRef(LuaRef&& other) noexcept
    : m_state(std::exchange(other.m_state, nullptr)),
      m_ref(std::exchange(other.m_ref, LUA_NOREF)) {}

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept {
  if (this != &other) {
    // Overwriting m_ref without this would leave the old value pinned in the registry.
    Reset();
    m_state = std::exchange(other.m_state, nullptr);
    m_ref = std::exchange(other.m_ref, LUA_NOREF);
  }
  return *this;
}

LuaRef LuaRef::PopFrom(lua_State* L) {
  LuaRef ref;
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return ref;
  }
  ref.m_state = L;
  ref.m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
  return ref;
}

bool LuaRef::Valid() const {
  return m_state != nullptr && m_ref != LUA_NOREF && m_ref != LUA_REFNIL;
}

int LuaRef::Type() const {
  if (!Valid()) return LUA_TNIL;
  const int type = lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_ref);
  lua_pop(m_state, 1);
  return type;
}

bool LuaRef::IsFunction() const {
  return Type() == LUA_TFUNCTION;
}
bool LuaRef::IsTable() const {
  return Type() == LUA_TTABLE;
}

void LuaRef::Push(lua_State* L) const {
  // The registry is shared by a state's coroutines, so L may differ from m_state but must belong
  // to the same Lua state.
  if (Valid())
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref);
  else
    lua_pushnil(L);
}

void LuaRef::Reset() {
  if (Valid()) luaL_unref(m_state, LUA_REGISTRYINDEX, m_ref);
  m_state = nullptr;
  m_ref = LUA_NOREF;
}

// With m_state null, the destructor's Reset skips luaL_unref.
void LuaRef::Abandon() {
  m_state = nullptr;
  m_ref = LUA_NOREF;
}

}  // namespace engine
