#pragma once

#include <lua.hpp>

#include <cstdint>
#include <string>

#include "engine/script/LuaConvert.h"
#include "engine/script/LuaFunction.h"

namespace engine {

// What a script passes to take a callback back (RemoveListener, Unsubscribe): the id that
// adding it returned, or the function itself.
struct LuaCallbackRef {
  uint64_t id = 0;
  LuaFunction function;
};

template <>
struct LuaArg<LuaCallbackRef> {
  static bool Get(lua_State* L, int index, LuaBinding& binding, LuaCallbackRef& out,
                  std::string& error) {
    if (lua_type(L, index) == LUA_TFUNCTION)
      return LuaArg<LuaFunction>::Get(L, index, binding, out.function, error);
    if (!LuaArg<uint64_t>::Get(L, index, binding, out.id, error)) {
      error = std::string("callback id or function expected, got ") + luaL_typename(L, index);
      return false;
    }
    return true;
  }
};

}  // namespace engine
