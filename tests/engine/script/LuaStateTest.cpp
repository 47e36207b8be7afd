/*
 * Runs small Lua chunks through LuaState and checks what a script can reach, how errors are
 * worded, how functions are called by name, and how the memory and instruction limits stop a
 * script. Each test builds its own LuaState, so globals and limits do not carry over. Script
 * values mostly come back through the global `result`, which Eval reads after a run, while
 * failures come back as text in a LuaResult. Several tests then run more code or look for an empty
 * Lua stack, because a failed call must leave the state usable.
 */
#include "engine/script/LuaState.h"

#include "engine/core/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

using engine::LuaRef;
using engine::LuaResult;
using engine::LuaState;
using engine::LuaStateOptions;
using engine::LuaValue;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Runs `code` and returns the global `result` it sets.
LuaValue Eval(LuaState& lua, const std::string& code) {
  // A failed run is recorded but does not stop the read below, so the value returned may then be
  // one that an earlier chunk left in `result`.
  const LuaResult run = lua.Run(code, "eval");
  EXPECT_TRUE(run.ok) << run.error;
  return lua.GetGlobal("result");
}

// A binary chunk made by a separate, unrestricted interpreter.
std::string BinaryChunk(const char* code) {
  // This state opens no libraries and needs none, as the code is only compiled here and never run.
  lua_State* L = luaL_newstate();
  EXPECT_EQ(luaL_loadstring(L, code), LUA_OK);
  std::string bytes;
  // Lua hands the bytes over in pieces, so the writer appends each one; returning 0 tells Lua to
  // go on. The final 0 keeps the debug information.
  lua_dump(
      L,
      [](lua_State*, const void* p, size_t size, void* ud) {
        static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
        return 0;
      },
      &bytes, 0);
  lua_close(L);
  return bytes;
}

struct LibraryCase {
  const char* expression;
  bool present;
};

class LuaLibraries : public ::testing::TestWithParam<LibraryCase> {};

TEST_P(LuaLibraries, OnlyTheSafeLibrariesAreOpen) {
  LuaState lua;
  const LibraryCase& c = GetParam();
  // For io the chunk reads `result = io ~= nil`. A dotted name indexes its table first, so
  // string.dump can give false only while string itself is open.
  EXPECT_EQ(Eval(lua, std::string("result = ") + c.expression + " ~= nil"), LuaValue(c.present))
      << c.expression;
}

INSTANTIATE_TEST_SUITE_P(
    Script, LuaLibraries,
    ::testing::Values(LibraryCase{"string.format", true}, LibraryCase{"table.concat", true},
                      LibraryCase{"math.floor", true}, LibraryCase{"utf8.char", true},
                      LibraryCase{"coroutine.wrap", true}, LibraryCase{"pcall", true},
                      LibraryCase{"setmetatable", true}, LibraryCase{"load", true},
                      LibraryCase{"io", false}, LibraryCase{"os", false},
                      LibraryCase{"package", false}, LibraryCase{"debug", false},
                      LibraryCase{"require", false}, LibraryCase{"dofile", false},
                      LibraryCase{"loadfile", false}, LibraryCase{"loadstring", false},
                      LibraryCase{"string.dump", false}));

TEST(LuaState, BinaryChunksAreRefusedEverywhere) {
  LuaState lua;
  const std::string chunk = BinaryChunk("result = 42");
  // Precompiled chunks begin with ESC and "Lua". Checking this first proves that the refusals
  // below are about real bytecode.
  ASSERT_EQ(chunk.substr(0, 4), "\x1bLua");

  const LuaResult run = lua.Run(chunk, "blob.luac");
  EXPECT_FALSE(run.ok);
  EXPECT_THAT(run.error, AllOf(HasSubstr("blob.luac"), HasSubstr("binary")));

  // The same bytes now go through the script's own load: with no mode, with 'b' asking for binary
  // only, and with 'bt' plus an environment.
  lua.SetGlobal("chunk", chunk);
  for (const char* call : {"load(chunk)", "load(chunk, 'x', 'b')", "load(chunk, 'x', 'bt', {})"}) {
    // On failure load returns nil and a message, so `result` becomes the message. The text
    // 'loaded' would mean the chunk got in, and fails the check for "binary".
    const LuaValue message = Eval(
        lua, std::string("local f, err = ") + call + "\nresult = f == nil and err or 'loaded'");
    ASSERT_TRUE(std::holds_alternative<std::string>(message)) << call;
    EXPECT_THAT(std::get<std::string>(message), HasSubstr("binary")) << call;
  }
  // `result` still holds the message of the last call. It speaks of mode 't' although the script
  // asked for 'bt', so the requested mode does not win.
  EXPECT_EQ(lua.GetGlobal("result"),
            LuaValue(std::string("attempt to load a binary chunk (mode is 't')")));
}

