#pragma once

#include "engine/script/LuaHandles.h"

namespace engine {

// A member for classes that scripts may hold: its destructor releases the owner's handle, so
// scripts that kept the object get a Lua error on their next use of it. Declare it as a member
// constructed with `this`: `engine::LuaLifetime m_luaLifetime{this};`.
class LuaLifetime {
 public:
  explicit LuaLifetime(const void* owner) : m_owner(owner) {}
  ~LuaLifetime() { LuaHandles::Release(m_owner); }
  LuaLifetime(const LuaLifetime&) = delete;
  LuaLifetime& operator=(const LuaLifetime&) = delete;

 private:
  const void* m_owner;
};

}  // namespace engine
