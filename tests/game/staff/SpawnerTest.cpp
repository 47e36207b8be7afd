/*
 * Checks how a table row becomes staff data, and how a staff spawned through the entity manager
 * takes and leaves its places. The first part calls BuildData directly and compares the intervals.
 * The second installs the spawner, shows a staff for one seat of a handler, lets frames run until
 * it walks to rest, and then hides it.
 */
#include <gtest/gtest.h>

#include <any>

#include "StaffWorld.h"
#include "engine/framework/EntityManager.h"
#include "engine/framework/SceneManager.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/map/rest/RestLogic.h"
#include "game/map/workstations/ItemHandlerData.h"
#include "game/map/workstations/ItemHandlerLogic.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "game/staff/MakerStaffEntityData.h"
#include "game/staff/MakerStaffEntityLogic.h"
#include "game/staff/MakerStaffSpawner.h"
#include "game/staff/MakerStaffTrigger.h"

namespace stafftest {
namespace {

using game::WorkerState;

// Table input in milliseconds and the expected result in seconds, where zero or less turns into
// -1, the value for a mode that is off.
struct IntervalCase {
  int coffeeMs;
  int lazyMs;
  float coffee;
  float lazy;
};

class SpawnerIntervalTest : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(SpawnerIntervalTest, TableMillisecondsBecomeAFullStretch) {
  const IntervalCase& c = GetParam();
  ConfigPB::AreaPos row;
  row.set_areaid(2);
  row.set_coffeeinterval(c.coffeeMs);
  row.set_belazyinterval(c.lazyMs);
  auto data = game::MakerStaffSpawner::BuildData(-5, "Assets/Res/EntityRes/MakerStaff", row,
                                                 nullptr, 3, nullptr);
  EXPECT_EQ(data->areaIndex, 2);
  EXPECT_EQ(data->staffIndex, 3);
  EXPECT_FLOAT_EQ(data->coffeeInterval, c.coffee);
  // Interval and countdown start out equal, so a new staff works a whole stretch before it first
  // stops.
  EXPECT_FLOAT_EQ(data->coffeeCD, c.coffee);
  EXPECT_FLOAT_EQ(data->beLazyInterval, c.lazy);
  EXPECT_FLOAT_EQ(data->beLazyCD, c.lazy);
  EXPECT_EQ(data->workerState, WorkerState::Working);
  EXPECT_FLOAT_EQ(data->drinkCoffeeNeedTime, 2.0f);
}

// 1500 ms becomes 1.5 s, so fractions of a second are kept, and the negative input -3 becomes -1
// rather than -0.003.
INSTANTIATE_TEST_SUITE_P(Table, SpawnerIntervalTest,
                         ::testing::Values(IntervalCase{0, 0, -1.0f, -1.0f},
                                           IntervalCase{40000, 0, 40.0f, -1.0f},
                                           IntervalCase{0, 45000, -1.0f, 45.0f},
                                           IntervalCase{50000, 60000, 50.0f, 60.0f},
                                           IntervalCase{-3, 1500, -1.0f, 1.5f}));

// A handler record with `seats` seats, enough for the staff to register and for the spawner.
game::ItemHandlerLogic& MakeHandler(const ConfigPB::AreaPos& row, int seats) {
  engine::GameObject* object =
      game::GameEntry::Scene().PersistentScene().CreateGameObject("handler");
  auto* handler = object->AddComponent<game::ItemHandlerLogic>();
  handler->entityData = std::make_shared<game::ItemHandlerData>(-row.posid(), "", nullptr, &row);
  // The seats have to exist before a staff registers, since it is stored by its seat index; empty
  // ones are null.
  handler->entityData->arrMakerStaffLogic.assign(static_cast<size_t>(seats), nullptr);
  return *handler;
}

TEST(SpawnerTest, SeatStaffIsShownThroughTheEntityManagerAndLeavesItsSeatWhenHidden) {
  StaffWorld world;
  world.BakeNav();
  world.unlock().UnlockArea(0, true);
  ConfigPB::AreaPos row;
  row.set_posid(2);
  row.set_areaid(0);
  // Half a second, which keeps the wait for the first lazy spell short.
  row.set_belazyinterval(500);
  game::ItemHandlerLogic& handler = MakeHandler(row, 2);
  // Install comes before Show and Uninstall after the frames in which the staff appears; the staff
  // lives on without the spawner.
  game::MakerStaffSpawner::Install();
  game::MakerStaffSpawner::Show(handler, 1, &world.desk());
  // The staff isn't there as soon as Show returns; these frames let the entity manager finish
  // before the slots are read.
  world.RunFrames(2);
  game::MakerStaffSpawner::Uninstall();

  const auto& slots = handler.GetArrMakerStaffLogic();
  ASSERT_EQ(slots.size(), 2u);
  // Just seat 1 was asked for, so seat 0 must stay empty.
  EXPECT_EQ(slots[0], nullptr);
  ASSERT_NE(slots[1], nullptr);
  // The slot holds an interface, so the concrete staff is reached through StaffEntityLogic and a
  // checked cast.
  auto* staff = dynamic_cast<game::MakerStaffEntityLogic*>(slots[1]->StaffEntityLogic());
  ASSERT_NE(staff, nullptr);
  EXPECT_EQ(staff->transform()->position(), world.desk().position());
  EXPECT_EQ(staff->GetComponent<game::MakerStaffTrigger>()->makerStaffEntityLogic, staff);
  EXPECT_NE(staff->animator, nullptr);
  EXPECT_NE(staff->meshAgent, nullptr);

  // The entity manager's frame drives it: lazy after its stretch, off to the first seat.
  bool walking = false;
  // Up to 2 s, four times the lazy interval.
  for (int i = 0; i < 60 * 2 && !walking; ++i) {
    world.RunFrames(1);
    walking = staff->IsWalkingToRest();
  }
  ASSERT_TRUE(walking);
  EXPECT_EQ(world.rest().restData->listPosInfo[0].currMakerStaff, staff);

  // Hiding in the middle of the walk has to clear both places: the handler's slot and the rest
  // seat claimed on setting off. Otherwise each would still refer to a hidden staff.
  game::GameEntry::Entity().HideEntity(staff);
  EXPECT_EQ(handler.GetArrMakerStaffLogic()[1], nullptr);
  EXPECT_EQ(world.rest().restData->listPosInfo[0].currMakerStaff, nullptr);
}

}  // namespace
}  // namespace stafftest
