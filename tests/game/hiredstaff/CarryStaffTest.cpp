// The carrying and coffee-carrying staff's own rules, on staff hired in the running game.
#include <gtest/gtest.h>

#include <vector>

#include "HiredStaffWorld.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/scene/Transform.h"
#include "game/map/coffee/CoffeeLogic.h"
#include "game/map/coffee/CoffeeMachineLogic.h"
#include "game/map/workstations/ItemHandlerLogic.h"
#include "game/map/workstations/NorItemMachineLogic.h"
#include "game/map/workstations/WorkstationScene.h"
#include "game/player/AreaItemRenderData.h"
#include "game/player/EntityItemsRenderer.h"
#include "game/staff/CarryCoffeeStaffEntityLogic.h"
#include "game/staff/CarryItemStaffEntityLogic.h"

namespace hiredstafftest {
namespace {

using game::CarryItemStaffEntityLogic;

constexpr int kHandler = 2;
constexpr int kMachine = 1;
// Unlocking this position is what brings the single carrying staff member the fixture works with.
constexpr int kHr = 6;

// One hired carrying staff member of area 0 standing still: its tree is stopped, so only the
// tests hand it goods.
class CarryStaffTest : public ::testing::Test {
 protected:
  // A fatal failure here makes the test framework skip the test body, so the tests may use
  // `carrier` without checking it. The world owns the staff member; the pointer is only borrowed.
  void SetUp() override {
    ASSERT_TRUE(world.InGame()) << world.StartupError();
    world.Unlock(kHr);
    const auto staff = world.Shown<CarryItemStaffEntityLogic>();
    ASSERT_EQ(staff.size(), 1u);
    carrier = staff[0];
    // With the tree running, the carrier would fetch and deliver goods by itself and upset the
    // counts the tests expect.
    carrier->behaviorTree->DisableBehavior();
  }

  game::AreaItemRenderData* NewGoods() {
    const engine::Vector3 at = carrier->CachedTransform()->position() + engine::Vector3(0, 1, 0);
    return game::WorkstationScene::NewItem(0, ConfigPB::NorItem, game::ItemPosRotInfo(at),
                                           game::ItemPosRotInfo(at));
  }
  // Hands it `count` goods with its collect countdown out of the way.
  void Give(int count) {
    // The countdown is cleared before each item because taking one starts it again. No frame runs
    // in between, so all the goods arrive at the same game time.
    for (int i = 0; i < count; ++i) {
      carrier->entityData->CollectItemCD = 0.0f;
      carrier->AddItemRenderData(NewGoods());
    }
  }