TEST(LuaState, LoadOfTextKeepsItsArguments) {
  LuaState lua;
  EXPECT_EQ(Eval(lua, "result = load('return 1 + 1')()"), LuaValue(int64_t{2}));
  // No global x exists, so 5 can only come from the environment table in the fourth argument.
  EXPECT_EQ(Eval(lua, "result = load('return x', 'n', 't', {x = 5})()"), LuaValue(int64_t{5}));
  // A chunk name that starts with '=' is shown as it stands without the mark, hence "named:1:".
  EXPECT_EQ(Eval(lua, "local ok, err = pcall(load('error(\"no\")', '=named'))\nresult = err"),
            LuaValue(std::string("named:1: no")));
}

struct ErrorCase {
  const char* name;
  const char* code;
  // Fragments that must each occur somewhere in the error text, in any order.
  std::vector<const char*> expected;
};

class LuaErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(LuaErrors, NameTheChunkAndLineAndTheStateGoesOn) {
  LuaState lua;
  const ErrorCase& c = GetParam();
  // The name carries no '@' or '=' mark, yet the cases expect it bare in front of the line number,
  // not wrapped as [string "..."].
  const LuaResult run = lua.Run(c.code, "Assets/Res/LuaFiles/broken.lua");
  EXPECT_FALSE(run.ok);
  for (const char* part : c.expected) EXPECT_THAT(run.error, HasSubstr(part)) << c.name;

  EXPECT_TRUE(lua.Run("after = 1", "after.lua").ok);
  EXPECT_EQ(lua.GetGlobal("after"), LuaValue(int64_t{1}));
  // A top of 0 shows that the error value and the traceback were popped; leftovers would pile up
  // with each failing script.
  EXPECT_EQ(lua_gettop(lua.Raw()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Script, LuaErrors,
    ::testing::Values(
        ErrorCase{"runtime",
                  "local a = 1\nerror('boom')\n",
                  {"Assets/Res/LuaFiles/broken.lua:2: boom", "stack traceback"}},
        ErrorCase{"nested",
                  "local function inner()\n  local t = nil\n  return t.x\nend\ninner()\n",
                  {"broken.lua:3: attempt to index a nil value", "broken.lua:5:"}},
        ErrorCase{"syntax", "x = = 1", {"Assets/Res/LuaFiles/broken.lua:1:", "unexpected symbol"}},
        ErrorCase{"call nil", "\nmissing()", {"broken.lua:2:", "attempt to call a nil value"}},
        ErrorCase{"table error value", "error({})", {"error object is a table value"}},
        ErrorCase{"error with __tostring",
                  "error(setmetatable({}, {__tostring = function() return 'custom' end}))",
                  {"custom"}}));

TEST(LuaState, CallsFunctionsByNameWithArgumentsAndResults) {
  LuaState lua;
  ASSERT_TRUE(lua.Run(R"(
    function add(a, b) return a + b, a .. "+" .. b end
    function echo(...) return ... end
    M = { v = 7, sub = {} }
    function M.twice(x) return x * 2 end
    function M:get() return self.v end
    function M.sub.deep() return "deep" end
    Base = { greet = function(self, who) return "hi " .. who end }
    Derived = setmetatable({}, { __index = Base })
  )",
                      "setup.lua")
                  .ok);

  std::vector<LuaValue> r;
  // Integers and floats are separate alternatives of LuaValue: 2 + 3 must come back as the integer
  // 5, while 2.5 doubled below must be the double 5.0.
  ASSERT_TRUE(lua.Call("add", {int64_t{2}, int64_t{3}}, &r).ok);
  EXPECT_EQ(r, (std::vector<LuaValue>{int64_t{5}, std::string("2+3")}));

  ASSERT_TRUE(lua.Call("M.twice", {2.5}, &r).ok);
  // r still held two values from add, so a match with one value shows that Call replaces old
  // results instead of appending.
  EXPECT_EQ(r, (std::vector<LuaValue>{5.0}));
  ASSERT_TRUE(lua.Call("M:get", {}, &r).ok);
  EXPECT_EQ(r, (std::vector<LuaValue>{int64_t{7}}));
  ASSERT_TRUE(lua.Call("M.sub.deep", {}, &r).ok);
  EXPECT_EQ(r, (std::vector<LuaValue>{std::string("deep")}));
  // greet is found only through the __index of Derived, so a raw table lookup would miss it. The
  // colon passes Derived as self and "bob" becomes who.
  ASSERT_TRUE(lua.Call("Derived:greet", {std::string("bob")}, &r).ok);
  EXPECT_EQ(r, (std::vector<LuaValue>{std::string("hi bob")}));

  // The nil sits second, where a count that stops at the first nil would cut five values down to
  // one.
  const std::vector<LuaValue> mixed = {true, std::monostate{}, std::string("s"), 1.5, int64_t{-3}};
  ASSERT_TRUE(lua.Call("echo", mixed, &r).ok);
  EXPECT_EQ(r, mixed);
  EXPECT_EQ(lua_gettop(lua.Raw()), 0);
}

TEST(LuaState, CallingWhatIsNotThereIsAnErrorNamingIt) {
  LuaState lua;
  ASSERT_TRUE(lua.Run("M = { n = 1 }\nfunction fails() error('inside') end", "setup.lua").ok);
  // The message names the part of the path that failed: M.n is the number 1, so M.n.deeper stops
  // at 'M.n'. An empty segment or a second colon is refused as a name, while M.n alone resolves
  // and fails only when called.
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"missing", "missing function 'missing'"},
      {"M.nothing", "missing function 'M.nothing'"},
      {"M.n.deeper", "'M.n' is not a table"},
      {"Nope.f", "'Nope' is not a table"},
      {"M..x", "bad function name"},
      {"M:a:b", "bad function name"},
      {"M.n", "attempt to call a number value"},
      {"fails", "setup.lua:2: inside"},
  };
  for (const auto& c : cases) {
    const LuaResult r = lua.Call(c.name);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_THAT(r.error, HasSubstr(c.expected)) << c.name;
  }
  // The lookups stop at different depths, so values pushed on the way down have to be popped on
  // the failing paths too.
  EXPECT_EQ(lua_gettop(lua.Raw()), 0);
}

