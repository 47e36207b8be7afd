// The bindings added for the quit save, the backend client's flags, Buff copies, GameEntry's
// component entries and the resource extension: each call or property write from a script
// changes what the C++ side has.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "PlayerDataWorld.h"
#include "engine/app/EngineServices.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/framework/KeyValueStore.h"
#include "engine/framework/ResourceManager.h"
#include "engine/script/LuaState.h"
#include "game/backend/ClientConfig.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/datatable/DTBuff.h"
#include "game/lua/LuaComponent.h"
#include "game/playerdata/BuffDataMgr.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "support/TempDir.h"

namespace {

using engine::LuaValue;
using ::testing::HasSubstr;

// Runs short Lua scripts against live game objects and checks the effect from C++, or reads back
// globals the scripts leave behind. The constructor starts the player data manager, then registers
// the Lua host with GameEntry and creates the SDK manager the scripts reach as ZebSDKMgr.instance.
// The Lua host, the services and the time scale are shared through static access, so the
// destructor resets the time scale and takes the objects down in reverse order. Tests that swap
// the services put the earlier set back themselves.
class BindingGapsTest : public ::testing::Test {
 protected:
  // `dir` is declared before `world`, so the directory exists when the world is built on it and
  // outlives it.
  BindingGapsTest() : world(dir.path()) {
    mgr = &world.StartManager();
    host = std::make_unique<game::LuaComponent>();
    game::GameEntry::SetLua(host.get());
    // The lookup passed to Load answers nothing for any name, so the settings come from the file
    // alone.
    sdk = std::make_unique<game::ZebSDKMgr>(game::ClientConfig::Load(
        std::string(STACKWORKS_SOURCE_DIR) + "/content/config/client.json",
        [](const char*) -> std::optional<std::string> { return std::nullopt; }));
  }
  ~BindingGapsTest() override {
    engine::Time::setTimeScale(1.0f);
    sdk.reset();
    // GameEntry must let go of the host before it is destroyed, or it would keep a dangling
    // pointer.
    game::GameEntry::SetLua(nullptr);
    host.reset();
    world.StopManager();
  }

  engine::LuaState& lua() { return host->GlobalLuaEnv(); }
  // Wraps the code in a function so that it can use `return`, and passes the value out through the
  // global `result`. If the code raises an error the assignment never happens and `result` keeps
  // its earlier value, so the failure shows up in the EXPECT on run.ok.
  LuaValue Eval(const std::string& code) {
    const engine::LuaResult run = lua().Run("result = (function() " + code + " end)()", "gaps.lua");
    EXPECT_TRUE(run.ok) << code << ": " << run.error;
    return lua().GetGlobal("result");
  }

