/*
 * Runs the two item-making machines one fixed step at a time and checks how their piles fill, who
 * receives the items and when the tips show. Each test adds a table row and a mark under the same
 * posId and only then shows the machine, which reads its grid, cadence and sub-points from them.
 * Items leave through a joined taker or through staff that have both claimed a point and arrived,
 * and the advanced machine also has an input pile that it consumes. Results are read back from the
 * machine's data, its renderers and the mark's sub-points. Tests that depend on a random draw seed
 * the generator first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "WorkstationWorld.h"
#include "engine/core/Random.h"
#include "engine/framework/ReferencePool.h"
#include "engine/scene/Transform.h"
#include "game/map/workstations/AdvItemMachineLogic.h"
#include "game/map/workstations/NorItemMachineLogic.h"
#include "game/map/workstations/PlayerGetItemTrigger.h"
#include "game/map/workstations/PlayerPutItemTrigger.h"
#include "game/player/AreaItemRenderData.h"
#include "game/player/EntityItemsRenderer.h"
#include "support/alloc/AllocationCounter.h"

namespace {

using game::AdvItemMachineData;
using game::AdvItemMachineLogic;
using game::NorItemMachineData;
using game::NorItemMachineLogic;
using game::TransType;
using worktest::kDt;

bool Shown(engine::Transform* ts) {
  return ts->gameObject()->activeSelf();
}

// Grid indexes of a cell whose position was laid out from origin (3, 0, 0) with gap 1.
struct Cell {
  int ix, iy;
  bool operator==(const Cell&) const = default;
};

// firstCells lists only the leading cells, as many as are needed to tell one fill order from
// another; the remaining cells are not compared.
struct FillCase {
  const char* name;
  engine::Vector3 dir;
  std::vector<Cell> firstCells;
};

class NorMachineFillTest : public testing::TestWithParam<FillCase> {};

// The {2, 3, 1} grid has two columns, three levels and one row of depth, six cells in all. With z
// at zero or above a column is filled to the top before the next begins; with z below zero each
// level is filled across first.
TEST_P(NorMachineFillTest, CellsFollowTheDirectionsFillOrder) {
  worktest::WorkstationWorld world;
  world.AddRow(1, 0, {2, 3, 1}, 100);
  world.AddMark(1, GetParam().dir);
  auto& machine = world.Show<NorItemMachineData, NorItemMachineLogic>(1);
  const auto& cells = machine.entityData->arrOutPutPos;
  ASSERT_EQ(cells.size(), 6u);
  for (size_t k = 0; k < GetParam().firstCells.size(); ++k) {
    // With a gap of 1 the distance from the origin is the index itself, so a cell at (4, 1, 0) is
    // {1, 1}. Rounding absorbs float error, which a plain cast would turn into the index below.
    const Cell got{static_cast<int>(std::lround(cells[k].pos.x - 3.0f)),
                   static_cast<int>(std::lround(cells[k].pos.y))};
    EXPECT_EQ(got, GetParam().firstCells[k]) << "cell " << k;
    // Neighbouring columns tilt the other way around the direction's yaw.
    const float yaw = std::atan2(GetParam().dir.x, GetParam().dir.z);
    // For direction (1, 0, 0) the yaw is about 1.5708, so column 0 expects 1.4836 and column 1
    // expects 1.6580.
    EXPECT_NEAR(cells[k].rot.y, yaw + (got.ix % 2 == 0 ? -0.0872f : 0.0872f), 1e-5f);
  }
}

// The zZero case pins the boundary: a direction with no z part fills like a positive one. Each
// case's name becomes part of the test name, so it has to stay alphanumeric and unique.
INSTANTIATE_TEST_SUITE_P(
    Directions, NorMachineFillTest,
    testing::Values(
        FillCase{"zPositive", {0.0f, 0.0f, 1.0f}, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}}},
        FillCase{"zZero", {1.0f, 0.0f, 0.0f}, {{0, 0}, {0, 1}, {0, 2}, {1, 0}}},
        FillCase{"zNegative", {0.0f, 0.0f, -1.0f}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}}}),
    [](const testing::TestParamInfo<FillCase>& info) { return info.param.name; });

class NorMachineTest : public testing::Test {
 protected:
  // The row and the mark have to exist before Show. The pile holds 2 * 3 * 1 = 6 items, and the
  // negative z direction has no effect on the counts these tests check.
  NorItemMachineLogic& Machine(int pitchMs, int staffPoints = 0) {
    world.AddRow(1, 0, {2, 3, 1}, pitchMs);
    world.AddMark(1, {0.0f, 0.0f, -1.0f}, staffPoints);
    return world.Show<NorItemMachineData, NorItemMachineLogic>(1);
  }
  void Frames(NorItemMachineLogic& m, int n) {
    for (int i = 0; i < n; ++i) m.OnUpdate(kDt, kDt);
  }
  worktest::WorkstationWorld world;
};

TEST_F(NorMachineTest, FillsToCapacityShowsFullTipAndFreezesItsCountdown) {
  NorItemMachineLogic& m = Machine(100);
  engine::Transform* tip = world.Sub(1, TransType::FullOutTip);
  EXPECT_FALSE(Shown(tip));
  m.OnUpdate(kDt, kDt);
  EXPECT_EQ(m.GetItemCount(), 0) << "the countdown starts at 0 and must go below it first";
  m.OnUpdate(kDt, kDt);
  EXPECT_EQ(m.GetItemCount(), 1);

  Frames(m, 60);  // 1 s at a 0.1 s cadence: far more than 6 items' worth
  EXPECT_EQ(m.GetItemCount(), 6);
  EXPECT_TRUE(Shown(tip));
  // Taken while the pile is full. The 30 frames that follow would use up several 0.1 s intervals
  // if the countdown were still running.
  const float frozen = m.entityData->nextCreateItemCd;
  Frames(m, 30);
  EXPECT_EQ(m.GetItemCount(), 6);
  EXPECT_FLOAT_EQ(m.entityData->nextCreateItemCd, frozen);

  worktest::Taker player;
  m.JoinItemTaker(&player);
  // The full pile holds back production for this update too, and the item is taken after that.
  // That is why two updates after the freeze move the countdown by a single kDt.
  m.OnUpdate(kDt, kDt);
  // Keeps the player from taking a second item, which would blur the countdown check below.
  player.ready = false;
  EXPECT_EQ(player.items[ConfigPB::NorItem], 1);
  EXPECT_EQ(m.GetItemCount(), 5);
  EXPECT_FALSE(Shown(tip));
  m.OnUpdate(kDt, kDt);
  EXPECT_FLOAT_EQ(m.entityData->nextCreateItemCd, frozen - kDt) << "resumes where it stopped";
}

// The machine makes room for a full pile when it is shown: filling the pile takes records and
// list room made then, never new ones frame by frame.
TEST(NorMachineRoomTest, AFillingPileAllocatesNothing) {
  worktest::WorkstationWorld world;
  world.AddRow(1, 0, {10, 10, 3}, 1);  // 300 cells, one item per frame
  world.AddMark(1, {0.0f, 0.0f, 1.0f});
  // This total spans all renderers, so the test compares the difference and not the absolute
  // value.
  const size_t roomBefore = game::EntityItemsRenderer::AllReservedItems();
  NorItemMachineLogic& m = world.Show<NorItemMachineData, NorItemMachineLogic>(1);
  ASSERT_EQ(m.Capacity(), 300);
  EXPECT_EQ(m.entityItemsRenderer->ReservedItems(), 300);
  EXPECT_EQ(game::EntityItemsRenderer::AllReservedItems(), roomBefore + 300);
  // Read before the frames run, so the last check can show that the pool had no need to create
  // records while the pile grew.
  const engine::ReferencePoolInfo pool = engine::ReferencePool::GetInfo<game::AreaItemRenderData>();
  EXPECT_GE(pool.unusedCount, 300u);

  AllocationCounter::Start();
  // The first frame makes nothing, so 301 frames fill the 300 cells and the rest run against a
  // full pile.
  for (int i = 0; i < 400; ++i) m.OnUpdate(kDt, kDt);
  // Counting stops before the expectations, so nothing they allocate is included.
  const long allocations = AllocationCounter::Stop();
  EXPECT_EQ(m.GetItemCount(), 300);
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(engine::ReferencePool::GetInfo<game::AreaItemRenderData>().addCount, pool.addCount);
}

TEST_F(NorMachineTest, LastItemGoesToTheStaffAboutTwoTimesInThree) {
  // A fixed seed makes the draws repeatable, so the share below is the same on each run.
  engine::Random::InitState(20261223);
  // Interval 0: an item is made every frame and taken the same frame, so each frame after the
  // first is a draw over a single item.
  NorItemMachineLogic& m = Machine(0, 1);
  worktest::Taker player;
  worktest::Staff staff;
  m.JoinItemTaker(&player);
  m.JoinStaffGetOut(&staff);
  m.SetStaffArrive(&staff);
  constexpr int kTrials = 3000;
  // One frame more than the trials, because the first makes no item.
  Frames(m, kTrials + 1);
  ASSERT_EQ(player.items[ConfigPB::NorItem] + staff.got, kTrials);
  // The expected share is 2/3. Over 3000 draws the standard deviation is about 0.0086, so the
  // limits lie roughly five deviations below and four above it; changing kTrials means choosing
  // them again.
  const double staffShare = static_cast<double>(staff.got) / kTrials;
  EXPECT_GT(staffShare, 0.62);
  EXPECT_LT(staffShare, 0.70);
}

TEST_F(NorMachineTest, PlayerAlwaysWinsWhileTwoOrMoreItemsWait) {
  engine::Random::InitState(7);
  NorItemMachineLogic& m = Machine(0, 1);
  // Fills all six cells before anyone joins, so the first draw already has several items to choose
  // from.
  Frames(m, 10);
  ASSERT_EQ(m.GetItemCount(), 6);
  worktest::Taker player;
  worktest::Staff staff;
  m.JoinItemTaker(&player);
  m.JoinStaffGetOut(&staff);
  m.SetStaffArrive(&staff);
  Frames(m, 200);  // the pile refills every frame, so it never drops below 5
  EXPECT_EQ(player.items[ConfigPB::NorItem], 200);
  EXPECT_EQ(staff.got, 0);
}

// Covers the whole life of a staff point: claimed in order, unused until arrival, served in turn,
// then freed and claimed again.
TEST_F(NorMachineTest, StaffPointsAreClaimedInOrderAndServedAlternately) {
  NorItemMachineLogic& m = Machine(0, 2);
  worktest::Staff a, b, c;
  EXPECT_TRUE(m.CanJoinStaffGetOut());
  // The world places the points at (0, 1, 5) and (1, 1, 5), so a returned y of 0 shows that the
  // machine flattened it.
  EXPECT_EQ(m.JoinStaffGetOut(&a), engine::Vector3(0.0f, 0.0f, 5.0f)) << "y forced to 0";
  EXPECT_EQ(m.JoinStaffGetOut(&b), engine::Vector3(1.0f, 0.0f, 5.0f));
  EXPECT_FALSE(m.CanJoinStaffGetOut());
  EXPECT_EQ(m.JoinStaffGetOut(&c), engine::Vector3(0.0f)) << "no free point, nothing claimed";

  // Ten frames fill the pile, so items are waiting and the missing arrival is the only thing
  // holding them back.
  Frames(m, 10);
  EXPECT_EQ(a.got + b.got, 0) << "staff that have not arrived are never served";

  m.SetStaffArrive(&a);
  m.SetStaffArrive(&b);
  std::vector<int> order;
  for (int i = 0; i < 6; ++i) {
    const int before = a.got;
    m.OnUpdate(kDt, kDt);
    // Records 0 when a's count moved in this frame and 1 otherwise, which turns six frames into a
    // readable turn order.
    order.push_back(a.got != before ? 0 : 1);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 0, 1, 0, 1}));

  // Staff b still holds the second point, so c can only be given the first one.
  m.LeaveStaffGetOut(&a);
  EXPECT_TRUE(m.CanJoinStaffGetOut());
  EXPECT_EQ(m.JoinStaffGetOut(&c), engine::Vector3(0.0f, 0.0f, 5.0f)) << "the freed point";
}

TEST_F(NorMachineTest, PickUpVolumeForwardsToTheMachine) {
  NorItemMachineLogic& m = Machine(100);
  // The world creates this sub-point as a bare object, so a trigger found here was added by the
  // machine when it was shown.
  auto* trigger = world.Sub(1, TransType::PlayerGetItemTrigger)
                      ->gameObject()
                      ->GetComponent<game::PlayerGetItemTrigger>();
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(trigger->entityLogic, &m);
  EXPECT_TRUE(trigger->ShowsPlayerCapacity());
}

class AdvMachineTest : public testing::Test {
 protected:
  AdvItemMachineLogic& Machine(std::array<int, 3> xyz, int costCount, int pitchMs) {
    // AddRow hands back the stored row, which lets the cost be set before Show uses it.
    world.AddRow(2, 0, xyz, pitchMs).set_pitchcostcount(costCount);
    world.AddMark(2, {0.0f, 0.0f, 1.0f});
    return world.Show<AdvItemMachineData, AdvItemMachineLogic>(2);
  }
  // Pushes records straight into the input, with no trigger or player involved, and passes each
  // one on to the machine.
  void HandIn(AdvItemMachineLogic& m, int n) {
    for (int i = 0; i < n; ++i)
      m.PushInItemRenderData(worktest::WorkstationWorld::MakeRecord(ConfigPB::NorItem));
  }
  worktest::WorkstationWorld world;
};

// With a cost of 3, counts of 0, 1 and 2 consumed must leave the output empty. The third is not
// checked at once because the item appears only when that consumption settles, which has happened
// by the time the fourth begins. Four consumed less three spent leaves a cost count of 1.
TEST_F(AdvMachineTest, FirstAdvancedItemComesAfterPitchCostCountConsumptions) {
  AdvItemMachineLogic& m = Machine({2, 2, 1}, 3, 100);
  HandIn(m, 5);
  int consumed = 0;
  for (int frame = 0; frame < 120 && consumed < 4; ++frame) {
    const int before = m.GetInItemCount();
    m.OnUpdate(kDt, kDt);
    // Nothing is handed in during the loop, so a drop in the input count is exactly what was
    // consumed.
    consumed += before - m.GetInItemCount();
    if (consumed < 3) {
      EXPECT_EQ(m.GetOutItemCount(), 0) << "after " << consumed << " consumed";
    }
  }
  ASSERT_EQ(consumed, 4);
  EXPECT_EQ(m.GetOutItemCount(), 1) << "made once the third consumption settled";
  EXPECT_EQ(m.entityData->currCostCount, 1);
}

TEST_F(AdvMachineTest, ConsumingRocksTheBodyAndSettlesThePile) {
  // Four output cells at a cost of 10 need 40 consumptions to fill. The 3 s run at 200 ms manages
  // about 15, so a full output never stops the rocking.
  AdvItemMachineLogic& m = Machine({2, 2, 1}, 10, 200);
  HandIn(m, 40);
  engine::Transform* body = world.Sub(2, TransType::EntityMainViewGB);
  float lowest = 0.0f, highest = 0.0f;
  for (int i = 0; i < 180; ++i) {
    m.OnUpdate(kDt, kDt);
    const float z = m.entityInItemsRenderer->rot.z;
    lowest = std::min(lowest, z);
    highest = std::max(highest, z);
    // The remainder compares angles modulo a full turn, so a body reading of 359 degrees agrees
    // with a tilt of -1.
    ASSERT_NEAR(std::remainder(body->localEulerAngles().z - z * 180.0f, 360.0f), 0.0f, 1e-3f);
  }
  // The tilt turns back at about one degree either way.
  EXPECT_GT(highest, 0.017f);
  // The tilt may pass its limit by one frame's step before turning back, and at 0.5236 per second
  // that step is about 0.0087.
  EXPECT_LT(highest, 0.017453294f + 0.5235988f * kDt + 1e-5f);
  EXPECT_LT(lowest, -0.017f);
  // Each consumption lowers the remaining pile by one item once it has settled.
  const auto& input = m.entityInItemsRenderer->GetItemRenderData(ConfigPB::NorItem);
  ASSERT_LT(input.size(), 40u);
  EXPECT_NEAR(input.front()->relativePos.y, 0.0f, 1e-4f);
  // The pile stands on its first item, so with 25 left the last one sits 24 item heights up.
  EXPECT_NEAR(input.back()->relativePos.y, (input.size() - 1) * worktest::kItemHeight, 1e-3f);
}

// Two cells at a cost of 2 need four consumptions. The tip must stay hidden through the third,
// when one cell is filled and the other is still being paid for.
TEST_F(AdvMachineTest, FullTipWaitsUntilTheOutputIsReallyFull) {
  AdvItemMachineLogic& m = Machine({2, 1, 1}, 2, 100);
  HandIn(m, 10);
  engine::Transform* tip = world.Sub(2, TransType::FullOutTip);
  int consumed = 0;
  for (int frame = 0; frame < 300 && m.GetOutItemCount() < 2; ++frame) {
    const int before = m.GetInItemCount();
    m.OnUpdate(kDt, kDt);
    consumed += before - m.GetInItemCount();
    if (m.GetOutItemCount() < 2) {
      ASSERT_FALSE(Shown(tip)) << "one of two cells filled, " << consumed << " consumed";
    }
  }
  // Ten more frames pass before the tip is checked, and the output must still hold exactly two
  // items after them.
  for (int i = 0; i < 10; ++i) m.OnUpdate(kDt, kDt);
  EXPECT_EQ(m.GetOutItemCount(), 2);
  EXPECT_EQ(consumed, 4);
  EXPECT_TRUE(Shown(tip));
}

TEST_F(AdvMachineTest, The65thItemHandedInIsLost) {
  // The interval of 1000 s allows one consumption and then no other within the test, which keeps
  // the last count exact.
  AdvItemMachineLogic& m = Machine({2, 2, 1}, 3, 1000000);
  HandIn(m, 65);
  const auto& input = m.entityInItemsRenderer->GetItemRenderData(ConfigPB::NorItem);
  // The extra item is still in the list while it flies; its bFlyEndDel flag has it removed when
  // the flight ends.
  ASSERT_EQ(input.size(), 65u);
  for (int i = 0; i < 64; ++i) ASSERT_FALSE(input[i]->bFlyEndDel) << i;
  EXPECT_TRUE(input[64]->bFlyEndDel);
  EXPECT_NEAR(input[63]->relativePos.y, 63 * worktest::kItemHeight, 1e-4f);
  for (int i = 0; i < 30; ++i) m.OnUpdate(kDt, kDt);  // flights end; one consumption
  // 65 handed in, less the one dropped after its flight and the one consumed, leaves 63.
  EXPECT_EQ(m.GetInItemCount(), 63);
}

TEST_F(AdvMachineTest, FullOutputNeitherConsumesNorShakes) {
  AdvItemMachineLogic& m = Machine({1, 1, 1}, 1, 100);
  HandIn(m, 5);
  for (int i = 0; i < 30 && m.GetOutItemCount() == 0; ++i) m.OnUpdate(kDt, kDt);
  ASSERT_EQ(m.GetOutItemCount(), 1);
  const int waiting = m.GetInItemCount();
  ASSERT_GT(waiting, 0);
  EXPECT_TRUE(Shown(world.Sub(2, TransType::FullOutTip)));
  // One second is ten intervals at 100 ms, so a machine that ignored its full output would be
  // caught here.
  for (int i = 0; i < 60; ++i) {
    m.OnUpdate(kDt, kDt);
    ASSERT_EQ(m.GetInItemCount(), waiting);
    ASSERT_FLOAT_EQ(m.entityInItemsRenderer->rot.z, 0.0f);
  }
  EXPECT_EQ(world.Sub(2, TransType::EntityMainViewGB)->localEulerAngles(), engine::Vector3(0.0f));

  // Taking the advanced item lets consumption resume.
  worktest::Taker player;
  m.JoinItemTaker(&player);
  m.OnUpdate(kDt, kDt);
  // The taker leaves after a single update, so it cannot also carry off the next item the machine
  // makes.
  m.JoinItemTaker(nullptr);
  EXPECT_EQ(player.items[ConfigPB::AdvItem], 1);
  EXPECT_FALSE(Shown(world.Sub(2, TransType::FullOutTip)));
  for (int i = 0; i < 20; ++i) m.OnUpdate(kDt, kDt);
  EXPECT_LT(m.GetInItemCount(), waiting);
}

TEST_F(AdvMachineTest, DropVolumeTakesNormalItemsIntoTheInput) {
  AdvItemMachineLogic& m = Machine({1, 1, 1}, 1, 100);
  auto* drop = world.Sub(2, TransType::PlayerPutItemTrigger)
                   ->gameObject()
                   ->GetComponent<game::PlayerPutItemTrigger>();
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(drop->PlayerPutItemType(), ConfigPB::NorItem);
  // No update runs after this push, so both the new count and the hidden tip must come from the
  // push itself.
  drop->PushPlayerItem(worktest::WorkstationWorld::MakeRecord(ConfigPB::NorItem));
  EXPECT_EQ(m.GetInItemCount(), 1);
  EXPECT_FALSE(Shown(world.Sub(2, TransType::NoInItemTip)));
}

}  // namespace
