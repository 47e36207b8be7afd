// The staff's tree tasks on real trees, run by hired staff in the running game.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "HiredStaffWorld.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/bt/Blackboard.h"
#include "engine/scene/Transform.h"
#include "game/map/EntityLogic.h"
#include "game/map/coffee/CoffeeLogic.h"
#include "game/map/coffee/CoffeeMachineLogic.h"
#include "game/map/workstations/IMakerStaff.h"
#include "game/map/workstations/ItemHandlerLogic.h"
#include "game/map/workstations/NorItemMachineLogic.h"
#include "game/map/workstations/WorkstationScene.h"
#include "game/map/workstations/WorkerState.h"
#include "game/staff/CarryCoffeeStaffEntityLogic.h"
#include "game/staff/CarryItemStaffEntityLogic.h"
#include "game/staff/MakerStaffEntityLogic.h"

namespace hiredstafftest {
namespace {

using game::CarryItemStaffEntityLogic;
using game::EntityLogic;

// Runs small behavior trees on hired staff and checks both what the tasks write and what they do
// to the stations. A test opens positions, takes a staff member whose shipped tree is stopped,
// gives it one or two tasks through UseTree, and runs frames. Results come from the tree's last
// status, from blackboard entries such as the chosen station and the walk target, and from the
// station's own records. No tree here has a walking task, so a find task and the task after it can
// both finish in one frame.
constexpr int kMachine = 1;
constexpr int kHandler1 = 2;
constexpr int kHandler2 = 3;
constexpr int kHr = 6;

// Reads a blackboard entry as an EntityLogic. The pointer starts as null, so callers have
// something to test when the lookup fills in nothing.
EntityLogic* Entry(engine::bt::BehaviorTree& tree, const char* name) {
  EntityLogic* value = nullptr;
  tree.blackboard().Get(name, value);
  return value;
}

// The area-0 carrying staff member with its shipped tree stopped.
CarryItemStaffEntityLogic* HireOne(HiredStaffWorld& world) {
  // Relies on a fresh world in which no hiring upgrade was bought, where opening the station hires
  // exactly one. Any other count returns null, which callers must check.
  world.Unlock(kHr);
  const auto staff = world.Shown<CarryItemStaffEntityLogic>();
  if (staff.size() != 1) return nullptr;
  // The shipped tree would otherwise keep steering the same staff member until the test's tree
  // replaces it.
  staff[0]->behaviorTree->DisableBehavior();
  return staff[0];
}

// Puts `count` new goods on the handler at its main position. A count of 0 pushes nothing, which
// the {0, 0} case uses.
void FillHandler(game::ItemHandlerLogic& handler, int count) {
  const engine::Vector3 at = handler.GetMainGbPos();
  for (int i = 0; i < count; ++i)
    handler.PushItemRenderData(
        game::WorkstationScene::NewItem(0, ConfigPB::NorItem, game::ItemPosRotInfo(at),
                                        game::ItemPosRotInfo(at)),
        false);
}

// Goods waiting at kHandler1 and at kHandler2, then the position id that must be chosen.
struct HandlerCase {
  int waitingFirst;
  int waitingSecond;
  int chosen;
};

class FindItemHandlerTest : public ::testing::TestWithParam<HandlerCase> {};

// With 3 and 1 waiting the second handler wins; with 3 and 3, or none at either, the first does.
// The 1 and 4 case shows that the second is not simply preferred when the counts differ.
TEST_P(FindItemHandlerTest, FewestWaitingGoodsWinsAndTheFirstOnATie) {
  const HandlerCase& c = GetParam();
  HiredStaffWorld world;
  ASSERT_TRUE(world.InGame()) << world.StartupError();
  // Just the second handler is opened here. The first is dereferenced below without an Unlock, so
  // a fresh world must already show it.
  world.Unlock(kHandler2);
  CarryItemStaffEntityLogic* staff = HireOne(world);
  ASSERT_NE(staff, nullptr);
  // Their maker staff doze (the advanced part is locked): what waits stays.
  FillHandler(*world.LogicAs<game::ItemHandlerLogic>(kHandler1), c.waitingFirst);
  FillHandler(*world.LogicAs<game::ItemHandlerLogic>(kHandler2), c.waitingSecond);
  engine::bt::BehaviorTree& tree =
      world.UseTree(*staff, R"(<StaffActionFindItemHandler bInAdvArea="false"/>)");
  world.RunFrames(1);
  EXPECT_EQ(tree.lastStatus(), engine::bt::TaskStatus::Success);
  auto* chosen = dynamic_cast<game::ItemHandlerLogic*>(Entry(tree, "sharedItemHandlerEL"));
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->PosId(), c.chosen);
  engine::Vector3 target{0.0f};
  ASSERT_TRUE(tree.blackboard().Get("sharedTargetPos", target));
  // The comparison is exact, as the target must be the handler's own main position and not a point
  // near it.
  EXPECT_EQ(target, chosen->GetMainGbPos());
}

INSTANTIATE_TEST_SUITE_P(Choice, FindItemHandlerTest,
                         ::testing::Values(HandlerCase{0, 0, kHandler1},
                                           HandlerCase{3, 3, kHandler1},
                                           HandlerCase{3, 1, kHandler2},
                                           HandlerCase{1, 4, kHandler1}));

// Asks for the advanced part while nothing there has been opened. The task must still find
// kMachine and claim a point at it, instead of leaving the staff member without a target.
TEST(StaffTaskTest, AnAdvancedPartWithoutMachinesFallsBackToTheNormalPart) {
  HiredStaffWorld world;
  ASSERT_TRUE(world.InGame()) << world.StartupError();
  CarryItemStaffEntityLogic* staff = HireOne(world);
  ASSERT_NE(staff, nullptr);
  engine::bt::BehaviorTree& tree =
      world.UseTree(*staff, R"(<StaffActionFindItemMachine bInAdvArea="true"/>)");
  world.RunFrames(1);
  auto* machine = dynamic_cast<game::NorItemMachineLogic*>(Entry(tree, "sharedItemMachineEL"));
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ(machine->PosId(), kMachine);
  engine::Vector3 target{0.0f};
  ASSERT_TRUE(tree.blackboard().Get("sharedTargetPosition", target));
  int claimedHere = 0;
  for (const auto& point : machine->entityData->listStaffPosInfo)
    if (point.staffLogic == staff && point.pos == target) ++claimedHere;
  EXPECT_EQ(claimedHere, 1) << "the walk target is the claimed pick-up point";
}

// Seconds a never-full staff member waits at a machine, for the world's seed.
double WaitAtMachine(uint64_t seed) {
  HiredStaffWorld world(seed);
  EXPECT_TRUE(world.InGame()) << world.StartupError();
  CarryItemStaffEntityLogic* staff = HireOne(world);
  if (!staff) return -1.0;
  // A limit this high is not reached during the wait, so time is what ends it.
  staff->entityData->maxCollectCount = 1000;
  engine::bt::BehaviorTree& tree = world.UseTree(
      *staff, R"(<Sequence><StaffActionFindItemMachine/><StaffActionGetNorItem maxWaitTime="5"/></Sequence>)");
  int frames = 0;
  // The tree is not restarted on completion, so it becomes disabled once the sequence ends. The
  // limit of 1000 frames is about 16.7 s, so a staff member who never leaves fails the upper bound
  // instead of hanging the test.
  while (tree.IsBehaviorEnabled() && frames < 1000) {
    world.RunFrames(1);
    ++frames;
  }
  EXPECT_GT(staff->CarriedCount(ConfigPB::NorItem), 0) << "the machine served it meanwhile";
  auto* machine = world.LogicAs<game::NorItemMachineLogic>(kMachine);
  for (const auto& point : machine->entityData->listStaffPosInfo)
    EXPECT_EQ(point.staffLogic.get(), nullptr) << "the point is free once it leaves";
  return frames * HiredStaffWorld::kDt;
}

// Each world gets its own seed, and at least two of the four waits must differ. Waits are whole
// frames times kDt, so equal frame counts give equal doubles and the set merges them. The upper
// bound allows one frame past 6 s, the frame in which the end is noticed.
TEST(StaffTaskTest, AStaffThatNeverFillsLeavesAfterFiveToSixSeconds) {
  std::set<double> waits;
  for (uint64_t seed : {3u, 11u, 29u, 57u}) {
    const double wait = WaitAtMachine(seed);
    EXPECT_GT(wait, 5.0) << seed;
    EXPECT_LE(wait, 6.0 + HiredStaffWorld::kDt) << seed;
    waits.insert(wait);
  }
  EXPECT_GT(waits.size(), 1u) << "staff do not leave in step";
}

TEST(StaffTaskTest, AFullStaffLeavesTheMachineAtOnce) {
  HiredStaffWorld world;
  ASSERT_TRUE(world.InGame()) << world.StartupError();
  CarryItemStaffEntityLogic* staff = HireOne(world);
  ASSERT_NE(staff, nullptr);
  // Zero carried already meets a limit of zero, so both tasks must complete within the single
  // frame that follows.
  staff->entityData->maxCollectCount = 0;  // full with nothing
  engine::bt::BehaviorTree& tree = world.UseTree(
      *staff, R"(<Sequence><StaffActionFindItemMachine/><StaffActionGetNorItem/></Sequence>)");
  world.RunFrames(1);
  EXPECT_FALSE(tree.IsBehaviorEnabled());
  EXPECT_EQ(tree.lastStatus(), engine::bt::TaskStatus::Success);
}

TEST(StaffTaskTest, StoppingTheTreeWhileWaitingFreesThePickUpPoint) {
  HiredStaffWorld world;
  ASSERT_TRUE(world.InGame()) << world.StartupError();
  CarryItemStaffEntityLogic* staff = HireOne(world);
  ASSERT_NE(staff, nullptr);
  staff->entityData->maxCollectCount = 1000;
  engine::bt::BehaviorTree& tree = world.UseTree(
      *staff, R"(<Sequence><StaffActionFindItemMachine/><StaffActionGetNorItem/></Sequence>)");
  world.RunSeconds(1.0);
  auto* machine = world.LogicAs<game::NorItemMachineLogic>(kMachine);
  // Counts points that this staff member holds and is marked as having reached. A claim without
  // arrival does not count, so 1 means that the waiting has really begun.
  auto claims = [&] {
    int n = 0;
    for (const auto& point : machine->entityData->listStaffPosInfo)
      if (point.staffLogic == staff && point.bArrive) ++n;
    return n;
  };
  ASSERT_EQ(claims(), 1) << "waiting at its point";
  // The claim is checked straight after this call with no frame in between, so stopping the tree
  // must itself release the point.
  tree.DisableBehavior();
  EXPECT_EQ(claims(), 0);
  EXPECT_TRUE(machine->CanJoinStaffGetOut());
  // Taken after the stop. If the machine still served this staff member, the count would rise
  // during the next three seconds.
  const int carried = staff->CarriedCount(ConfigPB::NorItem);
  world.RunSeconds(3.0);
  EXPECT_EQ(staff->CarriedCount(ConfigPB::NorItem), carried) << "no more goods once it left";
}

// Area 1 with a workbench, the coffee machine and the coffee staff (tree stopped) carrying
// two cups.
class CoffeeTaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.InGame()) << world.StartupError();
    // The area comes first, then the three positions inside it. The carrier is looked up after
    // them and must be the only one of its kind.
    world.UnlockArea(1, false);
    world.Unlock(103);
    world.Unlock(105);
    world.Unlock(106);
    const auto staff = world.Shown<game::CarryCoffeeStaffEntityLogic>();
    ASSERT_EQ(staff.size(), 1u);
    carrier = staff[0];
    carrier->behaviorTree->DisableBehavior();
    // Gives the machine time to have coffee ready, so the three frames between joining and leaving
    // are enough to hand over two cups.
    world.RunSeconds(7.0);
    auto* machine = world.LogicAs<game::CoffeeMachineLogic>(105);
    machine->JoinStaffGetCoffee(carrier);
    world.RunFrames(3);
    machine->LeaveStaffGetCoffee();
    ASSERT_EQ(carrier->CoffeeCount(), 2);
    // Keeps the seat order, so makers[0] sits at the first seat; the test of who is served first
    // depends on this.
    for (const auto& seat : world.LogicAs<game::ItemHandlerLogic>(103)->GetArrMakerStaffLogic())
      makers.push_back(dynamic_cast<game::MakerStaffEntityLogic*>(seat->StaffEntityLogic()));
    ASSERT_EQ(makers.size(), 2u);
  }

  HiredStaffWorld world;
  game::CarryCoffeeStaffEntityLogic* carrier = nullptr;
  std::vector<game::MakerStaffEntityLogic*> makers;
};

