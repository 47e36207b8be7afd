/*
 * Covers how GuideDataMgr remembers finished guides and decides when a guide may start. A trigger
 * passes over guides that are finished, running or already queued; the rest wait in a queue until
 * no guide runs and the camera is back in its normal view, and then a GuideStartEvent is raised.
 * That event is itself queued, so tests run a frame before they look at what started. Unlocks
 * reach the same trigger through GuideStartRules, which turns the facts of an unlock into guides
 * with delays. The rules are also tested alone, as a table of facts and expected guides.
 */
#include "game/playerdata/GuideDataMgr.h"

#include <deque>

#include <gtest/gtest.h>

#include "PlayerDataWorld.h"
#include "engine/framework/EventPool.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/camera/CameraFollow.h"
#include "game/camera/CameraFollowTypeChangedEvent.h"
#include "game/guide/GuideStartRules.h"
#include "game/playerdata/AreaUnlockEvent.h"
#include "game/playerdata/GuideStartEvent.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "support/TempDir.h"

namespace {

TEST(GuideDataMgr, FinishedGuidesAreRememberedAcrossRuns) {
  testsupport::TempDir dir;
  playerdatatest::PlayerDataWorld world(dir.path());
  game::GuideDataMgr& guides = world.StartManager().GuideDataMgr();
  EXPECT_FALSE(guides.IsFinishGuide(Msg::NewBie));
  guides.FinishGuideType(Msg::NewBie);
  guides.FinishGuideType(Msg::RestPos);
  EXPECT_TRUE(guides.BDirty());
  // Finishing a guide leaves the record to the regular device save; only clearing asks for one at
  // once. The 1.2 seconds below give that regular save time to happen before the restart.
  EXPECT_FALSE(guides.BNowSave());
  EXPECT_TRUE(guides.IsFinishGuide(Msg::NewBie));
  EXPECT_FALSE(guides.IsFinishGuide(Msg::CarryCoffee));
  world.RunSeconds(1.2f);

  game::GuideDataMgr& reloaded = world.StartManager().GuideDataMgr();
  EXPECT_TRUE(reloaded.IsFinishGuide(Msg::RestPos));
  ASSERT_EQ(reloaded.guideData().listfinishguide_size(), 2);
  EXPECT_EQ(reloaded.guideData().listfinishguide(0), Msg::NewBie);
}

TEST(GuideDataMgr, ClearingAsksForAnImmediateSave) {
  testsupport::TempDir dir;
  playerdatatest::PlayerDataWorld world(dir.path());
  game::GuideDataMgr& guides = world.StartManager().GuideDataMgr();
  guides.FinishGuideType(Msg::NewBie);
  guides.ClearGuideData();
  EXPECT_FALSE(guides.IsFinishGuide(Msg::NewBie));
  EXPECT_TRUE(guides.BDirty());
  EXPECT_TRUE(guides.BNowSave());
}

}  // namespace

// --- guide progress: the queue, the camera hold-back, the delays and the start rules ---

namespace {

using game::EntityType;
using Facts = game::GuideStartRules::PosUnlockFacts;

// The guide manager of a real player data manager, with the GuideStartEvents it raised (in
// the order delivered).
class GuideProgress : public testing::Test {
 protected:
  GuideProgress() : world(dir.path()), guides(world.StartManager().GuideDataMgr()) {
    handler = world.events().Subscribe(
        game::GuideStartEvent::EventId, [this](void*, const engine::GameEventArgs& e) {
          started.push_back(static_cast<const game::GuideStartEvent&>(e).guideType);
        });
  }
  // Members are destroyed in reverse order, so `started` goes before `world`. Without this, an
  // event delivered while the world shuts down could reach a handler that writes to a destroyed
  // vector.
  ~GuideProgress() override { world.events().Unsubscribe(game::GuideStartEvent::EventId, handler); }

