/*
 * Runs short Lua chunks against live C++ managers and checks that both sides see the same state.
 * Some tests let a script change a manager and look at the result from C++, others prepare the
 * state in C++ and let a script read it, and the event test sends messages both ways through one
 * event pool. The fixture starts the managers first, then creates the Lua host and publishes it
 * through GameEntry. Failure cases check that a bad call from a script ends as a Lua error with a
 * useful message and leaves the host and the managers working.
 */
#include "game/lua/GameLuaBindings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayerDataWorld.h"
#include "engine/core/Log.h"
#include "engine/framework/EventPool.h"
#include "engine/script/LuaState.h"
#include "game/ads/AdMgr.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/device/Native.h"
#include "game/device/ZebUtility.h"
#include "game/lua/LuaComponent.h"
#include "game/player/GameCommonEvent.h"
#include "game/playerdata/BuffDataMgr.h"
#include "game/playerdata/GuideDataMgr.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "support/TempDir.h"

namespace {

using ConfigPB::BuffEffectLeadingCapacity;
using ConfigPB::BuffEffectWorkersHire;
using engine::LuaValue;
using ::testing::HasSubstr;

// The script host over the save tests' world: real managers on a real device database, the
// test Buff table (area 0 WorkersHire: 100 (Cost 10), 101 (20), 102 (30), 103 (0)).
class GameLuaBindingsTest : public ::testing::Test {
 protected:
  // The managers are started before the Lua host exists, so scripts find them from the first chunk
  // on. SetLua makes this host the one that scripts see as GameEntry.Lua.
  GameLuaBindingsTest() : world(dir.path()) {
    mgr = &world.StartManager();
    host = std::make_unique<game::LuaComponent>();
    game::GameEntry::SetLua(host.get());
  }
  // GameEntry lets go of the host before it is destroyed, so no dangling pointer stays behind. The
  // Lua state closes while the managers are still running, and only then are they stopped.
  ~GameLuaBindingsTest() override {
    game::GameEntry::SetLua(nullptr);
    host.reset();
    world.StopManager();
  }

  engine::LuaState& lua() { return host->GlobalLuaEnv(); }
  // Wraps the code in a function so that a snippet can use `return` and keep its locals to itself;
  // a snippet without a return yields nil. The value travels through the global `result`. A
  // failure is recorded without ending the test.
  LuaValue Eval(const std::string& code) {
    const engine::LuaResult run =
        lua().Run("result = (function() " + code + " end)()", "binding.lua");
    EXPECT_TRUE(run.ok) << code << ": " << run.error;
    return lua().GetGlobal("result");
  }