// Finds a maker and serves it in the same pass, with no walk between the two tasks.
constexpr const char* kServeTree =
    R"(<Sequence><StaffActionFindNeedCoffeeMaker/><ActionPutCoffee/></Sequence>)";

// Nobody needs coffee this early, so the sequence must succeed without spending a cup. Twelve
// rounds make it unlikely that an even choice misses one of the two makers (1 in 2048), and the
// fixed seed gives the same picks on each run.
TEST_F(CoffeeTaskTest, WithNobodyInNeedItVisitsARandomMakerAndKeepsItsCups) {
  std::set<EntityLogic*> visited;
  for (int round = 0; round < 12; ++round) {
    // The tree stops after one pass, so every round sets it up again.
    engine::bt::BehaviorTree& tree = world.UseTree(*carrier, kServeTree);
    world.RunFrames(1);
    EXPECT_EQ(tree.lastStatus(), engine::bt::TaskStatus::Success);
    EntityLogic* chosen = Entry(tree, "sharedMakerStaffEL");
    EXPECT_TRUE(chosen == makers[0] || chosen == makers[1]);
    visited.insert(chosen);
    engine::Vector3 target{0.0f};
    ASSERT_TRUE(tree.blackboard().Get("sharedTargetPosition", target));
    EXPECT_EQ(target, chosen->CachedTransform()->position());
  }
  EXPECT_EQ(visited.size(), 2u) << "both makers visited";
  EXPECT_EQ(carrier->CoffeeCount(), 2);
}

