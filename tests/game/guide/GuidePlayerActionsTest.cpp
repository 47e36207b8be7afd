#include <gtest/gtest.h>

#include <string>

#include "../player/PlayerWorld.h"
#include "PbDataTable.pb.h"
#include "engine/bt/Blackboard.h"
#include "engine/bt/TaskFactory.h"
#include "engine/bt/Tree.h"
#include "engine/bt/TreeLoader.h"
#include "engine/framework/SceneManager.h"
#include "engine/nav/NavFloor.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/guide/GuideActions.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/procedure/GameEntry.h"

namespace {

using engine::bt::TaskStatus;

std::unique_ptr<engine::bt::Tree> Graph(const std::string& node) {
  game::GuideActions::RegisterTasks(engine::bt::TaskFactory::Default());
  const std::string xml =
      R"(<root BTCPP_format="4"><BehaviorTree ID="T">)" + node + "</BehaviorTree></root>";
  engine::bt::TreeLoadResult loaded = engine::bt::TreeLoader::Parse(xml, "test graph");
  EXPECT_TRUE(loaded.ok()) << loaded.error.ToString();
  return std::move(loaded.tree);
}

// The first loop's wait on the real character's carried stack: only goods count, and the
// wait ends in the frame the fifth arrives.
TEST(GuidePlayerActions, WaitCollectItemCountsCarriedGoodsOnly) {
  struct Case {
    int goods;
    int advanced;
    TaskStatus status;
  };
  const Case cases[] = {
      {0, 0, TaskStatus::Running}, {4, 0, TaskStatus::Running}, {4, 3, TaskStatus::Running},
      {5, 0, TaskStatus::Success}, {5, 2, TaskStatus::Success}, {0, 5, TaskStatus::Running},
  };
  for (const Case& c : cases) {
    playertest::PlayerWorld world;
    auto graph = Graph(R"(<PlayerGuideWaitCollectItem/>)");
    EXPECT_EQ(graph->Tick(1.0f / 60.0f), TaskStatus::Running) << "no character yet";
    game::PlayerEntityLogic& player = world.ShowPlayer();
    for (int i = 0; i < c.advanced; ++i)
      player.AddItemRenderData(playertest::PlayerWorld::MakeRecord(ConfigPB::AdvItem), 0);
    for (int i = 0; i < c.goods; ++i)
      player.AddItemRenderData(playertest::PlayerWorld::MakeRecord(ConfigPB::NorItem), 0);
    ASSERT_EQ(player.GetItemRenderDataCount(ConfigPB::NorItem), c.goods);
    EXPECT_EQ(graph->Tick(1.0f / 60.0f), c.status)
        << c.goods << " goods, " << c.advanced << " advanced";
  }
}

}  // namespace

