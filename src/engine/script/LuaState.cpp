#include "engine/script/LuaState.h"

#include <lua.hpp>

#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace engine {

struct LuaState::Control {
  size_t used = 0;
  size_t limit = 0;
  int64_t budget = 0;
  int64_t executed = 0;
  int depth = 0;           // protected calls running (the limits hold only inside them)
  bool inHandler = false;  // the message handler may exceed the limit to build its text
  std::string warning;     // a warning being assembled from its pieces
};

namespace {

// The count hook fires every kHookGranularity instructions.
constexpr int kHookGranularity = 1000;

LuaState::Control& ControlOf(lua_State* L) {
  void* ud = nullptr;
  lua_getallocf(L, &ud);
  return *static_cast<LuaState::Control*>(ud);
}

// Lua's allocator contract plus the limit: growth fails (Lua raises its memory error) while a
// script runs past the limit; shrinking and freeing always succeed.
void* Allocate(void* ud, void* ptr, size_t osize, size_t nsize) {
  auto& c = *static_cast<LuaState::Control*>(ud);
  const size_t old = ptr ? osize : 0;
  if (nsize == 0) {
    std::free(ptr);
    c.used -= old;
    return nullptr;
  }
  if (nsize > old && c.limit != 0 && c.depth > 0 && !c.inHandler &&
      c.used + (nsize - old) > c.limit)
    return nullptr;
  void* block = std::realloc(ptr, nsize);
  if (block == nullptr) return nullptr;
  c.used = c.used - old + nsize;
  return block;
}

// Stops a script that runs past its budget. Once over, the hook fires on every instruction, so
// a script that catches the error with pcall is stopped again at its next instruction.
void CountHook(lua_State* L, lua_Debug*) {
  auto& c = ControlOf(L);
  if (c.budget <= 0 || c.depth == 0) return;
  const int count = lua_gethookcount(L);
  c.executed += count;
  if (c.executed <= c.budget) {
    if (count != kHookGranularity) lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookGranularity);
    return;
  }
  if (count != 1) lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);
  luaL_where(L, 0);
  lua_pushfstring(L, "instruction budget of %I exceeded", static_cast<lua_Integer>(c.budget));
  lua_concat(L, 2);
  lua_error(L);
}

// Adds a traceback to runtime errors (as the standalone interpreter does).
int MessageHandler(lua_State* L) {
  ControlOf(L).inHandler = true;
  const char* message = lua_tostring(L, 1);
  if (message == nullptr) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
      message = lua_tostring(L, -1);
    } else {
      message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
  }
  luaL_traceback(L, L, message, 1);
  return 1;
}

// warn(...) and finalizer errors go to the engine log; "@on"/"@off" control lines are ignored.
void Warn(void* ud, const char* message, int toContinue) {
  auto& c = *static_cast<LuaState::Control*>(ud);
  if (c.warning.empty() && !toContinue && message[0] == '@') return;
  c.warning += message;
  if (toContinue) return;
  Log::EngineWarning("Lua warning: {}", c.warning);
  c.warning.clear();
}

int Panic(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  Log::EngineError("Lua panic: {}", message ? message : "(no message)");
  return 0;
}

// print: tab-separated values to the game log.
int Print(lua_State* L) {
  const int n = lua_gettop(L);
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) luaL_addchar(&buffer, '\t');
    luaL_tolstring(L, i, nullptr);
    luaL_addvalue(&buffer);
  }
  luaL_pushresult(&buffer);
  Log::Info("[lua] {}", lua_tostring(L, -1));
  return 0;
}

