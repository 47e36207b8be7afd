#include <gtest/gtest.h>

#include <string>

#include "../player/PlayerWorld.h"
#include "PbDataTable.pb.h"
#include "engine/bt/TaskFactory.h"
#include "engine/bt/Tree.h"
#include "engine/bt/TreeLoader.h"
#include "game/guide/GuideActions.h"
#include "game/player/PlayerEntityLogic.h"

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