  HiredStaffWorld world;
  CarryItemStaffEntityLogic* carrier = nullptr;
};

TEST_F(CarryStaffTest, ReadsItsCapacityCadenceAndItemSizeFromTheTables) {
  // Shipped values of area 0: capacity 4, one item per 0.6 s, goods 0.45 long and 0.3 high,
  // hand-over every 0.2 s.
  EXPECT_EQ(carrier->entityData->maxCollectCount, 4);
  EXPECT_FLOAT_EQ(carrier->entityData->CollectItemInterval, 0.6f);
  EXPECT_FLOAT_EQ(carrier->entityData->itemSizeX, 0.45f);
  EXPECT_FLOAT_EQ(carrier->entityData->itemSizeY, 0.3f);
  EXPECT_FLOAT_EQ(carrier->entityData->putItemInterval, 0.2f);
  EXPECT_NE(carrier->entityItemsRenderer->attachTransform.get(), nullptr) << "ItemAttach child";
}

TEST_F(CarryStaffTest, CapacityThreeFillsUpAndRefusesTheFourth) {
  carrier->entityData->maxCollectCount = 3;
  std::vector<bool> accepted, full;
  for (int i = 0; i < 4; ++i) {
    // Clearing the countdown leaves capacity as the only reason for a refusal. Fullness is read
    // after the add: the third item makes it full, and the fourth is then refused.
    carrier->entityData->CollectItemCD = 0.0f;
    accepted.push_back(carrier->CheckAddItemRenderData());
    if (accepted.back()) carrier->AddItemRenderData(NewGoods());
    full.push_back(carrier->CheckFull());
  }
  EXPECT_EQ(accepted, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(full, (std::vector<bool>{false, false, true, true}));
  EXPECT_FALSE(carrier->CheckEmpty(ConfigPB::NorItem));
}

TEST_F(CarryStaffTest, CollectCountdownRefusesUntilItRunsOut) {
  carrier->entityData->CollectItemCD = 0.0f;
  carrier->AddItemRenderData(NewGoods());
  EXPECT_FALSE(carrier->CheckAddItemRenderData()) << "just took one";
  // The first wait ends 0.5 s after the item was taken, short of the 0.6 s interval; the second
  // brings it to 0.7 s. The countdown runs with the world's frames even though the tree is
  // stopped.
  world.RunSeconds(0.5);
  EXPECT_FALSE(carrier->CheckAddItemRenderData()) << "0.6 s between two items";
  world.RunSeconds(0.2);
  EXPECT_TRUE(carrier->CheckAddItemRenderData());
}

// Where one item of the stack should lie. The column is index / 40 and the row index % 40, and
// even rows are turned left: index 81 gives column 2, row 1, not turned left.
struct SlotCase {
  int index;  // 0-based: the item's count before it was taken
  int column;
  int row;
  bool turnedLeft;
};

class CarryStaffSlotTest : public CarryStaffTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(CarryStaffSlotTest, ColumnsOfFortyTurnedAlternately) {
  const SlotCase& c = GetParam();
  // The highest index, 81, needs 82 goods, far above the shipped capacity of 4.
  carrier->entityData->maxCollectCount = 100;
  Give(c.index + 1);
  const auto& stack = carrier->entityItemsRenderer->GetItemRenderData(ConfigPB::NorItem);
  ASSERT_EQ(static_cast<int>(stack.size()), c.index + 1);
  // The last item given is the one under test. For index 81 its offset is x = 0.45 * 2 = 0.9 and y
  // = 0.3 * 1 = 0.3.
  const engine::Vector3 rel = stack.back()->relativePos;
  EXPECT_FLOAT_EQ(rel.x, 0.45f * static_cast<float>(c.column));
  EXPECT_FLOAT_EQ(rel.y, 0.3f * static_cast<float>(c.row));
  // The z component carries the item's turn here, not a distance.
  EXPECT_FLOAT_EQ(rel.z, c.turnedLeft ? CarryItemStaffEntityLogic::rotLight
                                      : CarryItemStaffEntityLogic::rotRight);
  EXPECT_EQ(stack.back()->state, game::AreaItemRenderData::State::Flying);
}

INSTANTIATE_TEST_SUITE_P(Stack, CarryStaffSlotTest,
                         ::testing::Values(SlotCase{0, 0, 0, true}, SlotCase{1, 0, 1, false},
                                           SlotCase{39, 0, 39, false},
                                           // Item 41 starts the second column on the anchor.
                                           SlotCase{40, 1, 0, true},
                                           SlotCase{81, 2, 1, false}));

// `handed` is the total after all the calls, not the number per call.
struct PutCase {
  float step;  // seconds per call
  int calls;
  int handed;
};

class CarryStaffPutTest : public CarryStaffTest, public ::testing::WithParamInterface<PutCase> {};

TEST_P(CarryStaffPutTest, OneItemPerIntervalCarryingTheOvershoot) {
  const PutCase& c = GetParam();
  carrier->entityData->maxCollectCount = 50;
  // Thirty goods outlast every case, the largest of which hands over six, so an empty stack never
  // limits the count.
  Give(30);
  auto* handler = world.LogicAs<game::ItemHandlerLogic>(kHandler);
  ASSERT_NE(handler, nullptr);
  // Time passes only through the step given to each call. No world frame runs between the calls,
  // so the result depends on the step and the number of calls alone.
  for (int i = 0; i < c.calls; ++i) carrier->PutItemRenderDataToTarget(handler, c.step);
  EXPECT_EQ(30 - carrier->CarriedCount(ConfigPB::NorItem), c.handed);
}

INSTANTIATE_TEST_SUITE_P(
    Cadence, CarryStaffPutTest,
    ::testing::Values(
        // 0.2 s interval: at most one per call however long the call.
        PutCase{1.0f, 3, 3},
        // 15 calls of 0.07 s: hand-overs at 0.07, 0.21, 0.42, 0.63, 0.84, 1.05 because what a
        // call overshoots counts towards the next interval (without that: 5).
        PutCase{0.07f, 15, 6},
        // A second at 60 frames a second: five a second after the first.
        PutCase{1.0f / 60.0f, 60, 5}));

TEST_F(CarryStaffTest, TargetsOtherThanHandlersAndAdvancedMachinesGetNothing) {
  Give(3);
  // One second is well past the 0.2 s interval, so the cadence cannot be what keeps the goods
  // back. The null target must be ignored as well, without a crash.
  carrier->PutItemRenderDataToTarget(world.Logic(kMachine), 1.0f);
  carrier->PutItemRenderDataToTarget(nullptr, 1.0f);
  EXPECT_EQ(carrier->CarriedCount(ConfigPB::NorItem), 3);
}

// The coffee staff of area 1 standing at the area's coffee machine, its tree stopped.
class CoffeeStaffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.InGame()) << world.StartupError();
    // The area part is opened first, then the coffee machine at 105, then 106, after which exactly
    // one coffee carrier must be shown.
    world.UnlockArea(1, false);
    world.Unlock(105);
    world.Unlock(106);
    const auto staff = world.Shown<game::CarryCoffeeStaffEntityLogic>();
    ASSERT_EQ(staff.size(), 1u);
    carrier = staff[0];
    carrier->behaviorTree->DisableBehavior();
    machine = world.LogicAs<game::CoffeeMachineLogic>(105);
    ASSERT_NE(machine, nullptr);
  }

