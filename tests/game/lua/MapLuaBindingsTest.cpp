/*
 * Runs short Lua snippets against a real map and player and compares what they see or change with
 * the C++ objects behind them. Reads go through Eval, which brings a snippet's value back through
 * a global; actions are run as named chunks and then checked on the C++ side, after some frames
 * where the game needs them to take effect. Objects that scripts cannot reach through a static
 * Instance are put into globals as handles. The tests also pin down the errors a script gets for a
 * destroyed object or one of the wrong kind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "UnlockWorld.h"
#include "engine/core/Log.h"
#include "engine/framework/SceneManager.h"
#include "engine/scene/Scene.h"
#include "engine/script/LuaState.h"
#include "game/datatable/DTPlayer.h"
#include "game/device/SoundExtension.h"
#include "game/lua/LuaComponent.h"
#include "game/map/EntityType.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/MapEntityRoot.h"
#include "game/map/MapUnLockUiBev.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/IPlayerCoffeeCup.h"
#include "game/player/IPlayerCoffeeDrinker.h"
#include "game/player/JoyStick.h"
#include "game/player/PlayerEntityData.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "support/TempDir.h"

namespace {

using engine::LuaValue;
using engine::Vector3;
using unlocktest::UnlockWorld;

// Used as it is for point 7 and negated for point 8, which puts the two at (30, 0, 30) and (-30,
// 0, -30), on opposite sides of the origin.
const Vector3 kFar(30.0f, 0.0f, 30.0f);

// A cup and a coffee drinker of the test's own, recording what the player hands them.
class HeldCup : public engine::Component, public game::IPlayerCoffeeCup {
 public:
  // Counts the calls and ignores the transform; the test needs to know only that the player
  // assigned a place.
  void SetTargetAttachTransForm(engine::Transform*) override { ++placed; }
  void DeactivateCup() override {}
  int placed = 0;
};
// Wants coffee however often it is asked. It keeps a plain pointer to the last cup and does not
// own it; the cup belongs to its game object.
class Drinker : public engine::Component, public game::IPlayerCoffeeDrinker {
 public:
  bool NeedsCoffee() const override { return true; }
  void StopBelazy() override {}
  void DrinkCoffee(game::IPlayerCoffeeCup* cup) override { drunk = cup; }
  game::IPlayerCoffeeCup* drunk = nullptr;
};

// A small map with the player, two unlock points and the script host on top.
class MapLuaBindingsTest : public ::testing::Test {
 protected:
  MapLuaBindingsTest() : world(dir.path(), {{7, {0, 50}, kFar}, {8, {0, 80}, -kFar}}) {
    host = std::make_unique<game::LuaComponent>();
  }
  // Wrapping the snippet in a function lets it use locals and several statements: "return 1 + 2"
  // runs as "result = (function() return 1 + 2 end)()". A snippet that returns nothing gives nil.
  LuaValue Eval(const std::string& code) {
    const engine::LuaResult run =
        host->GlobalLuaEnv().Run("result = (function() " + code + " end)()", "map.lua");
    // A failure is recorded but does not stop the test. The assignment did not happen in that
    // case, so the value read next is whatever result held before.
    EXPECT_TRUE(run.ok) << code << ": " << run.error;
    return host->GlobalLuaEnv().GetGlobal("result");
  }

  // The member order carries the lifetimes: the world is built from this folder's path, and on the
  // way out the script host goes before the world its handles point into, and the folder last.
  testsupport::TempDir dir{"lua-map"};
  UnlockWorld world;
  std::unique_ptr<game::LuaComponent> host;
};

TEST_F(MapLuaBindingsTest, ScriptsReadTheMapAndThePlayerAsTheyAre) {
  // The expected values are read from the live objects while the table is built. No frame runs
  // before the snippets do, so they still hold at the comparison.
  game::PlayerEntityLogic& player = world.player();
  const struct {
    std::string code;
    LuaValue expected;
  } cases[] = {
      {"return rawequal(GamePlayMgr.Instance.PlayerEntityLogic, "
       "GamePlayMgr.Instance.PlayerEntityLogic)",
       true},
      {"return GamePlayMgr.Instance.PlayerEntityLogic.PlayerEntityData.MoveSpeed",
       static_cast<double>(player.Data().MoveSpeed)},
      {"return GamePlayMgr.Instance.PlayerEntityLogic:IsMoving()", player.IsMoving()},
      {"return MapEntityMgr.Instance:GetAreaUnlockCount(0)",
       int64_t{world.map().GetAreaUnlockCount(0)}},
      {"return MapEntityMgr.Instance:GetPosEntityType(7)",
       static_cast<int64_t>(world.map().GetPosEntityType(7))},
      {"return #MapEntityRoot.Instance.arrMapUnLockUi",
       static_cast<int64_t>(game::MapEntityRoot::Instance()->arrMapUnLockUi.size())},
      {"return getmetatable(MapEntityRoot.Instance.arrMapUnLockUi[1])",
       std::string("MapUnLockUiBev")},
      {"return EntityType.Vending", static_cast<int64_t>(game::EntityType::Vending)},
      {"return #GamePlayMgr.Instance.PlayerEntityLogic.PlayerEntityData.listCoffeeLogic",
       static_cast<int64_t>(player.Data().listCoffeeLogic.size())},
      {"local p = ItemPosRotInfo.New(Vector3.New(1, 2, 3)) p.scale = 2 "
       "return p.pos.y + p.scale + p.rot.x",
       4.0},
  };
  // In the last row pos.y is 2, scale was set to 2 and the rotation of a new ItemPosRotInfo starts
  // at 0, which makes 4.0. The list row reads index 1 because Lua counts from one.
  for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
}

TEST_F(MapLuaBindingsTest, ScriptCallsMoveThePlayerAndUnlockTheMap) {
  // A copy of the position, so it stays put while the player moves.
  const Vector3 start = world.PlayerPos();
  ASSERT_TRUE(host->GlobalLuaEnv()
                  .Run("GamePlayMgr.Instance:RefreshPlayerMoveDir(Vector2.New(1, 0))", "move.lua")
                  .ok);
  // The script only sets a direction; the movement itself happens in the frames that follow.
  world.RunSeconds(0.5);
  EXPECT_GT(world.PlayerPos().x, start.x + 0.1f);
  EXPECT_EQ(Eval("return GamePlayMgr.Instance.PlayerEntityLogic:IsMoving()"), LuaValue(true));
  ASSERT_TRUE(host->GlobalLuaEnv().Run("GamePlayMgr.Instance:StopPlayerMove()", "stop.lua").ok);
  // The stop is checked after two frames, once the player's own update has had its turn.
  world.RunFrames(2);
  EXPECT_FALSE(world.player().IsMoving());

  ASSERT_TRUE(host->GlobalLuaEnv().Run("MapEntityMgr.Instance:UnLockPos(7)", "unlock.lua").ok);
  world.RunFrames(2);
  // The map shows the position unlocked: its unlock point is gone, the other one stays.
  EXPECT_EQ(world.Point(7), nullptr);
  EXPECT_NE(world.Point(8), nullptr);
  ASSERT_TRUE(host->GlobalLuaEnv().Run("MapEntityMgr.Instance:LockRestPos(0)", "rest.lua").ok);
  // Read back without a frame in between: the script call must record the lock at once, unlike the
  // unlock above, whose effect on the map is given frames.
  EXPECT_TRUE(world.unlock().RestIsLock(0));
}

TEST_F(MapLuaBindingsTest, AHeldUnlockPointReadsAsDestroyedOnceItGoes) {
  // The global is a handle and does not keep the point alive, which is what lets it go stale
  // below.
  host->GlobalLuaEnv().SetGlobal("kept", engine::LuaObject::Of(world.Point(7)));
  host->GlobalLuaEnv().SetGlobal("other", engine::LuaObject::Of(world.Point(8)));
  EXPECT_EQ(Eval("return getmetatable(kept)"), LuaValue(std::string("MapUnLockUiBev")));
  ASSERT_TRUE(host->GlobalLuaEnv().Run("MapEntityMgr.Instance:UnLockPos(7)", "unlock.lua").ok);
  world.RunFrames(3);
  // Everything after this relies on the point being gone, so the test stops here if it is not.
  ASSERT_EQ(world.Point(7), nullptr);
  // The message names the member by the class that declares it, Component, and the object by its
  // real class, MapUnLockUiBev, although the object no longer exists.
  EXPECT_THAT(host->GlobalLuaEnv().Run("local g = kept.gameObject", "use.lua").error,
              ::testing::HasSubstr("use.lua:1: 'Component.gameObject': attempt to use a "
                                   "destroyed MapUnLockUiBev"));
  // The handle to point 8 still works: destroying one object leaves handles to others of the same
  // class alone.
  EXPECT_EQ(Eval("return other.gameObject ~= nil"), LuaValue(true));
}

TEST_F(MapLuaBindingsTest, TablesSoundAndTheStickAnswerScripts) {
  using Key = game::DTPlayer::DTPlayerValueKey;
  const game::DTPlayer& table = *game::DTPlayer::Instance();
  EXPECT_EQ(Eval("return DTPlayer.Instance:GetInt(DTPlayerValueKey.InitMoney)"),
            LuaValue(int64_t{table.GetInt(Key::InitMoney)}));
  EXPECT_EQ(Eval("return DTPlayer.Instance:GetString(DTPlayerValueKey.EntityPath)"),
            LuaValue(table.GetString(Key::EntityPath)));
  EXPECT_EQ(Eval("return DTPlayer.Instance:GetDataTableName()"), LuaValue(std::string("Player")));

  ASSERT_TRUE(host->GlobalLuaEnv().Run("SoundExtension.SetVolume('Sound', 0.25)", "s.lua").ok);
  EXPECT_FLOAT_EQ(game::SoundExtension::GetVolume("Sound"), 0.25f);
  ASSERT_TRUE(host->GlobalLuaEnv().Run("SoundExtension.MuteSound(true)", "s.lua").ok);
  EXPECT_TRUE(game::SoundExtension::IsMuted("Sound"));
  // The mute was set on the class and not on an object the fixture owns, so the test undoes it
  // itself.
  game::SoundExtension::MuteSound(false);

  engine::GameObject* stickObject =
      game::GameEntry::Scene().PersistentScene().CreateGameObject("Stick");
  auto* stick = stickObject->AddComponent<game::JoyStick>();
  host->GlobalLuaEnv().SetGlobal("stick", engine::LuaObject::Of(stick));
  ASSERT_TRUE(host->GlobalLuaEnv()
                  .Run("stick.HandleRange = 2\n"
                       "stick.OnTouch = function(dir) touched = dir.x end\n"
                       "stick.OnStopTouch = function() stopped = true end\n",
                       "stick.lua")
                  .ok);
  EXPECT_FLOAT_EQ(stick->HandleRange(), 2.0f);
  // The assigned Lua function must have arrived as a callable on the C++ side before it is called
  // below.
  ASSERT_TRUE(stick->OnTouch);
  // Calls from C++ into the Lua function. The value 0.5 is exact in float and in double, so
  // touched can be compared for equality.
  stick->OnTouch(engine::Vector2(0.5f, 0.0f));
  stick->OnStopTouch();
  EXPECT_EQ(host->GlobalLuaEnv().GetGlobal("touched"), LuaValue(0.5));
  EXPECT_EQ(host->GlobalLuaEnv().GetGlobal("stopped"), LuaValue(true));
  // The callbacks were called by hand and no touch reached the stick, so its own direction is
  // still zero.
  EXPECT_EQ(Eval("return stick.Direction.x"), LuaValue(0.0));
}

TEST_F(MapLuaBindingsTest, ScriptsHandTheCupsOverAndNameWhatIsNotACup) {
  engine::Scene& scene = game::GameEntry::Scene().PersistentScene();
  auto* cup = scene.CreateGameObject("Cup")->AddComponent<HeldCup>();
  auto* staff = scene.CreateGameObject("Staff")->AddComponent<Drinker>();
  // Both are handed over as plain components, so the binding has to find out from the object
  // itself whether it is a cup or a drinker.
  host->GlobalLuaEnv().SetGlobal("cup", engine::LuaObject::Of<engine::Component>(cup));
  host->GlobalLuaEnv().SetGlobal("staff", engine::LuaObject::Of<engine::Component>(staff));
  // Put in front of each snippet, as a local does not survive from one chunk to the next.
  const std::string player = "local p = GamePlayMgr.Instance.PlayerEntityLogic ";
  ASSERT_TRUE(host->GlobalLuaEnv().Run(player + "p:AddCoffee(cup)", "cup.lua").ok);
  EXPECT_EQ(world.player().Data().listCoffeeLogic.size(), 1u);
  EXPECT_EQ(cup->placed, 1) << "the cup was given its place on the plate";
  EXPECT_EQ(Eval(player + "return p:CheckGiveCoffee()"), LuaValue(true));
  ASSERT_TRUE(host->GlobalLuaEnv().Run(player + "p:GiveCoffee(staff)", "give.lua").ok);
  // The very cup that was added arrives at the drinker, and it leaves the player's list in the
  // same call, with no frame run in between.
  EXPECT_EQ(staff->drunk, cup);
  EXPECT_TRUE(world.player().Data().listCoffeeLogic.empty());
  // Swapping the two objects passes a valid component of the wrong kind. The script gets an error
  // that says what was expected.
  EXPECT_THAT(host->GlobalLuaEnv().Run(player + "p:AddCoffee(staff)", "bad.lua").error,
              ::testing::HasSubstr("a coffee cup expected"));
  EXPECT_THAT(host->GlobalLuaEnv().Run(player + "p:GiveCoffee(cup)", "bad.lua").error,
              ::testing::HasSubstr("a staff member who drinks coffee expected"));
}

}  // namespace