TEST(LuaState, EnvironmentsKeepTheirNamesAndSeeTheGlobals) {
  LuaState lua;
  ASSERT_TRUE(lua.Run("shared = 10", "globals.lua").ok);
  LuaRef env = lua.NewEnvironment();
  // member exists only in the environment and shared only in the globals, so 10 + 5 = 15 needs
  // both lookups to work.
  lua.SetField(env, "member", LuaValue(int64_t{5}));
  ASSERT_TRUE(lua.Run("local_name = shared + member\nfunction update() return local_name end",
                      "form.lua", env)
                  .ok);
  EXPECT_EQ(lua.GetGlobal("local_name"), LuaValue());
  EXPECT_EQ(lua.GetGlobal("update"), LuaValue());

  // The chunk has ended by now, but a Lua function keeps the environment it was created with, so
  // update still finds local_name there.
  LuaRef update = lua.GetField(env, "update");
  ASSERT_TRUE(update.IsFunction());
  std::vector<LuaValue> r;
  ASSERT_TRUE(lua.Call(update, {}, &r).ok);
  EXPECT_EQ(r, (std::vector<LuaValue>{int64_t{15}}));
  EXPECT_FALSE(lua.GetField(env, "absent").Valid());
}

TEST(LuaState, MemoryLimitStopsTheScriptNotTheGame) {
  LuaStateOptions options;
  options.memoryLimit = 4u * 1024u * 1024u;
  LuaState lua(options);
  // At 64 characters or more per entry, fewer than 65536 of the 1e8 strings fit into 4 MiB.
  const LuaResult hog =
      lua.Run("local hog = {}\nfor i = 1, 1e8 do hog[i] = string.rep('x', 64) .. i end", "hog.lua");
  EXPECT_FALSE(hog.ok);
  EXPECT_THAT(hog.error, AllOf(HasSubstr("hog.lua"), HasSubstr("not enough memory")));
  EXPECT_LE(lua.MemoryUsed(), options.memoryLimit);

  // The half-built table never reached the global: it is garbage, and the state works on.
  lua.CollectGarbage();
  // A quarter of the limit is 1 MiB; if the table were still referenced, usage would stay near 4
  // MiB.
  EXPECT_LT(lua.MemoryUsed(), options.memoryLimit / 4);
  EXPECT_EQ(Eval(lua, "result = #string.rep('y', 1000)"), LuaValue(int64_t{1000}));

  // A script can catch the error itself and carry on.
  EXPECT_EQ(Eval(lua,
                 "local ok, err = pcall(string.rep, 'z', 64 * 1024 * 1024)\n"
                 "result = (not ok) and err"),
            LuaValue(std::string("not enough memory")));
}

TEST(LuaState, MemoryLimitDoesNotApplyToTheHost) {
  LuaStateOptions options;
  options.memoryLimit = 512u * 1024u;
  LuaState lua(options);
  // The host may build big values (a long script text, say) while no script runs.
  lua.SetGlobal("big", std::string(1024u * 1024u, 'b'));
  // 1 MiB of text is already twice the limit, and the host was allowed to store it.
  EXPECT_GT(lua.MemoryUsed(), options.memoryLimit);
  // The joined string needs a further block of more than 1 MiB, this time for a script, so it
  // fails before copy is assigned.
  EXPECT_FALSE(lua.Run("copy = big .. 'more'", "grow.lua").ok);
  EXPECT_EQ(lua.GetGlobal("copy"), LuaValue());
}

