#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/LuaBinding.h"
#include "engine/script/LuaRef.h"
#include "engine/script/LuaResult.h"
#include "engine/script/LuaValue.h"

struct lua_State;

namespace engine {

struct LuaStateOptions {
  // Bytes the state may hold while a script runs; 0 is no limit.
  size_t memoryLimit = 64u * 1024u * 1024u;
  // Lua instructions one Run or Call may execute (nested calls share their caller's budget);
  // 0 is no limit.
  int64_t instructionBudget = 100'000'000;
};

// One Lua 5.4 state with the libraries a content script may use: base, table, string, math,
// utf8 and coroutine (no io, os, package or debug). The base library is narrowed: dofile and
// loadfile are gone, load accepts text chunks only, print and warn write to the game log,
// setmetatable refuses finalizers (__gc runs with hooks off, beyond the instruction budget)
// and string.dump is gone. math.random is seeded from the run's seed so that runs repeat.
//
// Scripts run only inside protected calls with a message handler: errors come back as a
// LuaResult ("<chunk>:<line>: <message>" and a traceback), never as a C++ exception and never
// as an abort. While a script runs, the state may not grow past the memory limit (the script
// gets Lua's "not enough memory" error) and may not run past the instruction budget (it gets
// an "instruction budget ... exceeded" error that its own pcall cannot swallow).
//
// Main thread only. Not movable: the allocator and hooks point at it.
class LuaState {
 public:
  explicit LuaState(LuaStateOptions options = {});
  ~LuaState();
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  lua_State* Raw() const { return m_state; }
  LuaBinding& Binding() { return *m_binding; }
  // Expires when the state closes: what callbacks held by C++ check before they call.
  std::weak_ptr<LuaState*> Life() const { return m_life; }

  // Runs a text chunk in the global environment, or in `env` (a table that becomes the chunk's
  // _ENV; see NewEnvironment). `chunkName` is what errors name, usually the script's path.
  LuaResult Run(std::string_view code, std::string_view chunkName);
  LuaResult Run(std::string_view code, std::string_view chunkName, const LuaRef& env);

  // Calls a function by name: a global ("update"), a field path ("UIMain.refresh") or a method
  // with its table as self ("UIMain:refresh"). Names resolve with metamethods, so class tables
  // with inherited members work. Results (when `results` is given) replace its contents; tables
  // and functions among them come back as nil.
  LuaResult Call(std::string_view function, std::span<const LuaValue> args = {},
                 std::vector<LuaValue>* results = nullptr);
  LuaResult Call(std::string_view function, std::initializer_list<LuaValue> args,
                 std::vector<LuaValue>* results = nullptr);
  LuaResult Call(const LuaRef& function, std::span<const LuaValue> args = {},
                 std::vector<LuaValue>* results = nullptr);
  LuaResult Call(const LuaRef& function, std::initializer_list<LuaValue> args,
                 std::vector<LuaValue>* results = nullptr);

  // Calls the function below `nargs` arguments on top of the stack, protected, with the message
  // handler and budget of a Run; leaves `nresults` results (LUA_MULTRET: all) on success and
  // nothing on failure. `what` names the call in memory errors.
  LuaResult PCall(int nargs, int nresults, std::string_view what);

  // Globals, read and written raw (no metamethods run).
  void SetGlobal(std::string_view name, const LuaValue& value);
  LuaValue GetGlobal(std::string_view name);
  LuaRef GlobalRef(std::string_view name);

  LuaRef NewTable();
  // A table whose missing names fall back to the globals; names assigned in it stay in it.
  LuaRef NewEnvironment();
  // table[name], with metamethods (protected); empty when missing or on error.
  LuaRef GetField(const LuaRef& table, std::string_view name);
  // table[name] = value, raw.
  void SetField(const LuaRef& table, std::string_view name, const LuaValue& value);
  void SetField(const LuaRef& table, std::string_view name, const LuaRef& value);

  // A full garbage collection.
  void CollectGarbage();
  // The collector's mode: generational (young objects collected often and cheaply, the old
  // ones by the occasional major collection) or incremental (Lua's default).
  void SetGenerationalCollector(bool generational);
  // One basic step of the collector, run even while scripts stopped it: in generational mode a
  // minor collection (what was made since the last one and died is freed, finalizers run), in
  // incremental mode a step of the current cycle.
  void StepGarbageCollector();
  size_t MemoryUsed() const;
  size_t MemoryLimit() const;
  void SetMemoryLimit(size_t bytes);
  int64_t InstructionBudget() const;
  void SetInstructionBudget(int64_t instructions);

  // The allocator and hook state, shared with the C callbacks (see LuaState.cpp).
  struct Control;

 private:
  void OpenLibraries();
  void NarrowBaseLibrary();
  void SeedRandom();
  void Enter();
  void Leave();
  LuaResult Failure(int status, std::string_view what);
  LuaResult CallPushed(int nargs, std::vector<LuaValue>* results, std::string_view what);

  std::unique_ptr<Control> m_control;
  lua_State* m_state = nullptr;
  std::unique_ptr<LuaBinding> m_binding;
  std::shared_ptr<LuaState*> m_life;
};

}  // namespace engine