  HiredStaffWorld world;
  game::CarryCoffeeStaffEntityLogic* carrier = nullptr;
  game::CoffeeMachineLogic* machine = nullptr;
};

TEST_F(CoffeeStaffTest, CarriesTwoCupsAtMostAndTakesAnotherAfterServingOne) {
  ASSERT_EQ(carrier->entityData->arrCoffeeAttachTs.size(), 2u) << "coffeeAttachTs places";
  world.RunSeconds(13.0);  // three cups brewed
  ASSERT_EQ(machine->GetCoffeeCount(), 3);
  // The carrier joins once and stays served: after a cup is handed on below, the machine refills
  // it without a second join.
  machine->JoinStaffGetCoffee(carrier);
  world.RunFrames(5);
  EXPECT_EQ(carrier->CoffeeCount(), 2);
  EXPECT_FALSE(carrier->CheckAddCoffee());
  EXPECT_EQ(machine->GetCoffeeCount(), 1) << "the third stays on the counter";
  // Popping takes the cup out of the carrier's count, which frees a place. The cup left on the
  // counter fills it within two frames, so the carrier is back at two and the machine at none.
  game::CoffeeLogic* served = carrier->PopCoffeeLogic();
  ASSERT_NE(served, nullptr);
  served->DeactivateCup();
  EXPECT_TRUE(carrier->CheckAddCoffee());
  world.RunFrames(2);
  EXPECT_EQ(carrier->CoffeeCount(), 2);
  EXPECT_EQ(machine->GetCoffeeCount(), 0);
}

TEST_F(CoffeeStaffTest, CupsRideOnTheirPlacesOnceTheirFlightsEnd) {
  // Two cups must be ready and handed over within the 9 s this test runs; the 2 s after joining
  // also give their flights time to end.
  world.RunSeconds(7.0);
  machine->JoinStaffGetCoffee(carrier);
  world.RunSeconds(2.0);
  ASSERT_EQ(carrier->CoffeeCount(), 2);
  for (size_t i = 0; i < 2; ++i) {
    // Cup i belongs to place i, so the order of the list decides where each cup rides. The
    // distance check shows that the cup really sits there, not just that it is assigned to the
    // place.
    game::CoffeeLogic* cup = carrier->entityData->listCoffeeLogic[i];
    EXPECT_TRUE(cup->entityData->attachEnd);
    EXPECT_EQ(cup->entityData->attachTransForm.get(),
              carrier->entityData->arrCoffeeAttachTs[i].get());
    const engine::Vector3 d = cup->CachedTransform()->position() -
                              carrier->entityData->arrCoffeeAttachTs[i]->position();
    EXPECT_LT(glm::length(d), 1e-4f);
  }
}

}  // namespace
}  // namespace hiredstafftest
