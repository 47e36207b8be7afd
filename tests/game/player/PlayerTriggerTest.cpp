/*
 * Checks how the player interacts with trigger volumes it walks into: pick-up points it joins and
 * leaves, and drop points that take its goods. Each test places a volume on the player's walking
 * line, loads the player and walks for a set time, so the end position follows from speed and
 * duration. The volumes are small recording components whose counters and lists are read
 * afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PlayerWorld.h"
#include "engine/framework/ReferencePool.h"
#include "engine/framework/SceneManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/player/AreaItemRenderData.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/IPlayerGetOutStation.h"
#include "game/player/IPlayerPutItemReceiver.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/player/PlayerMark.h"
#include "game/procedure/GameEntry.h"

namespace {

using game::PlayerEntityLogic;
using playertest::PlayerWorld;

// A machine's pick-up volume as the player meets it.
class PickUpVolume : public engine::Component, public game::IPlayerGetOutStation {
 public:
  // Counting the calls as well as keeping the pointer exposes a repeated join during one visit.
  void JoinPlayerGetOut(PlayerEntityLogic* player) override {
    joined = player;
    ++joins;
  }
  void LeavePlayerGetOut() override {
    joined = nullptr;
    ++leaves;
  }
  bool ShowsPlayerCapacity() const override { return true; }
  PlayerEntityLogic* joined = nullptr;
  int joins = 0;
  int leaves = 0;
};

// A handler's drop volume that keeps what it is given.
class DropVolume : public engine::Component, public game::IPlayerPutItemReceiver {
 public:
  // Records pushed here belong to this volume, so it must give them back to the pool when it is
  // destroyed.
  ~DropVolume() override {
    for (game::AreaItemRenderData* r : taken) engine::ReferencePool::Release(r);
  }
  // Matches the type that Fill loads; with another type the drop tests would have nothing to hand
  // over.
  ConfigPB::ItemType PlayerPutItemType() const override { return ConfigPB::NorItem; }
  void PushPlayerItem(game::AreaItemRenderData* record) override { taken.push_back(record); }
  std::vector<game::AreaItemRenderData*> taken;
};

// Centres a 2-unit trigger box on the walking line z = 2, so a volume at x = 5 spans 4 to 6. The
// scene object owns the returned component.
template <typename T>
T* AddVolume(const char* name, float x) {
  engine::Scene& scene = game::GameEntry::Scene().PersistentScene();
  engine::GameObject* object = scene.CreateGameObject(name);
  object->transform()->SetPosition(engine::Vector3(x, 1.0f, 2.0f));
  auto* box = object->AddComponent<engine::BoxCollider>();
  box->SetSize(engine::Vector3(2.0f, 2.0f, 2.0f));
  box->SetTrigger(true);
  return object->AddComponent<T>();
}

class PlayerTriggerTest : public testing::Test {
 protected:
  // Turns seconds into 60 Hz frames, giving 5 units per second of walking, and ends with a stop so
  // the player is standing on return.
  void Walk(engine::Vector2 dir, float seconds) {
    const int frames = static_cast<int>(seconds * 60.0f);
    for (int i = 0; i < frames; ++i) {
      world.gamePlay().RefreshPlayerMoveDir(dir);
      world.RunFrames(1);
    }
    world.gamePlay().StopPlayerMove();
  }
  // A failed assertion leaves only this helper, so the calling test carries on with fewer items.
  void Fill(int normalItems) {
    for (int i = 0; i < normalItems; ++i) {
      player->Data().CollectItemCD = 0.0f;
      ASSERT_TRUE(player->CheckAddItemRenderData(ConfigPB::NorItem));
      player->AddItemRenderData(PlayerWorld::MakeRecord(ConfigPB::NorItem), 0);
    }
  }

  PlayerWorld world;
  // Must stay below world, whose construction it depends on; the character is therefore shown
  // before a test adds its volume.
  PlayerEntityLogic* player = &world.ShowPlayer();
};

TEST_F(PlayerTriggerTest, WalkingThroughAPickUpVolumeJoinsAndLeaves) {
  PickUpVolume* machine = AddVolume<PickUpVolume>("Machine", 5.0f);
  Fill(playertest::kArea0Capacity);
  engine::GameObject* full = player->playerMark->CapacityMax;
  // Switched off first, so that finding it active later must come from entering the volume.
  full->SetActive(false);
  Walk(engine::Vector2(1.0f, 0.0f), 1.0f);  // to x = 5, inside
  EXPECT_EQ(machine->joins, 1);
  EXPECT_EQ(machine->joined, player);
  EXPECT_TRUE(full->activeSelf()) << "a full player shows the indicator at a machine";
  Walk(engine::Vector2(1.0f, 0.0f), 0.8f);  // to x = 9, out
  EXPECT_EQ(machine->leaves, 1);
  EXPECT_EQ(machine->joined, nullptr);
  EXPECT_FALSE(full->activeSelf());
}

TEST_F(PlayerTriggerTest, DropsOnlyAfterStoppingInTheVolume) {
  DropVolume* handler = AddVolume<DropVolume>("Handler", -5.0f);
  Fill(4);
  Walk(engine::Vector2(-1.0f, 0.0f), 1.0f);  // walks in and stops at x = -5
  // Taken before the standing time starts, to separate drops made on the move from those made at
  // rest.
  const size_t droppedWhileWalking = handler->taken.size();
  // Four items need about 0.2 s, so half a second leaves room to spare.
  world.RunSeconds(0.5);  // 0.05 s per item once standing
  EXPECT_EQ(droppedWhileWalking, 0u);
  EXPECT_EQ(handler->taken.size(), 4u);
  EXPECT_EQ(player->GetItemRenderDataCount(ConfigPB::NorItem), 0);
}

// Crossing the 2-unit box takes about 0.4 s, long enough for four drops at 0.05 s each, so an
// empty list shows that moving, not lack of time, prevents them.
TEST_F(PlayerTriggerTest, PassingThroughWithoutStoppingDropsNothing) {
  DropVolume* handler = AddVolume<DropVolume>("Handler", -5.0f);
  Fill(4);
  Walk(engine::Vector2(-1.0f, 0.0f), 1.8f);  // through to x = -9
  world.RunSeconds(0.5);
  EXPECT_TRUE(handler->taken.empty());
  EXPECT_EQ(player->GetItemRenderDataCount(ConfigPB::NorItem), 4);
}

}  // namespace