  // The order of these members matters: `world` is built from the path of `dir`, and destruction
  // runs the other way round, so the directory outlives the world that uses it.
  testsupport::TempDir dir;
  playerdatatest::PlayerDataWorld world;
  // Not owned: it points at the manager that the world started and is valid until StopManager.
  game::PlayerDataMgr* mgr = nullptr;
  std::unique_ptr<game::LuaComponent> host;
};

TEST_F(GameLuaBindingsTest, PlayerDataCallsFromScriptsChangeTheManagers) {
  game::NormalDataMgr& normal = mgr->NormalDataMgr();
  game::BuffDataMgr& buffs = mgr->BuffDataMgr();
  game::PosUnlockDataMgr& pos = mgr->PosUnlockDataMgr();
  const int gold = normal.GetGold();
  // The rows run in order on the same managers and build on each other. Gold goes up by 250 and
  // down by 50, so it stands at the start value plus 200, and the refused cost of 1000000 must
  // leave it there. Likewise the dirty flag is set by AddGold before a script clears it, position
  // 7 is unlocked before gold is spent on it, and the RestPos guide is triggered before it is
  // deactivated.
  const struct {
    const char* script;
    std::function<bool()> effect;
  } cases[] = {
      {"PlayerDataMgr.Instance.NormalDataMgr:AddGold(250)",
       [&] { return normal.GetGold() == gold + 250 && normal.BDirty(); }},
      {"assert(PlayerDataMgr.Instance.NormalDataMgr:CostGold(50))",
       [&] { return normal.GetGold() == gold + 200; }},
      {"assert(not PlayerDataMgr.Instance.NormalDataMgr:CostGold(1000000))",
       [&] { return normal.GetGold() == gold + 200; }},
      {"PlayerDataMgr.Instance.NormalDataMgr.IsEnableMusic = false",
       [&] { return !normal.IsEnableMusic(); }},
      {"PlayerDataMgr.Instance.NormalDataMgr.BDirty = false", [&] { return !normal.BDirty(); }},
      {"PlayerDataMgr.Instance.BuffDataMgr:UpgradeBuffLevel(0, "
       "BuffEffectType.BuffEffectWorkersHire)",
       [&] { return buffs.GetCurrActiveBuff(0, BuffEffectWorkersHire).buffid() == 101; }},
      {"PlayerDataMgr.Instance.PosUnlockDataMgr:UnlockPos(7)", [&] { return pos.PosIsUnlock(7); }},
      {"PlayerDataMgr.Instance.PosUnlockDataMgr:AddPosUseGold(7, 30)",
       [&] { return pos.GetPosUseGold(7) == 30; }},
      {"PlayerDataMgr.Instance.PosUnlockDataMgr:LockRestPos(1)", [&] { return pos.RestIsLock(1); }},
      {"PlayerDataMgr.Instance.PosUnlockDataMgr:UnlockArea(1, false)",
       [&] { return pos.IsUnlockArea(1, false); }},
      {"PlayerDataMgr.Instance.GuideDataMgr:FinishGuideType(GuideType.NewBie)",
       [&] { return mgr->GuideDataMgr().IsFinishGuide(Msg::NewBie); }},
      {"PlayerDataMgr.Instance.GuideDataMgr:CheckTriggerGuide(GuideType.RestPos)",
       [&] { return mgr->GuideDataMgr().currActiveGuideType == Msg::RestPos; }},
      {"PlayerDataMgr.Instance.GuideDataMgr:UnActiveGuide(GuideType.RestPos)",
       [&] { return mgr->GuideDataMgr().currActiveGuideType == Msg::None; }},
      {"PlayerDataMgr.Instance.GuideDataMgr.currActiveGuideType = GuideType.CarryCoffee",
       [&] { return mgr->GuideDataMgr().currActiveGuideType == Msg::CarryCoffee; }},
  };
  for (const auto& c : cases) {
    const engine::LuaResult run = lua().Run(c.script, "data.lua");
    // A failed script ends the test at once because later rows depend on the state it should have
    // left.
    ASSERT_TRUE(run.ok) << c.script << ": " << run.error;
    EXPECT_TRUE(c.effect()) << c.script;
  }
}

TEST_F(GameLuaBindingsTest, ScriptsReadWhatTheCppSideHas) {
  game::BuffDataMgr& buffs = mgr->BuffDataMgr();
  game::PosUnlockDataMgr& pos = mgr->PosUnlockDataMgr();
  // These changes come before the table below because its expected values are read from the
  // managers while the table is being built. The two positions also give the list row its answer
  // "2:3,9": two entries, in ascending order, indexed from 1 as Lua does.
  pos.UnlockPos(3);
  pos.UnlockPos(9);
  mgr->NormalDataMgr().AddGold(40);
  const std::string data = "local d = PlayerDataMgr.Instance ";
  // The casts choose the alternative of LuaValue that is compared: whole numbers from scripts
  // arrive as int64_t, while lastGcTime is a double and has to be matched with 0.0. The rawequal
  // rows check that reading a component twice gives the identical script object, not merely an
  // equal one.
  const struct {
    std::string code;
    LuaValue expected;
  } cases[] = {
      {"return d.NormalDataMgr:GetGold()", int64_t{mgr->NormalDataMgr().GetGold()}},
      {"return d.NormalDataMgr:GetCompanyValue()", int64_t{mgr->NormalDataMgr().GetCompanyValue()}},
      {"return d.BuffDataMgr:GetUpgradeCost(0, BuffEffectType.BuffEffectWorkersHire)",
       int64_t{buffs.GetUpgradeCost(0, BuffEffectWorkersHire)}},
      {"return d.BuffDataMgr:GetBuffMaxLevel(0, BuffEffectType.BuffEffectWorkersHire)",
       int64_t{buffs.GetBuffMaxLevel(0, BuffEffectWorkersHire)}},
      {"return d.BuffDataMgr:GetCurrActiveBuff(0, BuffEffectType.BuffEffectLeadingCapacity).BuffID",
       int64_t{buffs.GetCurrActiveBuff(0, BuffEffectLeadingCapacity).buffid()}},
      {"return d.BuffDataMgr:GetNextLevelBuff(0, BuffEffectType.BuffEffectWorkersHire).Cost",
       int64_t{buffs.GetNextLevelBuff(0, BuffEffectWorkersHire)->cost()}},
      {"return d.BuffDataMgr:GetCurrActiveBuff(0, 0):Equals("
       "d.BuffDataMgr:GetCurrActiveBuff(0, 0))",
       true},
      {"local u = d.PosUnlockDataMgr:GetUnLockPos() return #u .. ':' .. u[1] .. ',' .. u[2]",
       std::string("2:3,9")},
      {"return d.PosUnlockDataMgr:GetUnLockPosCount()", int64_t{2}},
      {"return d.NormalDataMgr.IsNoAds", false},
      {"return rawequal(GameEntry.Lua, GameEntry.Lua) and GameEntry.Lua.lastGcTime", 0.0},
      {"return rawequal(GameEntry.Setting, GameEntry.Setting) and "
       "GameEntry.Setting:GetBool('IsEnableMusic', true)",
       true},
      {"return ZebUtility.Md5('abc')", game::ZebUtility::Md5("abc")},
      {"return #ZebUtility.String2IntList('4,5,6', ',')", int64_t{3}},
      {"return ZebUtility.IntList2String({7, 8}, '|')", std::string("7|8")},
      {"return ZebUtility.ToVersionCode(ZebUtility.ToVersionName(10203))",
       int64_t{game::ZebUtility::ToVersionCode(game::ZebUtility::ToVersionName(10203))}},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(data + c.code), c.expected) << c.code;
}

TEST_F(GameLuaBindingsTest, ScriptsFireAndHearGameEventsThroughGameEntry) {
  std::vector<std::string> heard;
  // The C++ listener is in place before the script runs, because the script fires its event in the
  // same chunk in which it subscribes.
  world.events().Subscribe(
      game::GameCommonEvent::EventId, [&](void*, const engine::GameEventArgs& e) {
        heard.push_back(static_cast<const game::GameCommonEvent&>(e).EventName);
      });
  ASSERT_TRUE(lua()
                  .Run("got = {}\n"
                       "GameEntry.Event:Subscribe(GameCommonEvent.EventId, function(_, e)\n"
                       "  got[#got + 1] = e.EventName\n"
                       "end)\n"
                       "GameEntry.Event:FireNow(nil, GameCommonEvent.Create('from script'))\n",
                       "events.lua")
                  .ok);
  // FireNow delivers before it returns, so both lists can be checked without running a frame. Each
  // listener has then heard two events, one from its own side and one from the other.
  world.events().FireNow(nullptr, game::GameCommonEvent::Create("from C++"));
  EXPECT_EQ(heard, (std::vector<std::string>{"from script", "from C++"}));
  EXPECT_EQ(Eval("return got[1] .. '/' .. got[2]"), LuaValue(std::string("from script/from C++")));
}

TEST_F(GameLuaBindingsTest, AFailingGameCallIsAnErrorWithThePlaceAndTheGameGoesOn) {
  // The counter is static and may already hold errors from earlier, so only the difference counts.
  // The failing script must log exactly one error.
  const int errorsBefore = engine::Log::ErrorCount();
  // The call that fails stands on the second line of the chunk, and the error has to point there
  // with the asset path given as chunk name. Area 99 is what makes the lookup fail.
  const engine::LuaResult run = host->RunScript(
      "local buffs = PlayerDataMgr.Instance.BuffDataMgr\n"
      "buffs:GetCurrActiveBuff(99, BuffEffectType.BuffEffectWorkersHire)\n",
      "Assets/Res/LuaFiles/bad.lua");
  EXPECT_FALSE(run.ok);
  EXPECT_THAT(run.error, HasSubstr("Assets/Res/LuaFiles/bad.lua:2:"));
  EXPECT_THAT(run.error, HasSubstr("BuffDataMgr.GetCurrActiveBuff"));
  EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore + 1);
  // The state and the managers carry on.
  EXPECT_EQ(Eval("PlayerDataMgr.Instance.NormalDataMgr:AddGold(1) return true"), LuaValue(true));
  // Reading a member that does not exist raises an error instead of giving nil, so a misspelled
  // manager name shows up where it is used.
  EXPECT_THAT(lua().Run("local x = PlayerDataMgr.Instance.NoSuchManager", "bad2.lua").error,
              HasSubstr("PlayerDataMgr has no member 'NoSuchManager'"));
}

