/*
 * Runs guide behaviour trees, written as short XML snippets, against real player data managers and
 * an event pool, and checks at which tick a task stops running. Graph turns a snippet into a tree,
 * data starts the player data on first use, FireNow supplies events, and Tick runs one world frame
 * before it ticks the tree. What a test does between two ticks is therefore what the second tick
 * judges. The later tests drive the guide's bouncing pointer in a scene of their own, with the
 * fixture's world advancing the time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "PbDataTable.pb.h"
#include "PlayerData.pb.h"
#include "PlayerDataWorld.h"
#include "engine/bt/TaskFactory.h"
#include "engine/bt/Tree.h"
#include "engine/bt/TreeLoader.h"
#include "engine/framework/EventPool.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/datatable/DTPlayer.h"
#include "game/guide/GuideActions.h"
#include "game/guide/GuideUiBeat.h"
#include "game/map/workstations/GuideMoneyPileEmptyEvent.h"
#include "game/player/GameCommonEvent.h"
#include "game/playerdata/GuideDataMgr.h"
#include "game/playerdata/GuideFinishEvent.h"
#include "game/playerdata/GuideStartEvent.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "support/TempDir.h"

namespace {

using engine::bt::TaskStatus;

// Guide graphs ticked by hand on the real player data managers and event pool; the Player
// table holds InitMoney 50.
class GuideGraph : public testing::Test {
 protected:
  static constexpr int kInitMoney = 50;

  // Task registration has to come before a graph is parsed, as the loader finds the guide's nodes
  // through the factory.
  GuideGraph() : world(dir.path()) {
    game::GuideActions::RegisterTasks(engine::bt::TaskFactory::Default());
    ConfigPB::Player* row = table.add_player();
    row->set_key("InitMoney");
    row->set_value(std::to_string(kInitMoney));
    // Built only once the row is in, since it is handed the table's rows here. Being declared
    // after table, it is also destroyed before it.
    player = std::make_unique<game::DTPlayer>(table.player());
  }

  // Starts the player data on the first call and later returns the same manager, so a test decides
  // when the data comes into being. The unlock test ticks once before calling it, to cover the
  // time without data.
  game::PlayerDataMgr& data() {
    if (!started) world.StartManager();
    started = true;
    return world.mgr();
  }

  // A graph of `body` (the children of one Sequence).
  std::unique_ptr<engine::bt::Tree> Graph(const std::string& body) {
    const std::string xml = R"(<root BTCPP_format="4"><BehaviorTree ID="T"><Sequence>)" + body +
                            "</Sequence></BehaviorTree></root>";
    engine::bt::TreeLoadResult loaded = engine::bt::TreeLoader::Parse(xml, "test graph");
    // A non-fatal check, because googletest's fatal ones cannot stand in a function that returns a
    // value. A snippet that fails to parse is reported here, and whatever tree the result holds is
    // still returned.
    EXPECT_TRUE(loaded.ok()) << loaded.error.ToString();
    return std::move(loaded.tree);
  }

  // Ticks once, after delivering the events fired so far.
  TaskStatus Tick(engine::bt::Tree& tree) {
    world.Frame(1.0f / 60.0f);
    return tree.Tick(1.0f / 60.0f);
  }

  void FireNow(engine::GameEventArgs* e) { world.events().FireNow(nullptr, e); }

  // Declared before world, whose constructor takes its path, and destroyed after it, so the
  // directory outlasts the world.
  testsupport::TempDir dir;
  playerdatatest::PlayerDataWorld world;
  ConfigPB::Table table;  // the rows the lookup reads
  std::unique_ptr<game::DTPlayer> player;
  bool started = false;
};

// Each row fires its events between two ticks of a new graph, so a name fired for one row cannot
// end the next. The whole name has to match: a longer and a shorter one leave the task running,
// and an unrelated event ahead of the right one does not spoil the wait.
TEST_F(GuideGraph, WaitCommonEventEndsOnlyOnItsOwnName) {
  struct Case {
    std::vector<std::string> fired;
    TaskStatus after;
  };
  const Case cases[] = {
      {{}, TaskStatus::Running},
      {{"HireOpened"}, TaskStatus::Success},
      {{"hireopened"}, TaskStatus::Running},  // case-sensitive
      {{"HireOpenedAgain", "Hire"}, TaskStatus::Running},
      {{"Other", "HireOpened"}, TaskStatus::Success},
  };
  for (const Case& c : cases) {
    auto graph = Graph(R"(<PlayerGuideActionWaitCommonEvent eventName="HireOpened"/>)");
    ASSERT_EQ(Tick(*graph), TaskStatus::Running);
    for (const std::string& name : c.fired) FireNow(game::GameCommonEvent::Create(name));
    EXPECT_EQ(Tick(*graph), c.after) << c.fired.size() << " events";
  }
}

// Two things end this wait: the pile's event, or gold earned up to InitMoney by the first tick. At
// 49 the task still waits; at 50 it succeeds at once without an event.
TEST_F(GuideGraph, WaitPickUpMoneyWaitsForTheEmptyPileUnlessTheMoneyCameBefore) {
  struct Case {
    int earnedBefore;
    bool pileEmpties;
    TaskStatus first;
    TaskStatus later;
  };
  const Case cases[] = {
      {0, false, TaskStatus::Running, TaskStatus::Running},
      {0, true, TaskStatus::Running, TaskStatus::Success},
      {kInitMoney - 1, false, TaskStatus::Running, TaskStatus::Running},
      {kInitMoney, false, TaskStatus::Success, TaskStatus::Success},  // an earlier run's pay
  };
  data();
  int earned = 0;
  for (const Case& c : cases) {
    // The manager lives through all rows, so only the difference is added: 0, 0, 49 and then 1
    // bring the total to 50. A row with less earnedBefore than the one above it would add a
    // negative amount.
    data().NormalDataMgr().AddGold(c.earnedBefore - earned);
    earned = c.earnedBefore;
    auto graph = Graph(R"(<PlayerGuideActionWaitPickUpMoney/>)");
    EXPECT_EQ(Tick(*graph), c.first) << "earned " << c.earnedBefore;
    // The wait is already over, so later is not compared for such a row.
    if (c.first == TaskStatus::Success) continue;
    if (c.pileEmpties) FireNow(game::GuideMoneyPileEmptyEvent::Create());
    EXPECT_EQ(Tick(*graph), c.later) << "earned " << c.earnedBefore;
  }
}

// One graph is kept through all the ticks, so the wait has to survive the start of the player data
// and notice it afterwards. Opening position 4 first shows that the task looks at its own posId
// and not at just any unlock.
TEST_F(GuideGraph, WaitUnlockPosRunsUntilThePositionIsOpen) {
  auto graph = Graph(R"(<PlayerGuideWaitUnlockPos posId="3"/>)");
  EXPECT_EQ(Tick(*graph), TaskStatus::Running);  // no player data yet
  data();
  EXPECT_EQ(Tick(*graph), TaskStatus::Running);
  data().PosUnlockDataMgr().UnlockPos(4);
  EXPECT_EQ(Tick(*graph), TaskStatus::Running);
  data().PosUnlockDataMgr().UnlockPos(3);
  EXPECT_EQ(Tick(*graph), TaskStatus::Success);
}

TEST_F(GuideGraph, FinishThenReleaseRecordsTheGuideAndStartsTheNextQueued) {
  game::GuideDataMgr& guides = data().GuideDataMgr();
  std::vector<std::string> seen;
  const auto onStart = world.events().Subscribe(
      game::GuideStartEvent::EventId, [&](void*, const engine::GameEventArgs& e) {
        seen.push_back("start " +
                       Msg::GuideType_Name(static_cast<const game::GuideStartEvent&>(e).guideType));
      });
  const auto onFinish = world.events().Subscribe(
      game::GuideFinishEvent::EventId, [&](void*, const engine::GameEventArgs& e) {
        seen.push_back("finish " + Msg::GuideType_Name(
                                       static_cast<const game::GuideFinishEvent&>(e).guideType));
      });
  // The first trigger becomes the active guide and the second has to queue, which is why
  // UnlockArea2 may start only after the other guide's finish.
  guides.CheckTriggerGuide(Msg::Area1AddStaff);
  guides.CheckTriggerGuide(Msg::UnlockArea2);
  auto graph = Graph(R"(<PlayerGuideActionFinishGuide guideType="Area1AddStaff"/>
                        <PlayerGuideActionUnActiveGuide guideType="Area1AddStaff"/>)");
  EXPECT_EQ(Tick(*graph), TaskStatus::Success);
  // Tick delivers events before it ticks the tree, so anything queued by the two actions needs
  // another frame to reach the handlers.
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(seen, (std::vector<std::string>{"start Area1AddStaff", "finish Area1AddStaff",
                                            "start UnlockArea2"}));
  EXPECT_TRUE(guides.IsFinishGuide(Msg::Area1AddStaff));
  EXPECT_TRUE(guides.BDirty());
  EXPECT_EQ(guides.currActiveGuideType, Msg::UnlockArea2);
  // The handlers hold seen by reference and the event pool belongs to the fixture, which outlives
  // this body, so they must be taken off before seen goes.
  world.events().Unsubscribe(game::GuideStartEvent::EventId, onStart);
  world.events().Unsubscribe(game::GuideFinishEvent::EventId, onFinish);
}

// Bad values are refused while the graph is parsed, before any tick. Guide types match by exact
// case and may also be given as a number, whereas infoType="8" is refused. Max is refused although
// the enum has it, and guideType cannot be left out.
TEST_F(GuideGraph, GraphsNameGuidesCameraViewsAndEasingsByName) {
  struct Case {
    const char* node;
    bool loads;
  };
  const Case cases[] = {
      {R"(<PlayerGuideActionFinishGuide guideType="NewBie"/>)", true},
      {R"(<PlayerGuideActionFinishGuide guideType="1"/>)", true},
      {R"(<PlayerGuideActionFinishGuide guideType="Newbie"/>)", false},
      {R"(<PlayerGuideActionFinishGuide guideType="Max"/>)", false},
      {R"(<PlayerGuideActionFinishGuide/>)", false},
      {R"(<PlayerGuideActionMoveCameraToPlayer time="1" ease="OutBack" infoType="Area1Hr"/>)",
       true},
      {R"(<PlayerGuideActionMoveCameraToPlayer ease="Wobbly"/>)", false},
      {R"(<PlayerGuideActionMoveCameraToPlayer infoType="8"/>)", false},
      {R"(<PlayerGuideActionWaitCommonEvent eventName="A" colour="red"/>)", false},
  };
  for (const Case& c : cases) {
    // The node is itself the tree's root here, with no Sequence around it. A failed load is an
    // expected result for some rows, so Graph, which reports one as a test failure, cannot be
    // used.
    const std::string xml = std::string(R"(<root BTCPP_format="4"><BehaviorTree ID="T">)") +
                            c.node + "</BehaviorTree></root>";
    EXPECT_EQ(engine::bt::TreeLoader::Parse(xml, "case").ok(), c.loads) << c.node;
  }
}

}  // namespace

namespace {

// The guide's pointer: up to startPos + targetOffset and back, again and again while enabled,
// from where it stood when it was created.
TEST_F(GuideGraph, APointerBouncesWhileEnabledAndRestartsFromWhereItWasMade) {
  engine::Scene scene("Pointer");
  engine::GameObject* arrow = scene.CreateGameObject("Arrow");
  arrow->transform()->SetLocalPosition(engine::Vector3(2.0f, 1.0f, 3.0f));
  auto* beat = arrow->AddComponent<game::GuideUiBeat>();
  beat->targetOffset = engine::Vector3(0.0f, 0.5f, 0.0f);
  beat->toTargetTime = 0.5f;
  beat->toStartTime = 0.25f;
  beat->moveToTargetEase = beat->moveToStartEase = engine::Ease::Linear;
  // Enabled once more so the loop starts with the fields above.
  beat->SetEnabled(false);
  beat->SetEnabled(true);
  EXPECT_EQ(beat->startPos, engine::Vector3(2.0f, 1.0f, 3.0f));

  // Time adds up over the calls: each continues the bounce from where the last one left it, in
  // steps of 0.01 s.
  auto heightAfter = [&](float seconds) {
    world.RunSeconds(seconds, 1.0f / 100.0f);
    return arrow->transform()->localPosition().y;
  };
  // Half of the 0.5 s leg covers half of the 0.5 offset: 1.0 + 0.25. The way back takes 0.25 s and
  // so moves 0.02 a frame; the 0.03 tolerance leaves room for a leg that starts one frame late.
  EXPECT_NEAR(heightAfter(0.25f), 1.25f, 0.03f);  // half-way up
  EXPECT_NEAR(heightAfter(0.25f), 1.5f, 0.03f);   // at the target
  EXPECT_NEAR(heightAfter(0.25f), 1.0f, 0.03f);   // back at the start, faster
  // Then without end: over 3 s, four more rounds of 0.75 s (each leg starts in the frame
  // after the last one ended), between the start and the target.
  float low = 10.0f, high = -10.0f;
  // A top is counted at the first lower height after a rise. In these 3 s the tops fall near 0.5,
  // 1.25, 2.0 and 2.75 s.
  int tops = 0;
  bool rising = true;
  float last = arrow->transform()->localPosition().y;
  for (int frame = 0; frame < 300; ++frame) {
    const float y = heightAfter(0.01f);
    low = std::min(low, y);
    high = std::max(high, y);
    if (rising && y < last) ++tops;
    // An unchanged height counts as rising, so a frame that rests at the top does not hide the
    // fall after it.
    rising = y >= last;
    last = y;
  }
  EXPECT_NEAR(low, 1.0f, 0.02f);
  EXPECT_NEAR(high, 1.5f, 0.02f);
  EXPECT_EQ(tops, 4);

  beat->SetEnabled(false);
  const float stopped = heightAfter(0.3f);
  EXPECT_NEAR(heightAfter(0.3f), stopped, 1e-5f);  // no tween moves it any more
  beat->SetEnabled(true);
  // Read before another frame runs: enabling itself must put the arrow back at startPos, from
  // wherever it was stopped.
  EXPECT_NEAR(arrow->transform()->localPosition().y, 1.0f, 1e-5f);
  EXPECT_NEAR(heightAfter(0.25f), 1.25f, 0.03f);
}

// A guide attaches its arrow to a worker while the arrow is hidden, then shows it: the arrow
// bounces over the worker, not where the scene put it; hidden and shown again in place, it
// starts again from there.
TEST_F(GuideGraph, APointerPutElsewhereWhileHiddenBouncesWhereItWasPut) {
  engine::Scene scene("Pointer");
  engine::GameObject* arrow = scene.CreateGameObject("Arrow");
  arrow->transform()->SetLocalPosition(engine::Vector3(0.0f, 2.0f, 0.0f));
  auto* beat = arrow->AddComponent<game::GuideUiBeat>();
  beat->targetOffset = engine::Vector3(0.0f, 0.5f, 0.0f);
  beat->moveToTargetEase = beat->moveToStartEase = engine::Ease::Linear;
  arrow->SetActive(false);
  arrow->transform()->SetLocalPosition(engine::Vector3(24.0f, 2.4f, -6.0f));
  arrow->SetActive(true);
  EXPECT_EQ(beat->startPos, engine::Vector3(24.0f, 2.4f, -6.0f));
  // The leg times keep their defaults in this test, so the 1.2 s sampled here must be long enough
  // for a whole rise at those times.
  float low = 10.0f, high = -10.0f;
  for (int frame = 0; frame < 120; ++frame) {
    world.RunSeconds(0.01f, 1.0f / 100.0f);
    const engine::Vector3 at = arrow->transform()->localPosition();
    // The offset has only a height, so x must stay put; a jump back to the spot given at creation
    // would show as 0.
    EXPECT_FLOAT_EQ(at.x, 24.0f);
    low = std::min(low, at.y);
    high = std::max(high, at.y);
  }
  EXPECT_NEAR(low, 2.4f, 0.03f);
  EXPECT_NEAR(high, 2.9f, 0.03f);
  // Hidden during the bounce and not moved by anyone else, the arrow must not take a raised height
  // for its new start, or it could climb with each hiding. The comparison is exact because no
  // frame runs in between.
  arrow->SetActive(false);
  arrow->SetActive(true);
  EXPECT_EQ(beat->startPos, engine::Vector3(24.0f, 2.4f, -6.0f));
  EXPECT_EQ(arrow->transform()->localPosition(), engine::Vector3(24.0f, 2.4f, -6.0f));
}

}  // namespace