  testsupport::TempDir dir{"lua-gaps"};
  playerdatatest::PlayerDataWorld world;
  game::PlayerDataMgr* mgr = nullptr;
  std::unique_ptr<game::LuaComponent> host;
  std::unique_ptr<game::ZebSDKMgr> sdk;
};

TEST_F(BindingGapsTest, ScriptCallsAndWritesTakeEffect) {
  // Taken before any script runs, so the quit case can tell that the record was written anew.
  const std::string stored = world.kv().GetString(game::PlayerDataMgr::kPlayerDataKey);
  const int errors = engine::Log::ErrorCount();
  // A reference to the table's own row, not a copy, so a script that changed the row through its
  // clone would be seen here.
  const ConfigPB::Buff& firstHire = game::DTBuff::Instance()->GetBuff(100);
  const struct {
    const char* script;
    std::function<bool()> effect;
  } cases[] = {
      // Quitting writes the record to the device at once, without waiting for the save tick.
      {"PlayerDataMgr.Instance.NormalDataMgr:AddGold(77) PlayerDataMgr.Instance:OnAppQuitEvent()",
       [&] {
         return world.kv().GetString(game::PlayerDataMgr::kPlayerDataKey) != stored &&
                !mgr->DriveWritePending();
       }},
      {"ZebSDKMgr.instance.IsAdPlaying = true", [&] { return sdk->IsAdPlaying(); }},
      {"ZebSDKMgr.instance.IsInPurchase = true", [&] { return sdk->IsInPurchase(); }},
      {"ZebSDKMgr.instance:LogPageVisit('UIMain', 0) "
       "local v = ZebSDKMgr.instance.lastPageVisitInfo ZebSDKMgr.instance.lastPageVisitInfo = nil "
       "assert(ZebSDKMgr.instance.lastPageVisitInfo == nil)",
       [&] { return !sdk->lastPageVisitInfo.has_value(); }},
      // A clone is the script's own: changing it leaves the table's row alone.
      {"local b = PlayerDataMgr.Instance.BuffDataMgr:GetCurrActiveBuff(0, 0):Clone() "
       "b.BuffValue = 999 clone = b",
       [&] { return firstHire.buffvalue() != 999; }},
      {"local row = PlayerDataMgr.Instance.BuffDataMgr:GetCurrActiveBuff(0, 0) "
       "parsed = Buff.Parser:ParseFrom(row:WriteTo()) assert(parsed:Equals(row))",
       [] { return true; }},
      {"GameEntry.Base.GameSpeed = 0.5", [] { return engine::Time::timeScale() == 0.5f; }},
      {"GameEntry.Base:PauseGame() assert(GameEntry.Base.IsGamePaused)",
       [] { return engine::Time::timeScale() == 0.0f; }},
      {"GameEntry.Base:ResumeGame()", [] { return engine::Time::timeScale() == 0.5f; }},
      {"GameEntry.Debugger:LogError('from a script')",
       [&] { return engine::Log::ErrorCount() == errors + 1; }},
  };
  // The cases run in order in one Lua state and build on each other: speed 0.5 is set, pausing
  // makes it 0, and resuming must bring back 0.5, not 1. The log case expects exactly one error
  // more than at the start, so no case before it may log one.
  for (const auto& c : cases) {
    const engine::LuaResult run = lua().Run(c.script, "gaps.lua");
    // A failed `assert` inside a script also ends up here as an error, which is why the Parser
    // case can have a C++ check that just returns true.
    ASSERT_TRUE(run.ok) << c.script << ": " << run.error;
    EXPECT_TRUE(c.effect()) << c.script;
  }
  // `clone` and `parsed` are globals left by the scripts above. The clone keeps its 999 although
  // the row does not have it, and the parsed copy carries the row's id.
  EXPECT_EQ(Eval("return clone.BuffValue"), LuaValue(int64_t{999}));
  EXPECT_EQ(Eval("return parsed.BuffID"), LuaValue(int64_t{firstHire.buffid()}));
}

TEST_F(BindingGapsTest, GameEntryNamesEveryComponent) {
  engine::ResourceManager resource;
  // Copied by value, because InitBuiltinComponents replaces the set that Services() refers to.
  const engine::EngineServices before = game::GameEntry::Services();
  engine::EngineServices withResources = before;
  withResources.resource = &resource;
  game::GameEntry::InitBuiltinComponents(withResources);
  const engine::EngineServices& s = game::GameEntry::Services();
  // Download and Network are both expected to be the WebRequest entry, so that service has to
  // exist for the cases below.
  ASSERT_NE(s.webRequest, nullptr);
  // The `~= nil` tests matter because rawequal(nil, nil) is true, so two absent entries would pass
  // as the same one. The getmetatable cases get a string since Lua returns a metatable's
  // __metatable field in its place when there is one.
  const struct {
    std::string code;
    LuaValue expected;
  } cases[] = {
      {"return GameEntry.Download ~= nil and rawequal(GameEntry.Download, GameEntry.WebRequest)",
       true},
      {"return GameEntry.Network ~= nil and rawequal(GameEntry.Network, GameEntry.WebRequest)",
       true},
      {"return GameEntry.FileSystem ~= nil and rawequal(GameEntry.FileSystem, GameEntry.Resource)",
       true},
      {"return getmetatable(GameEntry.Base)", std::string("BaseComponent")},
      {"return getmetatable(GameEntry.Debugger)", std::string("DebuggerComponent")},
      {"return getmetatable(GameEntry.ObjectPool)", std::string("ObjectPoolComponent")},
      {"return GameEntry.ObjectPool.Count == #GameEntry.ObjectPool:GetAllInfos()", true},
      {"return GameEntry.Debugger.ErrorCount", int64_t{engine::Log::ErrorCount()}},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
  // Assigning to a component entry must raise an error rather than replace it for later scripts.
  EXPECT_THAT(lua().Run("GameEntry.Base = nil", "ro.lua").error, HasSubstr("read-only"));
  // `resource` is a local, so the services must stop pointing to it before it is destroyed.
  game::GameEntry::InitBuiltinComponents(before);
}

TEST_F(BindingGapsTest, CopiesAndBadBytesAreRefused) {
  // Each script must fail with an error containing the given text. Three bytes of 255 are no valid
  // protobuf message, because each one announces a further byte and none follows.
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"Buff.Parser:ParseFrom('\\255\\255\\255')", "not a Buff's bytes"},
      {"GameEntry.Base.GameSpeed = -1", "GameSpeed must be 0 or more"},
      {"ZebSDKMgr.instance.IsAdPlaying = 'yes'", "bad argument"},
  };
  for (const auto& c : cases)
    EXPECT_THAT(lua().Run(c.script, "bad.lua").error, HasSubstr(c.error)) << c.script;
  // The refused -1 must not have reached the clock either; the scale is still the normal 1.
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(BindingGapsTest, ResourceExtensionHandsScriptsTheTextOnALaterFrame) {
  engine::ResourceManager resource;
  const engine::EngineServices before = game::GameEntry::Services();
  engine::EngineServices services = before;
  services.resource = &resource;
  game::GameEntry::InitBuiltinComponents(services);
  // Starts two loads in one script, one of a present file and one of an absent file. Each callback
  // writes a different global, so the checks below can tell which ones ran.
  ASSERT_TRUE(lua()
                  .Run("ResourceExtension.LoadText('Assets/Setting/UIFormCfg.json',\n"
                       "  function(name, text) got = name .. ':' .. #text end)\n"
                       "ResourceExtension.LoadText('Assets/Setting/NoSuchFile.json',\n"
                       "  function() got_missing = true end,\n"
                       "  function(name, err) failed = name end)\n",
                       "res.lua")
                  .ok);
  EXPECT_EQ(lua().GetGlobal("got"), LuaValue()) << "never inside the call";
  // This one update delivers both results, the success and the failure.
  resource.Update();
  const LuaValue got = lua().GetGlobal("got");
  // Asserted first because std::get throws when the variant holds another type, as it would if the
  // callback had not run.
  ASSERT_TRUE(std::holds_alternative<std::string>(got));
  EXPECT_THAT(std::get<std::string>(got), HasSubstr("Assets/Setting/UIFormCfg.json:"));
  EXPECT_EQ(lua().GetGlobal("failed"), LuaValue(std::string("Assets/Setting/NoSuchFile.json")));
  // The success callback must stay silent for the absent file; just its failure callback runs.
  EXPECT_EQ(lua().GetGlobal("got_missing"), LuaValue());
  // The script receives the text itself, so the loaded asset need not stay held once the callback
  // has run.
  EXPECT_EQ(resource.LoadedCount(), 0u) << "the asset was given back";
  game::GameEntry::InitBuiltinComponents(before);
}

}  // namespace