TEST_F(GameLuaBindingsTest, AdsAndTheBackendClientAnswerScripts) {
  // Must exist before the script runs: AdMgr.instance in Lua reaches this very object, as the
  // check of bErrorClose below shows. It lives on the stack and is gone when the test ends.
  game::AdMgr ads(true);
  game::ZebSDKMgr& sdk = world.StartBackend(
      std::string(STACKWORKS_SOURCE_DIR) + "/content/config/client.json", "http://127.0.0.1:9/");
  // One chunk goes through methods, instance fields, nested records and a static field, leaving
  // its findings in globals for the checks below. The reward callback is a Lua closure that C++
  // calls.
  ASSERT_TRUE(
      lua()
          .Run("AdMgr.instance:PlayAdReward('unlock_rest', function(ok) rewarded = ok end)\n"
               "AdMgr.instance.bErrorClose = true\n"
               "local sdk = ZebSDKMgr.instance\n"
               "sdk:LogPageVisit('UISettings', 1, nil, nil, nil, 'from a script')\n"
               "sdk.EventId_CurrentPlayLevel = 12\n"
               "visit = sdk.lastPageVisitInfo.PageId .. '/' .. sdk.lastPageVisitInfo.ArgStr1\n"
               "same = sdk:EqualLastPageId('UISettings')\n"
               "uid = sdk.UID\n"
               "platform = Native.GetPlatform()\n"
               "ZebSDKMgr.cdnUrl = 'http://cdn.test/'\n",
               "services.lua")
          .ok);
  EXPECT_EQ(lua().GetGlobal("rewarded"), LuaValue(true));  // skipping ads rewards at once
  EXPECT_TRUE(ads.bErrorClose);
  ASSERT_TRUE(sdk.lastPageVisitInfo.has_value());
  EXPECT_EQ(sdk.lastPageVisitInfo->PageId, "UISettings");
  EXPECT_EQ(sdk.lastPageVisitInfo->ArgStr1, std::optional<std::string>("from a script"));
  // A nil argument arrives as an absent optional, not as 0, so the log can tell "not given" from a
  // real zero.
  EXPECT_EQ(sdk.lastPageVisitInfo->ArgInt1, std::nullopt);
  EXPECT_EQ(sdk.EventId_CurrentPlayLevel, 12);
  EXPECT_EQ(lua().GetGlobal("visit"), LuaValue(std::string("UISettings/from a script")));
  EXPECT_EQ(lua().GetGlobal("same"), LuaValue(true));
  EXPECT_EQ(lua().GetGlobal("uid"), LuaValue(sdk.UID));
  EXPECT_EQ(lua().GetGlobal("platform"), LuaValue(game::Native::GetPlatform()));
  // Written through the class table in the script, not through the instance, because the field is
  // static in C++.
  EXPECT_EQ(game::ZebSDKMgr::cdnUrl, "http://cdn.test/");
  // The price is passed as text and parsed on the C++ side; text that is no decimal number becomes
  // a script error that quotes it.
  EXPECT_THAT(lua().Run("ZebSDKMgr.instance:OrderAdd('noads', 'four', 'USD', nil)", "o.lua").error,
              HasSubstr("not a decimal price: 'four'"));
}

}  // namespace
