#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "PlayerDataWorld.h"
#include "engine/script/LuaState.h"
#include "game/ads/AdMgr.h"
#include "game/backend/ClientConfig.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/lua/LuaComponent.h"
#include "game/map/MapEntityMgr.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/MapItemRendererMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "support/TempDir.h"

namespace {

using engine::LuaValue;
using ::testing::HasSubstr;

// The long-lived managers reach scripts by handle: a script that keeps one in a global past
// the manager's end (a new game, a re-created manager) gets a clear error naming the class on
// its next use, and the new manager answers through its Instance.
class ManagerLifetimeTest : public ::testing::Test {
 protected:
  ManagerLifetimeTest() : world(dir.path()) {
    world.StartManager();
    host = std::make_unique<game::LuaComponent>();
    game::GameEntry::SetLua(host.get());
  }
  ~ManagerLifetimeTest() override {
    game::GameEntry::SetLua(nullptr);
    host.reset();
    world.StopManager();
  }

  engine::LuaState& lua() { return host->GlobalLuaEnv(); }
  void Run(const std::string& code) {
    const engine::LuaResult run = lua().Run(code, "keep.lua");
    ASSERT_TRUE(run.ok) << code << ": " << run.error;
  }

  testsupport::TempDir dir{"lua-lifetime"};
  playerdatatest::PlayerDataWorld world;
  std::unique_ptr<game::LuaComponent> host;
};

TEST_F(ManagerLifetimeTest, AKeptManagerOfAnEarlierRunIsAnErrorNamingIt) {
  std::unique_ptr<game::AdMgr> ads;
  std::unique_ptr<game::MapItemRendererMgr> renderers;
  std::unique_ptr<game::GamePlayMgr> gamePlay;
  std::unique_ptr<game::MapEntityMgr> map;
  // The service client is never started: nothing is sent.
  const game::ClientConfig clientConfig = game::ClientConfig::Load(
      std::string(STACKWORKS_SOURCE_DIR) + "/content/config/client.json",
      [](const char*) -> std::optional<std::string> { return std::nullopt; });
  std::unique_ptr<game::ZebSDKMgr> sdk;
  const struct {
    const char* keep;       // stores the live manager in the global `kept`
    const char* use;        // a use of `kept` that works while it lives
    const char* className;  // what the error names
    std::function<void()> recreate;
  } cases[] = {
      {"kept = PlayerDataMgr.Instance", "return kept:Update(0, 0)", "PlayerDataMgr",
       [&] { world.StartManager(); }},
      {"kept = PlayerDataMgr.Instance.NormalDataMgr", "return kept:GetGold()", "NormalDataMgr",
       [&] { world.StartManager(); }},
      {"kept = PlayerDataMgr.Instance.BuffDataMgr", "return kept.BDirty", "BuffDataMgr",
       [&] { world.StartManager(); }},
      {"kept = PlayerDataMgr.Instance.PosUnlockDataMgr", "return kept:PosIsUnlock(1)",
       "PosUnlockDataMgr", [&] { world.StartManager(); }},
      {"kept = PlayerDataMgr.Instance.GuideDataMgr", "kept.currActiveGuideType = 0", "GuideDataMgr",
       [&] { world.StartManager(); }},
      {"kept = AdMgr.instance", "kept.IsSkipAd = true", "AdMgr",
       [&] {
         ads.reset();
         ads = std::make_unique<game::AdMgr>(true);
       }},
      {"kept = ZebSDKMgr.instance", "return kept.UID", "ZebSDKMgr",
       [&] {
         sdk.reset();
         sdk = std::make_unique<game::ZebSDKMgr>(clientConfig);
       }},
      {"kept = renderers", "return kept.AreaCount", "MapItemRendererMgr",
       [&] {
         renderers.reset();
         renderers = std::make_unique<game::MapItemRendererMgr>();
       }},
      {"kept = gamePlay", "return kept.PlayerEntityLogic", "GamePlayMgr",
       [&] {
         gamePlay.reset();
         gamePlay = std::make_unique<game::GamePlayMgr>();
       }},
      {"kept = map", "return kept:IsEnableMinimapCamera()", "MapEntityMgr",
       [&] {
         map.reset();
         map = std::make_unique<game::MapEntityMgr>();
       }},
  };
  ads = std::make_unique<game::AdMgr>(true);
  sdk = std::make_unique<game::ZebSDKMgr>(clientConfig);
  renderers = std::make_unique<game::MapItemRendererMgr>();
  gamePlay = std::make_unique<game::GamePlayMgr>();
  map = std::make_unique<game::MapEntityMgr>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    // Managers without an Instance before their Init are handed over as their getters would.
    lua().SetGlobal("renderers", engine::LuaObject::Of(renderers.get()));
    lua().SetGlobal("gamePlay", engine::LuaObject::Of(gamePlay.get()));
    lua().SetGlobal("map", engine::LuaObject::Of(map.get()));
    Run(c.keep);
    Run(c.use);
    c.recreate();
    lua().SetGlobal("renderers", LuaValue());
    lua().SetGlobal("gamePlay", LuaValue());
    lua().SetGlobal("map", LuaValue());
    const engine::LuaResult stale = lua().Run(c.use, "stale.lua");
    EXPECT_FALSE(stale.ok);
    EXPECT_THAT(stale.error, HasSubstr("stale.lua:1:"));
    EXPECT_THAT(stale.error, HasSubstr("attempt to use a destroyed " + std::string(c.className)));
    Run("name = tostring(kept)");
    EXPECT_EQ(lua().GetGlobal("name"), LuaValue(std::string(c.className) + " (destroyed)"));
  }
  // The new managers answer through their statics, and the state goes on.
  Run("assert(PlayerDataMgr.Instance.NormalDataMgr:GetGold() >= 0)");
  Run("assert(AdMgr.instance.IsSkipAd)");
  Run("assert(ZebSDKMgr.instance.UID ~= nil)");
}

}  // namespace

namespace {

// What lets a script keep the manager between frames and look its parts up again only when it
// changes (the HUD does): the same userdata while the manager lives, another once it is
// re-created, wherever the new one lands.
TEST_F(ManagerLifetimeTest, TheInstanceIsOneUserdataWhileItLivesAndAnotherAfter) {
  Run("kept = PlayerDataMgr.Instance\nkeptNormal = kept.NormalDataMgr");
  Run("assert(PlayerDataMgr.Instance == kept)\n"
      "assert(PlayerDataMgr.Instance.NormalDataMgr == keptNormal)");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    world.StartManager();
    Run("local now = PlayerDataMgr.Instance\n"
        "assert(now ~= nil and now ~= kept, 'a new manager is another userdata')\n"
        "assert(now.NormalDataMgr ~= keptNormal)\n"
        "assert(tostring(kept) == 'PlayerDataMgr (destroyed)')\n"
        "kept = now\nkeptNormal = now.NormalDataMgr");
  }
}

}  // namespace
