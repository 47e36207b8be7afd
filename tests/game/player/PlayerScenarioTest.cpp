/*
 * Drives the player character through a headless world and checks what its movement does to the
 * visible areas, the carried goods and the upgrade values. The fixture subscribes to three player
 * events before any character is shown, and its handlers append to shared records that the tests
 * compare after running frames. Movement comes from a stick direction sent to the play manager
 * each frame, so position, area changes and events all arise from the normal frame loop. A test
 * must show the player before it steers through the world.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PlayerWorld.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/SceneManager.h"
#include "engine/scene/ObjectRef.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/player/EntityItemsRenderer.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/IPlayerCoffeeCup.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/player/PlayerEntityOnShowEvent.h"
#include "game/player/PlayerEntityRefreshPosEvent.h"
#include "game/player/PlayerEntityViewAreaRefreshEvent.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameEntry.h"

namespace {

using game::PlayerEntityLogic;
using playertest::PlayerWorld;

// Keeps the last attach transform and whether the cup was switched off, so the border walk can
// tell a cup still carried from one dropped at the area change.
class RecordingCup : public engine::Trackable, public game::IPlayerCoffeeCup {
 public:
  void SetTargetAttachTransForm(engine::Transform* attach) override { this->attach = attach; }
  void DeactivateCup() override { deactivated = true; }
  engine::Transform* attach = nullptr;
  bool deactivated = false;
};

// The state is copied while the event is being handled, because the player's position and view
// flags have moved on by the time a test looks at them.
struct ViewRecord {
  int areaIndex;
  float x;
  // One flag per area, in area order: {true, false} shows area 0 alone, and {true, true} shows
  // both while crossing the border.
  std::vector<bool> view;
};

class PlayerScenarioTest : public testing::Test {
 protected:
  // Subscribing here, ahead of ShowPlayer, is what lets the tests count the events raised during
  // the show itself.
  void SetUp() override {
    engine::EventPool& events = game::GameEntry::Event();
    events.Subscribe(
        game::PlayerEntityViewAreaRefreshEvent::EventId,
        [this](void* sender, const engine::GameEventArgs& e) {
          // The sender arrives as an untyped pointer, so this cast holds only as long as the event
          // is fired with the player logic as its sender.
          auto* player = static_cast<PlayerEntityLogic*>(sender);
          views.push_back({static_cast<const game::PlayerEntityViewAreaRefreshEvent&>(e).areaIndex,
                           player->transform()->position().x, player->Data().CurrViewArea});
        });
    events.Subscribe(game::PlayerEntityOnShowEvent::EventId,
                     [this](void*, const engine::GameEventArgs&) { ++shows; });
    events.Subscribe(
        game::PlayerEntityRefreshPosEvent::EventId, [this](void*, const engine::GameEventArgs& e) {
          placed.push_back(static_cast<const game::PlayerEntityRefreshPosEvent&>(e).pos);
        });
  }

  // Walks +x with the stick's direction every frame, as the joystick's OnTouch does, until the
  // character passes `x` (or a time limit runs out).
  void WalkUntil(float x) {
    // At 60 frames a second and 5 units per second a step is about 0.083 units, so 600 frames
    // cover about 50 units, far beyond the targets used. The loop leaves the direction set; the
    // caller stops the player.
    for (int frame = 0; frame < 600 && world.player().transform()->position().x < x; ++frame) {
      world.gamePlay().RefreshPlayerMoveDir(engine::Vector2(1.0f, 0.0f));
      world.RunFrames(1);
    }
  }

  PlayerWorld world;
  std::vector<ViewRecord> views;
  std::vector<engine::Vector3> placed;
  int shows = 0;
};

// Walks from area 0 through the border zone into area 1, checking after each stage. Three view
// events are expected: the initial one, one on entering the zone and one on entering area 1.
TEST_F(PlayerScenarioTest, WalkingAcrossTheBorderChangesViewThenArea) {
  PlayerEntityLogic& player = world.ShowPlayer();
  EXPECT_EQ(shows, 1);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0], engine::Vector3(0.0f, 0.0f, 2.0f)) << "placed at area 0's born point";
  world.RunFrames(1);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].areaIndex, 0);
  EXPECT_EQ(views[0].view, (std::vector<bool>{true, false}));

  // Carry goods and a cup into the walk.
  for (int i = 0; i < 3; ++i) {
    // Resetting this before every check lets three items be added with no frames run in between.
    player.Data().CollectItemCD = 0.0f;
    ASSERT_TRUE(player.CheckAddItemRenderData(ConfigPB::NorItem));
    player.AddItemRenderData(PlayerWorld::MakeRecord(ConfigPB::NorItem), 0);
  }
  RecordingCup cup;
  // The test tables hold no coffee track for area 0, so the limit is raised by hand before a cup
  // can be carried.
  player.Data().MaxCarryCoffeeCount = 1;
  player.AddCoffee(&cup);
  EXPECT_EQ(cup.attach, player.Data().arrCoffeeAttachTs.at(0));
  EXPECT_TRUE(player.Data().tsCoffeePlate->gameObject()->activeSelf());

  // 12 lies in the middle of the border zone, so this stops before area 1 can begin at 14.
  WalkUntil(12.0f);
  ASSERT_EQ(views.size(), 2u) << "entering the border zone";
  // The recorded x is where the event fired, not where the walk ended, so it shows the change did
  // not come early.
  EXPECT_GT(views[1].x, 10.0f);
  EXPECT_EQ(views[1].areaIndex, 0) << "the area does not change in the border zone";
  EXPECT_EQ(views[1].view, (std::vector<bool>{true, true}));
  EXPECT_EQ(player.GetItemRenderDataCount(ConfigPB::NorItem), 3) << "items kept at the border";
  EXPECT_FALSE(cup.deactivated);
  EXPECT_EQ(player.Data().capacityBuffCfg->areaid(), 0);

  WalkUntil(16.0f);
  world.gamePlay().StopPlayerMove();
  ASSERT_EQ(views.size(), 3u) << "entering area 1";
  EXPECT_GT(views[2].x, 14.0f);
  EXPECT_EQ(views[2].areaIndex, 1);
  EXPECT_EQ(views[2].view, (std::vector<bool>{false, true}));
  EXPECT_EQ(player.Data().CurrAreaIndex, 1);
  EXPECT_EQ(player.GetItemRenderDataCount(ConfigPB::NorItem), 0) << "the stack is destroyed";
  EXPECT_EQ(player.Stack().areaIndex, 1);
  EXPECT_TRUE(cup.deactivated);
  EXPECT_TRUE(player.Data().listCoffeeLogic.empty());
  EXPECT_FALSE(player.Data().tsCoffeePlate->gameObject()->activeSelf());
  // Upgrade values of area 1.
  EXPECT_EQ(player.Data().capacityBuffCfg->areaid(), 1);
  EXPECT_EQ(player.Data().capacityBuffCfg->buffvalue(), playertest::kArea1Capacity);
  EXPECT_EQ(player.Data().ItemStackCfg->area(), 1);
  // Area 1's collect value of 150 milliseconds becomes 0.15 seconds.
  EXPECT_NEAR(player.Data().CollectItemInterval, 0.15f, 1e-6f);
  // The value set by hand above is replaced by level 0 of area 1's coffee track, which is 2.
  EXPECT_EQ(player.Data().MaxCarryCoffeeCount, 2);
  EXPECT_EQ(player.Data().CurrRowSpaceRemaining, 0) << "layout starts over";
  EXPECT_FLOAT_EQ(player.Data().CurrLength, 0.0f);

  // Standing still changes nothing more.
  world.RunSeconds(0.5);
  EXPECT_EQ(views.size(), 3u);
  EXPECT_NEAR(player.transform()->position().y, 0.0f, 1e-4f) << "vertical position frozen";
}

// The two waits fall on either side of the half second: 0.3 s after the show the object must
// exist, and at 0.7 s it must be gone.
TEST_F(PlayerScenarioTest, SplashIsRemovedHalfASecondAfterTheShow) {
  engine::Scene& scene = game::GameEntry::Scene().PersistentScene();
  ASSERT_NE(scene.Find(PlayerEntityLogic::kSplashObjectName), nullptr);
  world.ShowPlayer();
  world.RunSeconds(0.3);
  EXPECT_NE(scene.Find(PlayerEntityLogic::kSplashObjectName), nullptr) << "kept for 0.5 s";
  world.RunSeconds(0.4);
  EXPECT_EQ(scene.Find(PlayerEntityLogic::kSplashObjectName), nullptr);
}

TEST_F(PlayerScenarioTest, ShownInTheHighestUnlockedArea) {
  // The unlock has to come before ShowPlayer, since the starting area is settled when the
  // character is placed.
  world.playerData().PosUnlockDataMgr().UnlockArea(1, false);
  PlayerEntityLogic& player = world.ShowPlayer();
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0], engine::Vector3(24.0f, 0.0f, 2.0f));
  EXPECT_EQ(player.Data().CurrAreaIndex, 1);
  EXPECT_EQ(player.Stack().areaIndex, 1);
  EXPECT_EQ(player.Data().capacityBuffCfg->buffvalue(), playertest::kArea1Capacity);
  world.RunFrames(1);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].areaIndex, 1);
  EXPECT_EQ(views[0].view, (std::vector<bool>{false, true}));
}

TEST_F(PlayerScenarioTest, NoPlayerNoSteering) {
  // A separate manager that is never initialised has no character, so the steering call must
  // return without using one.
  game::GamePlayMgr mgr;
  mgr.RefreshPlayerMoveDir(engine::Vector2(1.0f, 0.0f));  // nothing shown yet: ignored
  EXPECT_EQ(mgr.GetPlayerEntityLogic(), nullptr);
}

}  // namespace