struct RunawayCase {
  const char* name;
  const char* code;
  // Part of the position in the message. Cases that catch the stop and loop again give only the
  // chunk name, since the final stop need not fall on one fixed line.
  const char* where;
};

class LuaRunaway : public ::testing::TestWithParam<RunawayCase> {};

TEST_P(LuaRunaway, InstructionBudgetStopsIt) {
  LuaStateOptions options;
  options.instructionBudget = 200'000;
  LuaState lua(options);
  const RunawayCase& c = GetParam();
  const LuaResult run = lua.Run(c.code, "loop.lua");
  EXPECT_FALSE(run.ok) << c.name;
  EXPECT_THAT(run.error, HasSubstr("instruction budget of 200000 exceeded")) << c.name;
  EXPECT_THAT(run.error, HasSubstr(c.where)) << c.name;
  // A new Run gets a fresh budget; with the spent one carried over, even this short chunk would be
  // stopped.
  EXPECT_TRUE(lua.Run("done = true", "after.lua").ok) << c.name;
}

// Where pcall, xpcall or resume catches the stop, the outer loop simply goes on, so raising the
// error once is not enough to end the script. Code in a coroutine runs on a Lua thread of its own
// and must still use up the budget of the same call.
INSTANTIATE_TEST_SUITE_P(
    Script, LuaRunaway,
    ::testing::Values(
        RunawayCase{"plain loop", "local x = 0\nwhile true do x = x + 1 end", "loop.lua:2:"},
        RunawayCase{"caught by pcall",
                    "while true do\n  pcall(function() while true do end end)\nend", "loop.lua"},
        RunawayCase{"caught by xpcall with a handler",
                    "local h = function(e) return e end\n"
                    "while true do xpcall(function() while true do end end, h) end",
                    "loop.lua"},
        RunawayCase{"in a coroutine", "coroutine.wrap(function()\n  while true do end\nend)()",
                    "loop.lua:2:"},
        RunawayCase{"resumed coroutine",
                    "local co = coroutine.create(function() while true do end end)\n"
                    "while true do coroutine.resume(co) end",
                    "loop.lua"}));

TEST(LuaState, InstructionBudgetIsPerCall) {
  LuaStateOptions options;
  options.instructionBudget = 200'000;
  LuaState lua(options);
  // About 120 000 instructions per call: each call fits, two in one call do not.
  ASSERT_TRUE(lua.Run("function work() local x = 0 for i = 1, 60000 do x = x + i end return x end\n"
                      "function twice() work() work() end",
                      "work.lua")
                  .ok);
  // Five calls make about 600 000 instructions, three times the budget, so they pass only if the
  // count restarts with each Call.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(lua.Call("work").ok) << i;
  EXPECT_FALSE(lua.Call("twice").ok);
  // A budget of 0 means no limit: the call that just failed, at about 240 000 instructions, now
  // runs to its end.
  lua.SetInstructionBudget(0);
  EXPECT_TRUE(lua.Call("twice").ok);
}

}  // namespace

namespace {

TEST(LuaState, ScriptsCannotInstallFinalizers) {
  // Lua runs finalizers with hooks off, out of reach of the instruction budget.
  LuaState lua;
  // The endless loop never starts, because setmetatable itself raises the error on finding __gc in
  // the metatable.
  const LuaResult refused =
      lua.Run("setmetatable({}, { __gc = function() while true do end end })", "gc.lua");
  EXPECT_FALSE(refused.ok);
  EXPECT_THAT(refused.error, HasSubstr("gc.lua:1: setmetatable: finalizers (__gc)"));

  // A finalizer added after the metatable was set is never called.
  ASSERT_TRUE(lua.Run("local mt = {}\nsetmetatable({}, mt)\nmt.__gc = function() ran = true end",
                      "late.lua")
                  .ok);
  // Lua marks an object for finalization at the moment setmetatable sees __gc, so even a full
  // collection leaves `ran` unset.
  lua.CollectGarbage();
  EXPECT_EQ(lua.GetGlobal("ran"), LuaValue());
  EXPECT_EQ(Eval(lua, "result = getmetatable(setmetatable({}, { __index = { x = 4 } })).__index.x"),
            LuaValue(int64_t{4}));
}

TEST(LuaState, WarningsGoToTheLog) {
  LuaState lua;
  // Earlier tests in the same process may have logged warnings, so only the difference counts.
  const int before = engine::Log::WarningCount();
  // '@on' is a control message that switches warnings on, and the two pieces of the second call
  // form one message, so the count rises by one.
  EXPECT_TRUE(lua.Run("warn('@on')\nwarn('from ', 'script')", "warn.lua").ok);
  EXPECT_EQ(engine::Log::WarningCount(), before + 1);
}

}  // namespace
