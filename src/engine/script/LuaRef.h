#pragma once

struct lua_State;

namespace engine {

// Keeps one Lua value (a table, a function, ...) alive from C++ through the registry, so that it
// can be pushed again later (a form's environment table, a script function looked up once).
// Move-only. A LuaRef must not outlive the LuaState it came from.
class LuaRef {
 public:
  LuaRef() = default;
  ~LuaRef();
  LuaRef(LuaRef&& other) noexcept;
  LuaRef& operator=(LuaRef&& other) noexcept;
  LuaRef(const LuaRef&) = delete;
  LuaRef& operator=(const LuaRef&) = delete;

  // Takes the value on top of the stack of `L` (popping it). A nil value gives an empty ref.
  static LuaRef PopFrom(lua_State* L);

  // True when the ref holds a value other than nil.
  bool Valid() const;
  // Lua type of the held value (LUA_TNIL when empty).
  int Type() const;
  bool IsFunction() const;
  bool IsTable() const;
  // Pushes the held value, or nil when empty.
  void Push(lua_State* L) const;
  void Reset();
  // Forgets the value without touching its state (for a state that is already closed).
  void Abandon();

 private:
  lua_State* m_state = nullptr;
  int m_ref = -2;  // LUA_NOREF
};

}  // namespace engine