  void Frame() { world.Frame(1.0f / 60.0f); }
  // Queues the report and runs the frame that delivers it. It does not change the camera, so a
  // test sets CurrInfoType to the same view first.
  void CameraReports(game::InfoType view) {
    auto* e = game::CameraFollowTypeChangedEvent::Create();
    e->currType = view;
    world.events().Fire(nullptr, e);
    Frame();
  }

  testsupport::TempDir dir;
  playerdatatest::PlayerDataWorld world;
  game::GuideDataMgr& guides;
  std::vector<Msg::GuideType> started;
  engine::EventPool::HandlerId handler = 0;
};

// Area0AddStaff finds nothing running and becomes the active guide at once, although its event
// arrives a frame later. CarryCoffee therefore has to queue, and repeated triggers of either add
// nothing.
TEST_F(GuideProgress, GuidesMetTogetherRunOneAfterTheOther) {
  guides.CheckTriggerGuide(Msg::Area0AddStaff);
  guides.CheckTriggerGuide(Msg::CarryCoffee);
  guides.CheckTriggerGuide(Msg::Area0AddStaff);  // running: not queued again
  guides.CheckTriggerGuide(Msg::CarryCoffee);    // queued: not queued twice
  Frame();
  EXPECT_EQ(started, std::vector<Msg::GuideType>{Msg::Area0AddStaff});
  EXPECT_EQ(guides.currActiveGuideType, Msg::Area0AddStaff);
  EXPECT_EQ(guides.queueWaitExecuteGuide, std::deque<Msg::GuideType>{Msg::CarryCoffee});

  for (int i = 0; i < 30; ++i) Frame();  // the second waits as long as the first runs
  EXPECT_EQ(started.size(), 1u);

  // Ending the running guide is what takes the next one from the queue; the frame after it
  // delivers the start event.
  guides.UnActiveGuide(Msg::None);  // the argument is not consulted
  Frame();
  EXPECT_EQ(started, (std::vector<Msg::GuideType>{Msg::Area0AddStaff, Msg::CarryCoffee}));
  EXPECT_EQ(guides.currActiveGuideType, Msg::CarryCoffee);
  EXPECT_TRUE(guides.queueWaitExecuteGuide.empty());
}

TEST_F(GuideProgress, AFinishedGuideIsNeverQueuedAgain) {
  guides.FinishGuideType(Msg::RestPos);
  guides.CheckTriggerGuide(Msg::RestPos);
  // An advanced unlock of area 0 normally starts RestPos, so this checks that the event's path
  // also respects the finished list.
  guides.OnAreaUnlockEvent(nullptr, [] {
    game::AreaUnlockEvent e;
    e.areaIndex = 0;
    e.bAdv = true;
    return e;
  }());
  Frame();
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(guides.currActiveGuideType, Msg::None);
  EXPECT_TRUE(guides.queueWaitExecuteGuide.empty());
  // Finishing twice keeps one entry.
  guides.FinishGuideType(Msg::RestPos);
  EXPECT_EQ(guides.guideData().listfinishguide_size(), 1);
}

TEST_F(GuideProgress, OnlyAreaZerosAdvancedPartStartsTheRestGuide) {
  struct Case {
    int area;
    bool adv;
    bool starts;
  };
  // The starting case comes last because `started` is not cleared between cases; an earlier start
  // would make the later checks of "nothing started" fail.
  for (const Case c :
       {Case{0, false, false}, Case{1, true, false}, Case{2, false, false}, Case{0, true, true}}) {
    game::AreaUnlockEvent e;
    e.areaIndex = c.area;
    e.bAdv = c.adv;
    guides.OnAreaUnlockEvent(nullptr, e);
    Frame();
    EXPECT_EQ(!started.empty(), c.starts) << "area " << c.area << (c.adv ? " advanced" : "");
  }
  EXPECT_EQ(started, std::vector<Msg::GuideType>{Msg::RestPos});
}

TEST_F(GuideProgress, AStationViewHoldsTheGuideBackUntilTheCameraIsBack) {
  engine::Scene scene("Camera");
  game::CameraFollow& camera =
      *scene.CreateGameObject("Main Camera")->AddComponent<game::CameraFollow>();
  // The manager is not handed this camera, so the test first makes sure that the static instance
  // is the one it steers.
  ASSERT_EQ(game::CameraFollow::Instance(), &camera);
  camera.CurrInfoType = game::InfoType::Area0Hr;
  guides.CheckTriggerGuide(Msg::UnlockHrAndManger);
  Frame();
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(guides.queueWaitExecuteGuide.size(), 1u);

  // A change of view is not enough to release the queue: the new view is still a station's, so the
  // guide stays held.
  camera.CurrInfoType = game::InfoType::Area0Manger;  // one special view to another
  CameraReports(game::InfoType::Area0Manger);
  EXPECT_TRUE(started.empty());

  camera.CurrInfoType = game::InfoType::Nor;
  CameraReports(game::InfoType::Nor);
  Frame();  // the start event is queued too
  EXPECT_EQ(started, std::vector<Msg::GuideType>{Msg::UnlockHrAndManger});
}

TEST_F(GuideProgress, DelayedGuidesTriggerWhenTheirTweenCompletes) {
  // The handler counts stay at 0, so the rules that count handlers ask for nothing and the delayed
  // guide is the only one expected.
  Facts hr;
  hr.type = EntityType::Hr;
  hr.area = 0;
  guides.OnPosUnlock(hr);  // Area0AddStaff after 15 s
  // Checked on both sides of the 15 seconds: nothing at 14.8, started by 15.2.
  world.RunSeconds(game::GuideDataMgr::kAddStaffDelay - 0.2f);
  EXPECT_TRUE(started.empty());
  world.RunSeconds(0.4f);
  EXPECT_EQ(started, std::vector<Msg::GuideType>{Msg::Area0AddStaff});
}

TEST_F(GuideProgress, ADelayEndsWithTheTriggersChecksOnly) {
  Facts third;  // the third handler of area 0 beside its HR station: UnlockArea1 in 3 s
  third.type = EntityType::ItemHandler;
  // Two handlers counted before this one, which makes the unlocked one the third.
  third.handlers[0] = 2;
  third.area0HasHrOrManger = true;
  guides.OnPosUnlock(third);
  Frame();
  ASSERT_EQ(started, std::vector<Msg::GuideType>{Msg::UnlockHrAndManger});
  // UnlockArea1 was not finished when its delay began, so only a check at the delay's end can stop
  // it.
  guides.FinishGuideType(Msg::UnlockArea1);  // finished while the delay runs
  world.RunSeconds(game::GuideDataMgr::kUnlockArea1Delay + 0.5f);
  // Were UnlockArea1 waiting behind the running guide, ending that guide would start it now.
  guides.UnActiveGuide(Msg::None);
  Frame();
  EXPECT_EQ(started, std::vector<Msg::GuideType>{Msg::UnlockHrAndManger});
  EXPECT_TRUE(guides.queueWaitExecuteGuide.empty());
}

// `name` becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. `asks` is in the expected order.
struct RuleCase {
  const char* name;
  Facts facts;
  std::vector<game::GuideStartRules::Ask> asks;
};

// Counts and flags not set here keep their defaults; with maxArea 0, only area 0 is open.
Facts At(EntityType type, int area, int maxArea = 0) {
  Facts f;
  f.type = type;
  f.area = area;
  f.maxUnlockArea = maxArea;
  return f;
}

std::vector<RuleCase> RuleCases() {
  using game::GuideDataMgr;
  std::vector<RuleCase> cases;
  // Area 0's second handler, whose entity is not shown yet when the event arrives.
  Facts second = At(EntityType::ItemHandler, 0);
  // Counts leave out the entity being unlocked: 1 here plus this handler makes the second.
  second.handlers[0] = 1;
  cases.push_back({"SecondHandlerOfArea0", second, {{Msg::UnlockHrAndManger, 0.0f}}});
  // The unlocked handler belongs to area 1, so area 0 stays at 1 handler and falls short of the
  // second.
  Facts otherArea = At(EntityType::ItemHandler, 1, 1);
  otherArea.handlers[0] = 1;
  cases.push_back({"HandlerOfArea1CountsNotForArea0", otherArea, {}});
  // `third` is changed step by step. Each push_back copies the facts, so later changes do not
  // touch cases already added.
  Facts third = second;
  third.handlers[0] = 2;
  cases.push_back({"ThirdHandlerWithoutHrOrManager", third, {{Msg::UnlockHrAndManger, 0.0f}}});
  third.area0HasHrOrManger = true;
  cases.push_back(
      {"ThirdHandlerBesideHr",
       third,
       {{Msg::UnlockHrAndManger, 0.0f}, {Msg::UnlockArea1, GuideDataMgr::kUnlockArea1Delay}}});
  third.maxUnlockArea = 1;
  cases.push_back({"ThirdHandlerOnceArea1IsOpen", third, {{Msg::UnlockHrAndManger, 0.0f}}});
  // area0HasHrOrManger is left false, yet UnlockArea1 is asked for: the HR station being unlocked
  // counts as present. It is no handler, so the count must already be 3.
  Facts hr0 = At(EntityType::Hr, 0);
  hr0.handlers[0] = 3;
  cases.push_back({"HrOfArea0",
                   hr0,
                   {{Msg::UnlockHrAndManger, 0.0f},
                    {Msg::UnlockArea1, GuideDataMgr::kUnlockArea1Delay},
                    {Msg::Area0AddStaff, GuideDataMgr::kAddStaffDelay}}});
  cases.push_back({"HrOfArea1",
                   At(EntityType::Hr, 1, 1),
                   {{Msg::Area1AddStaff, GuideDataMgr::kAddStaffDelay}}});
  // The same unlock as above with area 1 still closed asks for nothing.
  cases.push_back({"HrOfArea1BeforeArea1IsOpen", At(EntityType::Hr, 1, 0), {}});
  cases.push_back({"HrOfArea2",
                   At(EntityType::Hr, 2, 2),
                   {{Msg::Area2AddStaff, GuideDataMgr::kAddStaffDelay}}});
  // UnlockArea2 needs three handlers and a machine in area 1: 2 + 1 handlers here, beside one
  // machine.
  Facts area1 = At(EntityType::ItemHandler, 1, 1);
  area1.handlers[1] = 2;
  area1.machines[1] = 1;
  cases.push_back({"ThirdHandlerOfArea1", area1, {{Msg::UnlockArea2, 0.0f}}});
  // The other way round: three handlers stand already, and the unlocked machine is the first.
  // Moved to area 2 it no longer counts, which leaves area 1 without a machine.
  Facts machine1 = At(EntityType::NorItemMachine, 1, 1);
  machine1.handlers[1] = 3;
  cases.push_back({"FirstMachineOfArea1", machine1, {{Msg::UnlockArea2, 0.0f}}});
  machine1.area = 2;
  cases.push_back({"MachineOfArea2CountsNotForArea1", machine1, {}});
  return cases;
}

class GuideRules : public testing::TestWithParam<RuleCase> {};

TEST_P(GuideRules, AskForTheGuidesOfTheUnlockInTheirOrder) {
  const auto asks = game::GuideStartRules::ForPosUnlock(GetParam().facts);
  // The sizes must match before the loop indexes both lists. Comparing by position also fixes the
  // order, which decides what runs first when several guides are due together.
  ASSERT_EQ(asks.size(), GetParam().asks.size());
  for (size_t i = 0; i < asks.size(); ++i) {
    EXPECT_EQ(asks[i].guideType, GetParam().asks[i].guideType) << i;
    EXPECT_FLOAT_EQ(asks[i].delaySeconds, GetParam().asks[i].delaySeconds) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Unlocks, GuideRules, testing::ValuesIn(RuleCases()),
                         [](const testing::TestParamInfo<RuleCase>& i) { return i.param.name; });

}  // namespace