namespace {

// The player world's scene with a walkable floor baked under the character's area.
void BakeFloor() {
  engine::Scene& scene = game::GameEntry::Scene().PersistentScene();
  engine::GameObject* floor = scene.CreateGameObject("GuideFloor");
  floor->transform()->SetPosition(engine::Vector3(0.0f, -0.1f, 0.0f));
  floor->transform()->SetLocalScale(engine::Vector3(40.0f, 0.2f, 40.0f));
  floor->AddComponent<engine::NavFloor>();
  std::string error;
  ASSERT_TRUE(game::GameEntry::Services().nav->Bake(scene, &error)) << error;
}

TEST(GuidePlayerActions, MovePlayerEndsOnlyBelowAQuarterUnitToGo) {
  struct Case {
    float distance;
    TaskStatus status;
  };
  // The character's agent does not move (speed 0): what is left is the distance asked for.
  for (const Case c : {Case{0.2f, TaskStatus::Success}, Case{0.25f, TaskStatus::Running},
                       Case{0.4f, TaskStatus::Running}}) {
    playertest::PlayerWorld world;
    game::PlayerEntityLogic& player = world.ShowPlayer();
    BakeFloor();
    auto* agent = player.gameObject()->GetComponent<engine::NavMeshAgent>();
    ASSERT_NE(agent, nullptr) << "the player prefab has no navigation agent";
    agent->SetSpeed(0.0f);
    auto graph = Graph(R"(<PlayerGuideActionMovePlayer targetPos="{target}"/>)");
    const engine::Vector3 at = player.transform()->position();
    graph->blackboard().Set("target", at + engine::Vector3(c.distance, 0.0f, 0.0f));
    TaskStatus status = TaskStatus::Running;
    for (int frame = 0; frame < 30 && status == TaskStatus::Running; ++frame) {
      status = graph->Tick(1.0f / 60.0f);
      world.RunFrames(1);
    }
    EXPECT_EQ(status, c.status) << c.distance << " to go";
    EXPECT_EQ(agent->enabled(), c.status == TaskStatus::Running) << c.distance << " to go";
  }
}

// The shipped character carries the agent the guide walks it on: resting while the joystick
// walks the body, at the table's walking speed (MoveSpeed 500: 5 units a second), and walked
// to the point by the guide, where it rests again.
TEST(GuidePlayerActions, MovePlayerWalksTheShippedCharacterToThePoint) {
  playertest::PlayerWorld world;
  game::PlayerEntityLogic& player = world.ShowPlayer();
  BakeFloor();
  auto* agent = player.gameObject()->GetComponent<engine::NavMeshAgent>();
  ASSERT_NE(agent, nullptr) << "the player prefab has no navigation agent";
  EXPECT_FALSE(agent->enabled());
  EXPECT_FLOAT_EQ(agent->speed(), 5.0f);

  auto graph = Graph(R"(<PlayerGuideActionMovePlayer targetPos="{target}"/>)");
  const engine::Vector3 from = player.transform()->position();
  const engine::Vector3 target = from + engine::Vector3(3.0f, 0.0f, -2.0f);
  graph->blackboard().Set("target", target);
  TaskStatus status = TaskStatus::Running;
  int frames = 0;
  for (; frames < 300 && status == TaskStatus::Running; ++frames) {
    status = graph->Tick(1.0f / 60.0f);
    world.RunFrames(1);
  }
  ASSERT_EQ(status, TaskStatus::Success);
  const engine::Vector3 at = player.transform()->position();
  EXPECT_LT(glm::distance(engine::Vector2(at.x, at.z), engine::Vector2(target.x, target.z)),
            0.25f + 1e-3f);
  // About 3.6 units at 5 a second, with the agent's speed-up: well under two seconds.
  EXPECT_GT(frames, 35);
  EXPECT_LT(frames, 120);
  EXPECT_FALSE(agent->enabled());
}

// A staff member sent to a walking player aims again every 0.25 s while far, and ends within
// finishDistance of the player once the player stands.
TEST(GuidePlayerActions, MoveStaffFollowsAWalkingPlayerAndEndsBesideIt) {
  playertest::PlayerWorld world;
  game::PlayerEntityLogic& player = world.ShowPlayer();
  BakeFloor();
  engine::GameObject* staff =
      game::GameEntry::Scene().PersistentScene().CreateGameObject("GuideStaff");
  staff->transform()->SetPosition(player.transform()->position() + engine::Vector3(-6, 0, 0));
  auto* agent = staff->AddComponent<engine::NavMeshAgent>();
  auto graph = Graph(
      R"(<PlayerGuideActionMoveStaff tsTarget="{staff}" bMoveToPlayer="true" offset="0;0;-1" finishDistance="1"/>)");
  graph->blackboard().Set("staff", staff->transform());

  world.gamePlay().RefreshPlayerMoveDir(engine::Vector2(1.0f, 0.0f));  // walking away at 5/s
  int aims = 0;
  engine::Vector3 aimed(1e9f);
  TaskStatus status = TaskStatus::Running;
  const int frames = 120;  // 2 s
  for (int frame = 0; frame < frames && status == TaskStatus::Running; ++frame) {
    status = graph->Tick(1.0f / 60.0f);
    if (agent->destination() != aimed) {
      ++aims;
      aimed = agent->destination();
    }
    world.RunFrames(1);
  }
  EXPECT_EQ(status, TaskStatus::Running);
  EXPECT_NEAR(aims, 1 + frames / 15, 1) << "the first aim, then one every 0.25 s";
  EXPECT_NEAR(aimed.x, player.transform()->position().x, 5.0f * 0.25f + 0.2f);

  world.gamePlay().StopPlayerMove();
  for (int frame = 0; frame < 600 && status == TaskStatus::Running; ++frame) {
    status = graph->Tick(1.0f / 60.0f);
    world.RunFrames(1);
  }
  ASSERT_EQ(status, TaskStatus::Success);
  const engine::Vector3 p = player.transform()->position();
  const engine::Vector3 s = staff->transform()->position();
  EXPECT_TRUE(glm::distance(s, p) <= 1.0f + 1e-3f ||
              glm::distance(s, p + engine::Vector3(0, 0, -1)) <= 1.0f + 1e-3f);
  EXPECT_FALSE(agent->enabled());
}

}  // namespace
