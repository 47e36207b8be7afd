#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/script/LuaConvert.h"
#include "engine/script/LuaRef.h"
#include "engine/script/LuaState.h"

struct lua_State;

namespace engine {

// A script function held by C++: a callback a script passed (a button's listener, an event
// handler, a tween's completion). Copies share the function. Calling it runs the function
// protected with the arguments converted as bound results are; an error is logged once with
// the script's chunk and line (the same failure again is counted, not logged again) and the
// call returns false, so the game goes on. Once its Lua state is gone, a call does nothing and
// returns false.
class LuaFunction {
 public:
  LuaFunction() = default;

  // The function at `index` of the binding's state; nil gives an empty LuaFunction.
  static LuaFunction FromStack(LuaBinding& binding, lua_State* L, int index);

  // True when it holds a function and its state still lives.
  bool Valid() const;
  explicit operator bool() const { return Valid(); }
  // Pushes the function (nil when empty or its state is gone).
  void Push(lua_State* L) const;
  // True when both hold the same Lua function.
  bool SameAs(const LuaFunction& other) const;
  // Where the function was defined ("Assets/x.lua:12"), for messages.
  std::string Where() const;
  // Failed calls so far (logged or not).
  int64_t FailureCount() const;

  template <typename... A>
  bool operator()(const A&... args) const {
    LuaState* state = LiveState();
    if (state == nullptr) return false;
    lua_State* L = state->Raw();
    m_shared->ref.Push(L);
    (LuaPush<std::remove_cvref_t<A>>::Push(L, state->Binding(), args), ...);
    return Finish(state->PCall(static_cast<int>(sizeof...(A)), 0, "callback"));
  }

 private:
  struct Shared {
    ~Shared();
    LuaRef ref;
    std::weak_ptr<LuaState*> life;
    std::string lastError;
    int64_t failures = 0;
  };

  LuaState* LiveState() const;
  bool Finish(const LuaResult& result) const;

  std::shared_ptr<Shared> m_shared;
};

// A function argument: a Lua function or nil (an empty LuaFunction).
template <>
struct LuaArg<LuaFunction> {
  static bool Get(lua_State* L, int index, LuaBinding& binding, LuaFunction& out,
                  std::string& error);
};

template <>
struct LuaPush<LuaFunction> {
  static void Push(lua_State* L, LuaBinding&, const LuaFunction& fn) { fn.Push(L); }
};

// A C++ callback parameter (std::function<void(...)>) given a Lua function: calling it calls
// the script with the arguments; nil gives an empty callback.
template <typename... A>
struct LuaArg<std::function<void(A...)>> {
  static bool Get(lua_State* L, int index, LuaBinding& binding, std::function<void(A...)>& out,
                  std::string& error) {
    LuaFunction fn;
    if (!LuaArg<LuaFunction>::Get(L, index, binding, fn, error)) return false;
    if (!fn)
      out = nullptr;
    else
      out = [fn](A... args) { fn(args...); };
    return true;
  }
};

}  // namespace engine
