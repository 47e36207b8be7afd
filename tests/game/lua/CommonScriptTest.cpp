/*
 * Brings up an engine application over built content, runs the two start-up scripts in it and then
 * checks the Lua globals they leave behind: the class and module helpers, the protected call, and
 * the number and string formatting. The fixture loads the scripts through asset callbacks that a
 * single frame completes, so a test body starts with both already run. Tests then send small Lua
 * chunks into the same global environment and read the answer back as a C++ value. Each test gets
 * a new application and Lua host, so globals set by one test do not reach the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/core/Paths.h"
#include "game/lua/LuaComponent.h"
#include "game/procedure/GameEntry.h"
#include "support/TempDir.h"

using engine::LuaResult;
using engine::LuaValue;
using game::GameEntry;
using game::LuaComponent;
using ::testing::HasSubstr;

namespace {

// The shipped start-up scripts, loaded and run through the script host the way the loading
// procedure does: "hotfix" first, then "common", both in the global environment. They come
// from the build's content root, where "hotfix" ships encoded.
class CommonScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ApplicationOptions options;
    options.dataDir = m_dir.path();
    options.contentRoot = std::string(STACKWORKS_BINARY_DIR) + "/content";
    options.consoleLog = false;
    m_app = std::make_unique<engine::Application>(options);
    GameEntry::InitBuiltinComponents(m_app->Services());
    m_lua = std::make_unique<LuaComponent>();
    // The order of this list is the order in which the scripts must run. LoadLua only has to
    // accept the request here; the script runs in the callback, which also records the asset name
    // so that the count and order can be checked.
    for (const char* name : {"hotfix", "common"}) {
      const std::string path = std::string("Assets/Res/LuaFiles/") + name + ".lua";
      ASSERT_TRUE(m_lua->LoadLua(
          path, [this](const std::string& assetName, const engine::Asset* asset, float, void*) {
            m_runs.push_back(assetName);
            const LuaResult result = m_lua->RunScript(asset);
            EXPECT_TRUE(result.ok) << result.error;
          }));
    }
    // One frame is enough to deliver both load callbacks. The size check after it stops the test
    // here if a callback did not come, instead of letting it fail later on missing globals.
    m_app->Frame(1.0f / 60.0f);
    ASSERT_EQ(m_runs.size(), 2u);
  }
  // Takes things down in the reverse of SetUp: the Lua host goes while the application's services
  // still exist, then the GameEntry registrations, then the application. The path settings are
  // static and would otherwise carry over into the next test.
  void TearDown() override {
    m_lua.reset();
    GameEntry::Clear();
    m_app.reset();
    engine::Paths::Reset();
  }

  // Calls a global function of the scripts and returns its first result.
  LuaValue Call(const std::string& function, std::initializer_list<LuaValue> args) {
    std::vector<LuaValue> results;
    const LuaResult r = m_lua->GlobalLuaEnv().Call(function, args, &results);
    EXPECT_TRUE(r.ok) << function << ": " << r.error;
    return results.empty() ? LuaValue() : results.front();
  }
  // The chunk must assign the global `result`, which is read back afterwards. A chunk that fails
  // is reported but does not stop the test, and the value returned is then whatever an earlier
  // chunk left in `result`. Errors raised inside the chunk carry the name check.lua.
  LuaValue Eval(const std::string& code) {
    const LuaResult r = m_lua->GlobalLuaEnv().Run(code, "check.lua");
    EXPECT_TRUE(r.ok) << r.error;
    return m_lua->GlobalLuaEnv().GetGlobal("result");
  }

  testsupport::TempDir m_dir;
  std::unique_ptr<engine::Application> m_app;
  std::unique_ptr<LuaComponent> m_lua;
  std::vector<std::string> m_runs;
};

TEST_F(CommonScriptTest, BothStartUpScriptsRunInTheGlobalEnvironment) {
  EXPECT_EQ(m_runs, (std::vector<std::string>{"Assets/Res/LuaFiles/hotfix.lua",
                                              "Assets/Res/LuaFiles/common.lua"}));
  for (const char* name : {"class", "is_instance", "module", "safe_call"})
    EXPECT_EQ(Eval(std::string("result = type(") + name + ")"), LuaValue(std::string("function")))
        << name;
  for (const char* name : {"StringUtil", "NumberUtil"})
    EXPECT_EQ(Eval(std::string("result = type(") + name + ")"), LuaValue(std::string("table")))
        << name;
}

TEST_F(CommonScriptTest, ClassesInheritAndConstruct) {
  // Dog has no constructor of its own, so Dog("rex") goes through the inherited ctor. Dog.speak
  // calls Animal.speak first, giving "rex?", and then adds "!". Calling the class and calling new
  // both construct, and is_instance answers false for the number 5 instead of raising an error.
  EXPECT_EQ(Eval(R"(
    local Animal = class("Animal")
    function Animal:ctor(name) self.name = name end
    function Animal:speak() return self.name .. "?" end
    local Dog = class("Dog", Animal)
    function Dog:speak() return Animal.speak(self) .. "!" end
    local rex = Dog("rex")
    local cat = Animal.new("tom")
    result = table.concat({ rex:speak(), cat:speak(), tostring(is_instance(rex, Animal)),
                            tostring(is_instance(cat, Dog)), tostring(is_instance(5, Dog)),
                            tostring(Dog.super == Animal), tostring(rex) }, " ")
  )"),
            LuaValue(std::string("rex?! tom? true false false true Dog instance")));
}

TEST_F(CommonScriptTest, ModulesAreSharedByName) {
  // The second call returns the table of the first one, and the same table is also a global under
  // its name, so the sum is 3 + 3 = 6.
  EXPECT_EQ(Eval("local a = module('Shared')\na.x = 3\nresult = module('Shared').x + Shared.x"),
            LuaValue(int64_t{6}));
}

TEST_F(CommonScriptTest, SafeCallReturnsResultsOrTheError) {
  // Results follow the success flag in order: 2 + 5 = 7, then 2 * 5 = 10.
  EXPECT_EQ(Eval("local ok, a, b = safe_call(function(x, y) return x + y, x * y end, 2, 5)\n"
                 "result = tostring(ok) .. ' ' .. a .. ' ' .. b"),
            LuaValue(std::string("true 7 10")));
  const LuaValue failed = Eval(
      "local ok, err = safe_call(function() error('button broke') end)\n"
      "result = tostring(ok) .. ' ' .. err");
  ASSERT_TRUE(std::holds_alternative<std::string>(failed));
  EXPECT_THAT(std::get<std::string>(failed), HasSubstr("false check.lua:1: button broke"));
  // A value that cannot be called comes back as an error text too, so a caller needs no check of
  // its own before the call.
  EXPECT_EQ(Eval("local ok, err = safe_call(nil)\nresult = err"),
            LuaValue(std::string("safe_call: not a function (nil)")));
}

// `function` is a dotted path that Call looks up from the globals. `expected` must hold the right
// alternative as well as the right number, because a LuaValue with an integer 10 does not equal
// one with a double 10.0.
struct FormatCase {
  const char* function;
  std::vector<LuaValue> args;
  LuaValue expected;
};

TEST_F(CommonScriptTest, FormattingHelpers) {
  using S = std::string;
  // The formatters cut digits off instead of rounding: 1234 becomes 1.23K, 12345 becomes 12.3K,
  // 999999 stays 999K and 0.256 is 25%. After T the suffixes go on with aa for 1e15 and ab for
  // 1e18. Only `round` rounds, with halves going away from zero, so -2.5 gives -3.0. In `format`,
  // a placeholder without an argument stays in the text as it is.
  const FormatCase cases[] = {
      {"NumberUtil.format_thousands", {int64_t{0}}, S("0")},
      {"NumberUtil.format_thousands", {int64_t{999}}, S("999")},
      {"NumberUtil.format_thousands", {int64_t{1000}}, S("1,000")},
      {"NumberUtil.format_thousands", {int64_t{1234567}}, S("1,234,567")},
      {"NumberUtil.format_thousands", {-1234.9}, S("-1,234")},
      {"NumberUtil.format_short", {int64_t{999}}, S("999")},
      {"NumberUtil.format_short", {int64_t{1000}}, S("1K")},
      {"NumberUtil.format_short", {int64_t{1234}}, S("1.23K")},
      {"NumberUtil.format_short", {int64_t{1200}}, S("1.2K")},
      {"NumberUtil.format_short", {int64_t{12345}}, S("12.3K")},
      {"NumberUtil.format_short", {int64_t{999999}}, S("999K")},
      {"NumberUtil.format_short", {int64_t{1500000}}, S("1.5M")},
      {"NumberUtil.format_short", {2.5e9}, S("2.5B")},
      {"NumberUtil.format_short", {1e12}, S("1T")},
      {"NumberUtil.format_short", {1e15}, S("1aa")},
      {"NumberUtil.format_short", {3e18}, S("3ab")},
      {"NumberUtil.format_short", {int64_t{-4560}}, S("-4.56K")},
      {"NumberUtil.format_time", {int64_t{0}}, S("00:00")},
      {"NumberUtil.format_time", {65.9}, S("01:05")},
      {"NumberUtil.format_time", {int64_t{3725}}, S("1:02:05")},
      {"NumberUtil.format_time", {int64_t{-5}}, S("00:00")},
      {"NumberUtil.format_percent", {0.256}, S("25%")},
      {"NumberUtil.round", {2.345, int64_t{2}}, 2.35},
      {"NumberUtil.round", {-2.5}, -3.0},
      {"NumberUtil.clamp", {int64_t{12}, int64_t{0}, int64_t{10}}, int64_t{10}},
      {"NumberUtil.clamp", {int64_t{-1}, int64_t{0}, int64_t{10}}, int64_t{0}},
      {"StringUtil.trim", {S("  padded \t")}, S("padded")},
      {"StringUtil.starts_with", {S("UIMain"), S("UI")}, true},
      {"StringUtil.ends_with", {S("UIMain"), S("UI")}, false},
      {"StringUtil.format", {S("{0} of {1}"), int64_t{3}, int64_t{5}}, S("3 of 5")},
      {"StringUtil.format", {S("${0} and {1}"), S("9")}, S("$9 and {1}")},
  };
  for (const FormatCase& c : cases) {
    std::vector<LuaValue> results;
    const LuaResult r = m_lua->GlobalLuaEnv().Call(c.function, c.args, &results);
    ASSERT_TRUE(r.ok) << c.function << ": " << r.error;
    ASSERT_FALSE(results.empty()) << c.function;
    // The pointer difference is the row's index in the table, which tells apart rows that share a
    // function name.
    EXPECT_EQ(results.front(), c.expected) << c.function << " case " << (&c - cases);
  }
}

TEST_F(CommonScriptTest, SplitKeepsEmptyParts) {
  EXPECT_EQ(Eval("result = table.concat(StringUtil.split('a,,b,', ','), '|')"),
            LuaValue(std::string("a||b|")));
  // The separator is taken literally. As a Lua pattern the dot would match any character and the
  // count would not be 3.
  EXPECT_EQ(Eval("result = #StringUtil.split('1.2.3', '.')"), LuaValue(int64_t{3}));
  EXPECT_EQ(Eval("result = StringUtil.split('whole', '')[1]"), LuaValue(std::string("whole")));
}

}  // namespace