// load(chunk [, chunkname [, mode [, env]]]) with the mode forced to text: binary chunks can
// be crafted to break the interpreter, so scripts never load them.
int LoadText(lua_State* L) {
  const int n = lua_gettop(L);
  if (n < 3) lua_settop(L, 3);
  lua_pushliteral(L, "t");
  lua_replace(L, 3);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

bool Indexable(lua_State* L, int index) {
  const int type = lua_type(L, index);
  return type == LUA_TTABLE || type == LUA_TUSERDATA;
}

// setmetatable refusing finalizers: Lua runs __gc with hooks off, so a runaway finalizer could
// not be stopped by the instruction budget. A __gc added to a metatable later is never called
// (Lua marks objects for finalization only when the metatable is set).
int SetMetatableWithoutFinalizer(lua_State* L) {
  const int type = lua_type(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_argexpected(L, type == LUA_TNIL || type == LUA_TTABLE, 2, "nil or table");
  if (luaL_getmetafield(L, 1, "__metatable") != LUA_TNIL)
    return luaL_error(L, "cannot change a protected metatable");
  if (type == LUA_TTABLE) {
    lua_pushliteral(L, "__gc");
    const bool finalizer = lua_rawget(L, 2) != LUA_TNIL;
    lua_pop(L, 1);
    if (finalizer)
      return luaL_error(L, "setmetatable: finalizers (__gc) are not available to scripts");
  }
  lua_settop(L, 2);
  lua_setmetatable(L, 1);
  return 1;
}

// Pushes the function a name stands for: "f", "a.b.f", or "a.b:f" (then also a.b as self,
// above the function). Parts resolve with metamethods, from the globals. Raises a Lua error
// when a part on the way is missing. Returns 1 when self was pushed.
int PushNamed(lua_State* L, const char* name, size_t length) {
  size_t colon = length;
  for (size_t i = 0; i < length; ++i) {
    if (name[i] != ':') continue;
    if (colon != length) return luaL_error(L, "bad function name '%s'", name);
    colon = i;
  }
  if (colon != length && std::memchr(name + colon, '.', length - colon) != nullptr)
    return luaL_error(L, "bad function name '%s'", name);
  const bool method = colon != length;
  lua_pushglobaltable(L);
  size_t start = 0;
  for (;;) {
    size_t end = start;
    while (end < length && name[end] != '.' && name[end] != ':') ++end;
    if (end == start) return luaL_error(L, "bad function name '%s'", name);
    if (!Indexable(L, -1)) {
      const char* prefix = lua_pushlstring(L, name, start - 1);
      return luaL_error(L, "attempt to call '%s': '%s' is not a table", name, prefix);
    }
    lua_pushlstring(L, name + start, end - start);
    lua_gettable(L, -2);
    const bool last = end == length;
    if (last && method)
      lua_insert(L, -2);  // (function, self)
    else
      lua_remove(L, -2);
    if (last) break;
    start = end + 1;
  }
  if (lua_isnil(L, method ? -2 : -1))
    return luaL_error(L, "attempt to call missing function '%s'", name);
  return method ? 1 : 0;
}

// Protected part of LuaState::Call(name): (name, args...) -> results. The name stays at index 1
// so that its text stays alive.
int CallByName(lua_State* L) {
  size_t length = 0;
  const char* name = lua_tolstring(L, 1, &length);
  const int nargs = lua_gettop(L) - 1;
  const int self = PushNamed(L, name, length);
  lua_rotate(L, 2, 1 + self);
  lua_call(L, nargs + self, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

int GetFieldProtected(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}

}  // namespace

LuaState::LuaState(LuaStateOptions options) : m_control(std::make_unique<Control>()) {
  m_control->limit = options.memoryLimit;
  m_control->budget = options.instructionBudget;
  m_state = lua_newstate(Allocate, m_control.get());
  if (m_state == nullptr) {
    Log::EngineError("Lua: cannot create a state");
    std::abort();
  }
  lua_atpanic(m_state, Panic);
  lua_setwarnf(m_state, Warn, m_control.get());
  OpenLibraries();
  NarrowBaseLibrary();
  m_binding = std::make_unique<LuaBinding>(m_state, this);
  m_life = std::make_shared<LuaState*>(this);
  SeedRandom();
}

LuaState::~LuaState() {
  m_life.reset();
  lua_close(m_state);
  m_state = nullptr;
}

void LuaState::OpenLibraries() {
  static const luaL_Reg kLibraries[] = {
      {LUA_GNAME, luaopen_base},        {LUA_TABLIBNAME, luaopen_table},
      {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math},
      {LUA_UTF8LIBNAME, luaopen_utf8},  {LUA_COLIBNAME, luaopen_coroutine},
  };
  for (const luaL_Reg& library : kLibraries) {
    luaL_requiref(m_state, library.name, library.func, 1);
    lua_pop(m_state, 1);
  }
}

void LuaState::NarrowBaseLibrary() {
  lua_State* L = m_state;
  lua_pushglobaltable(L);
  lua_pushnil(L);
  lua_setfield(L, -2, "dofile");
  lua_pushnil(L);
  lua_setfield(L, -2, "loadfile");
  lua_pushcfunction(L, Print);
  lua_setfield(L, -2, "print");
  lua_getfield(L, -1, "load");
  lua_pushcclosure(L, LoadText, 1);
  lua_setfield(L, -2, "load");
  lua_pushcfunction(L, SetMetatableWithoutFinalizer);
  lua_setfield(L, -2, "setmetatable");
  lua_getfield(L, -1, LUA_STRLIBNAME);
  lua_pushnil(L);
  lua_setfield(L, -2, "dump");
  lua_pop(L, 2);
}

void LuaState::SeedRandom() {
  lua_State* L = m_state;
  lua_getglobal(L, LUA_MATHLIBNAME);
  lua_getfield(L, -1, "randomseed");
  lua_remove(L, -2);
  lua_pushinteger(L, static_cast<lua_Integer>(Random::seed()));
  const LuaResult result = PCall(1, 0, "math.randomseed");
  if (!result) Log::EngineWarning("Lua: {}", result.error);
}

void LuaState::Enter() {
  Control& c = *m_control;
  if (c.depth++ > 0) return;
  c.executed = 0;
  c.inHandler = false;
  if (c.budget > 0)
    lua_sethook(m_state, CountHook, LUA_MASKCOUNT, kHookGranularity);
  else
    lua_sethook(m_state, nullptr, 0, 0);
}

void LuaState::Leave() {
  Control& c = *m_control;
  --c.depth;
  c.inHandler = false;
}

LuaResult LuaState::Failure(int status, std::string_view what) {
  lua_State* L = m_state;
  std::string text;
  if (status == LUA_ERRMEM) {
    text = fmt::format("{}: not enough memory (script memory limit of {} bytes)", what,
                       m_control->limit);
  } else {
    size_t length = 0;
    const char* message = lua_tolstring(L, -1, &length);
    text = message ? std::string(message, length) : std::string("(error without message)");
    if (status == LUA_ERRERR) text = fmt::format("{}: error in error handling: {}", what, text);
    // Some load errors (a binary chunk) come without the chunk's name.
    if (status == LUA_ERRSYNTAX && std::string_view(text).substr(0, what.size()) != what)
      text = fmt::format("{}: {}", what, text);
  }
  lua_pop(L, 1);
  // The failed script's garbage (a runaway table, say) goes now rather than at the next tick.
  if (status == LUA_ERRMEM && m_control->depth == 0) lua_gc(L, LUA_GCCOLLECT);
  return LuaResult::Failure(std::move(text));
}

LuaResult LuaState::PCall(int nargs, int nresults, std::string_view what) {
  lua_State* L = m_state;
  const int base = lua_gettop(L) - nargs;  // the function's index
  lua_pushcfunction(L, MessageHandler);
  lua_insert(L, base);
  Enter();
  const int status = lua_pcall(L, nargs, nresults, base);
  Leave();
  lua_remove(L, base);
  if (status == LUA_OK) return LuaResult::Success();
  return Failure(status, what);
}

LuaResult LuaState::Run(std::string_view code, std::string_view chunkName) {
  return Run(code, chunkName, LuaRef());
}

LuaResult LuaState::Run(std::string_view code, std::string_view chunkName, const LuaRef& env) {
  lua_State* L = m_state;
  const int top = lua_gettop(L);
  // "@name" makes Lua print the name as it stands ("Assets/x.lua:3:").
  const std::string name = "@" + std::string(chunkName);
  const int status = luaL_loadbufferx(L, code.data(), code.size(), name.c_str(), "t");
  if (status != LUA_OK) {
    LuaResult failure = Failure(status, chunkName);
    lua_settop(L, top);
    return failure;
  }
  if (env.Valid()) {
    env.Push(L);
    if (lua_setupvalue(L, -2, 1) == nullptr) lua_pop(L, 1);
  }
  LuaResult result = PCall(0, 0, chunkName);
  lua_settop(L, top);
  return result;
}

LuaResult LuaState::CallPushed(int nargs, std::vector<LuaValue>* results, std::string_view what) {
  lua_State* L = m_state;
  const int base = lua_gettop(L) - nargs;  // the function's index
  LuaResult result = PCall(nargs, LUA_MULTRET, what);
  if (result && results != nullptr) {
    results->clear();
    for (int i = base; i <= lua_gettop(L); ++i) results->push_back(m_binding->ToValue(L, i));
  }
  lua_settop(L, base - 1);
  return result;
}

LuaResult LuaState::Call(std::string_view function, std::span<const LuaValue> args,
                         std::vector<LuaValue>* results) {
  lua_State* L = m_state;
  lua_pushcfunction(L, CallByName);
  lua_pushlstring(L, function.data(), function.size());
  for (const LuaValue& arg : args) m_binding->PushValue(L, arg);
  return CallPushed(static_cast<int>(args.size()) + 1, results, function);
}

LuaResult LuaState::Call(std::string_view function, std::initializer_list<LuaValue> args,
                         std::vector<LuaValue>* results) {
  return Call(function, std::span<const LuaValue>(args.begin(), args.size()), results);
}

LuaResult LuaState::Call(const LuaRef& function, std::span<const LuaValue> args,
                         std::vector<LuaValue>* results) {
  lua_State* L = m_state;
  function.Push(L);
  for (const LuaValue& arg : args) m_binding->PushValue(L, arg);
  return CallPushed(static_cast<int>(args.size()), results, "function");
}

LuaResult LuaState::Call(const LuaRef& function, std::initializer_list<LuaValue> args,
                         std::vector<LuaValue>* results) {
  return Call(function, std::span<const LuaValue>(args.begin(), args.size()), results);
}

void LuaState::SetGlobal(std::string_view name, const LuaValue& value) {
  lua_State* L = m_state;
  lua_pushglobaltable(L);
  lua_pushlstring(L, name.data(), name.size());
  m_binding->PushValue(L, value);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

LuaValue LuaState::GetGlobal(std::string_view name) {
  lua_State* L = m_state;
  lua_pushglobaltable(L);
  lua_pushlstring(L, name.data(), name.size());
  lua_rawget(L, -2);
  LuaValue value = m_binding->ToValue(L, -1);
  lua_pop(L, 2);
  return value;
}

LuaRef LuaState::GlobalRef(std::string_view name) {
  lua_State* L = m_state;
  lua_pushglobaltable(L);
  lua_pushlstring(L, name.data(), name.size());
  lua_rawget(L, -2);
  lua_remove(L, -2);
  return LuaRef::PopFrom(L);
}

LuaRef LuaState::NewTable() {
  lua_newtable(m_state);
  return LuaRef::PopFrom(m_state);
}

LuaRef LuaState::NewEnvironment() {
  lua_State* L = m_state;
  lua_newtable(L);
  lua_newtable(L);
  lua_pushglobaltable(L);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  return LuaRef::PopFrom(L);
}

LuaRef LuaState::GetField(const LuaRef& table, std::string_view name) {
  lua_State* L = m_state;
  lua_pushcfunction(L, GetFieldProtected);
  table.Push(L);
  lua_pushlstring(L, name.data(), name.size());
  const LuaResult result = PCall(2, 1, name);
  if (!result) {
    Log::EngineWarning("Lua: reading '{}': {}", name, result.error);
    return LuaRef();
  }
  return LuaRef::PopFrom(L);
}

void LuaState::SetField(const LuaRef& table, std::string_view name, const LuaValue& value) {
  lua_State* L = m_state;
  if (!table.IsTable()) return;
  table.Push(L);
  lua_pushlstring(L, name.data(), name.size());
  m_binding->PushValue(L, value);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void LuaState::SetField(const LuaRef& table, std::string_view name, const LuaRef& value) {
  lua_State* L = m_state;
  if (!table.IsTable()) return;
  table.Push(L);
  lua_pushlstring(L, name.data(), name.size());
  value.Push(L);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void LuaState::CollectGarbage() {
  lua_gc(m_state, LUA_GCCOLLECT);
}

void LuaState::SetGenerationalCollector(bool generational) {
  if (generational)
    lua_gc(m_state, LUA_GCGEN, 0, 0);  // 0: Lua's default parameters
  else
    lua_gc(m_state, LUA_GCINC, 0, 0, 0);
}

void LuaState::StepGarbageCollector() {
  lua_gc(m_state, LUA_GCSTEP, 0);
}

size_t LuaState::MemoryUsed() const {
  return m_control->used;
}
size_t LuaState::MemoryLimit() const {
  return m_control->limit;
}
void LuaState::SetMemoryLimit(size_t bytes) {
  m_control->limit = bytes;
}
int64_t LuaState::InstructionBudget() const {
  return m_control->budget;
}
void LuaState::SetInstructionBudget(int64_t instructions) {
  m_control->budget = instructions;
}

}  // namespace engine
