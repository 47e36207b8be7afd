#pragma once

#include <string>

struct lua_State;

namespace engine {

class LuaBinding;

// One C++ function bound into a Lua state (a method, a property accessor or a static function).
// Invoke converts the arguments on the stack, calls the function and keeps its result; the
// trampoline then has PushResult push it. Neither raises a Lua error itself: a fault is
// reported through the binding, and the trampoline raises it once no C++ object with a
// destructor is alive (Lua errors unwind with longjmp).
class LuaThunk {
 public:
  LuaThunk(LuaBinding& binding, std::string name) : m_binding(binding), m_name(std::move(name)) {}
  virtual ~LuaThunk() = default;
  LuaThunk(const LuaThunk&) = delete;
  LuaThunk& operator=(const LuaThunk&) = delete;

  // Number of results kept (0 or 1), or -1 when the binding's error is set.
  virtual int Invoke(lua_State* L) = 0;
  // Pushes the result the last Invoke kept.
  virtual void PushResult(lua_State* /*L*/) {}

  LuaBinding& Binding() const { return m_binding; }
  // "Counter.Add", for error messages.
  const std::string& Name() const { return m_name; }

 private:
  LuaBinding& m_binding;
  std::string m_name;
};

}  // namespace engine