TEST_F(CoffeeTaskTest, AMakerInNeedIsServedFirst) {
  // Coffee mode: after 40 s of work both need coffee; the first in seat order is served.
  world.RunSeconds(41.0);
  // Both must be in need, or serving makers[0] would say nothing about the order.
  ASSERT_EQ(makers[0]->GetWorkerState(), game::WorkerState::NeedCoffee);
  ASSERT_EQ(makers[1]->GetWorkerState(), game::WorkerState::NeedCoffee);
  engine::bt::BehaviorTree& tree = world.UseTree(*carrier, kServeTree);
  world.RunFrames(1);
  EXPECT_EQ(Entry(tree, "sharedMakerStaffEL"), makers[0]);
  // One pass serves one maker: makers[0] drinks, makers[1] keeps waiting, and the carrier goes
  // from two cups to one.
  EXPECT_EQ(makers[0]->GetWorkerState(), game::WorkerState::DrinkCoffee);
  EXPECT_EQ(makers[1]->GetWorkerState(), game::WorkerState::NeedCoffee);
  EXPECT_EQ(carrier->CoffeeCount(), 1);
}

// With two cups the not-full condition fails and the Inverter turns that into success, so the
// sequence succeeds only if the carrier both has coffee and is full.
TEST_F(CoffeeTaskTest, TheCoffeeConditionsFollowTheCupsCarried) {
  engine::bt::BehaviorTree& tree = world.UseTree(
      *carrier,
      R"(<Sequence><StaffActionWhileCarryHasCoffee/><Inverter><StaffActionWhileCarryCoffeeNotFull/></Inverter></Sequence>)");
  world.RunFrames(1);
  EXPECT_EQ(tree.lastStatus(), engine::bt::TaskStatus::Success) << "two cups: has one, full";
  // Each call takes one cup off the carrier and switches it off; two calls leave none, so the
  // has-coffee condition must now fail.
  carrier->PopCoffeeLogic()->DeactivateCup();
  carrier->PopCoffeeLogic()->DeactivateCup();
  engine::bt::BehaviorTree& again =
      world.UseTree(*carrier, R"(<StaffActionWhileCarryHasCoffee/>)");
  world.RunFrames(1);
  EXPECT_EQ(again.lastStatus(), engine::bt::TaskStatus::Failure);
}

}  // namespace
}  // namespace hiredstafftest
