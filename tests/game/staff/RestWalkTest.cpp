/*
 * Walks staff between desk and rest seats on a really baked navigation mesh and checks the route,
 * the seat bookkeeping and the events. A lazy staff claims a seat, walks to it with its agent
 * switched on, dozes there with the agent off, and returns when it is woken or the rest place
 * closes. The mesh must be baked and the area unlocked before the staff is shown. Waiting loops
 * have a frame limit, so a staff that gets stuck fails the test instead of hanging it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "StaffWorld.h"
#include "engine/framework/EventPool.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/Transform.h"
#include "game/map/rest/RestLogic.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "game/staff/MakerStaffEntityLogic.h"
#include "game/staff/MakerStaffStartBelazyEvent.h"
#include "game/staff/MakerStaffStopBelazyEvent.h"
#include "game/staff/MakerStaffTrigger.h"

namespace stafftest {
namespace {

using game::WorkerState;

// The wall of the fixture: x in (-5, 5), z in (3.5, 4.5).
bool InsideWall(const engine::Vector3& p) {
  // The comparisons are strict, so a position exactly on a face of the wall counts as outside.
  return std::abs(p.x) < 5.0f && p.z > 3.5f && p.z < 4.5f;
}

// Height is left out, so a small difference between mesh and seat height doesn't count as
// distance.
float Distance2D(const engine::Vector3& a, const engine::Vector3& b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

// Takes the shorter way round the circle: 355 and 5 differ by 350, which becomes 10.
float YawDifference(float a, float b) {
  float d = std::fmod(std::abs(a - b), 360.0f);
  return d > 180.0f ? 360.0f - d : d;
}

TEST(RestWalkTest, LazyWalkToTheRestSeatAndBackOnTheBakedMesh) {
  StaffWorld world;
  world.BakeNav();
  world.unlock().UnlockArea(0, true);
  int started = 0;
  int stopped = 0;
  engine::EventPool& events = game::GameEntry::Event();
  const auto startHandler =
      events.Subscribe(game::MakerStaffStartBelazyEvent::EventId,
                       [&](void*, const engine::GameEventArgs&) { ++started; });
  const auto stopHandler =
      events.Subscribe(game::MakerStaffStopBelazyEvent::EventId,
                       [&](void*, const engine::GameEventArgs&) { ++stopped; });

  game::MakerStaffEntityLogic& staff = world.ShowStaff({0, -1.0f, 1.0f, true});
  // The reference points into the seat list and follows later changes to the occupant, which holds
  // as long as the list isn't resized.
  const game::RestData::RestPosInfo& seat = world.rest().restData->listPosInfo.at(0);
  ASSERT_EQ(world.rest().restData->listPosInfo.size(), 2u);

  // Working stretch, then off to the first free seat.
  world.RunSeconds(0.9);
  ASSERT_EQ(staff.GetWorkerState(), WorkerState::Working);
  bool lazy = false;
  for (int i = 0; i < 30 && !lazy; ++i) {
    world.RunFrames(1);
    lazy = staff.GetWorkerState() == WorkerState::BeLazy;
  }
  ASSERT_TRUE(lazy);
  EXPECT_EQ(seat.currMakerStaff, &staff);
  EXPECT_TRUE(staff.meshAgent->enabled());
  EXPECT_FLOAT_EQ(staff.meshAgent->speed(), game::MakerStaffEntityLogic::kLazyWalkSpeed);

  // The walk goes round the wall and ends on the seat.
  for (int i = 0; i < 60 * 20 && staff.IsWalkingToRest(); ++i) {
    world.RunFrames(1);
    // Checked on each frame because a path cutting through the wall would still end on the seat.
    ASSERT_FALSE(InsideWall(staff.transform()->position()))
        << "frame " << i << " at " << staff.transform()->position().x << ", "
        << staff.transform()->position().z;
  }
  ASSERT_FALSE(staff.IsWalkingToRest()) << "never reached the rest seat";
  EXPECT_EQ(started, 1);
  // The agent may stop slightly short of the seat, hence a tolerance here, while the return to the
  // desk is compared exactly.
  EXPECT_LT(Distance2D(staff.transform()->position(), seat.pos), 0.15f);
  EXPECT_LT(YawDifference(staff.transform()->eulerAngles().y, seat.eulerAngles.y), 1.0f);
  // With the agent off, nothing steers the seated staff, so its position can be compared exactly
  // after 3 s of dozing.
  EXPECT_FALSE(staff.meshAgent->enabled());

  // Dozing holds: nothing moves until the player touches it.
  const engine::Vector3 dozing = staff.transform()->position();
  world.RunSeconds(3.0);
  EXPECT_EQ(staff.GetWorkerState(), WorkerState::BeLazy);
  EXPECT_EQ(staff.transform()->position(), dozing);

  staff.GetComponent<game::MakerStaffTrigger>()->StopBelazy();
  EXPECT_EQ(stopped, 1);
  // The wake-up counts because the staff was seated; one woken on the way adds nothing.
  EXPECT_EQ(world.unlock().GetLockRestAskCount(0), 1);
  // The seat is free as soon as the staff is woken, before it has walked away.
  EXPECT_EQ(seat.currMakerStaff, nullptr);
  EXPECT_FLOAT_EQ(staff.meshAgent->speed(), game::MakerStaffEntityLogic::kBackWalkSpeed);

  bool back = false;
  for (int i = 0; i < 60 * 20 && !back; ++i) {
    world.RunFrames(1);
    ASSERT_FALSE(InsideWall(staff.transform()->position())) << "frame " << i;
    back = staff.GetWorkerState() == WorkerState::Working;
  }
  ASSERT_TRUE(back) << "never came back to the work seat";
  EXPECT_EQ(staff.transform()->position(), world.desk().position());
  EXPECT_LT(YawDifference(staff.transform()->eulerAngles().y, world.desk().eulerAngles().y), 0.01f);
  EXPECT_FALSE(staff.meshAgent->enabled());
  // The loop ends on the frame in which work resumes, so the refilled countdown hasn't started to
  // run yet.
  EXPECT_FLOAT_EQ(staff.entityData->beLazyCD, staff.entityData->beLazyInterval);

  // The handlers write to local counters, so they are removed before those go out of scope.
  events.Unsubscribe(game::MakerStaffStartBelazyEvent::EventId, startHandler);
  events.Unsubscribe(game::MakerStaffStopBelazyEvent::EventId, stopHandler);
}

TEST(RestWalkTest, ClosingTheRestPlaceSendsSeatedStaffBackAndFreesTheSeat) {
  StaffWorld world;
  world.BakeNav();
  world.unlock().UnlockArea(0, true);
  game::MakerStaffEntityLogic& staff = world.ShowStaff({0, -1.0f, 0.5f, true});
  // The first loop waits for the lazy state, the second for the arrival. Both are needed because
  // the staff is already BeLazy while it is still walking.
  for (int i = 0; i < 60 * 20 && staff.GetWorkerState() != WorkerState::BeLazy; ++i)
    world.RunFrames(1);
  for (int i = 0; i < 60 * 20 && staff.IsWalkingToRest(); ++i) world.RunFrames(1);
  ASSERT_EQ(staff.GetWorkerState(), WorkerState::BeLazy);
  ASSERT_FALSE(staff.IsWalkingToRest());
  const game::RestData::RestPosInfo& seat = world.rest().restData->listPosInfo.at(0);
  ASSERT_EQ(seat.currMakerStaff, &staff);

  world.unlock().LockRestPos(0);
  // With an agent the staff has to walk back first, so it goes through StopBeLazy instead of
  // straight to Working.
  EXPECT_EQ(staff.GetWorkerState(), WorkerState::StopBeLazy);
  EXPECT_EQ(seat.currMakerStaff, nullptr) << "a closed rest place keeps no staff";
  EXPECT_EQ(world.unlock().GetLockRestAskCount(0), 0);
  for (int i = 0; i < 60 * 20 && staff.GetWorkerState() != WorkerState::Working; ++i)
    world.RunFrames(1);
  ASSERT_EQ(staff.GetWorkerState(), WorkerState::Working);
  EXPECT_EQ(staff.transform()->position(), world.desk().position());
  // Ten lazy intervals of work without another spell.
  world.RunSeconds(5.0);
  EXPECT_EQ(staff.GetWorkerState(), WorkerState::Working) << "lazy mode ends with the rest place";
}

TEST(RestWalkTest, SeatsGoToTheFirstLazyStaffInListOrder) {
  StaffWorld world;
  game::RestLogic& rest = world.rest();
  auto& seats = rest.restData->listPosInfo;
  ASSERT_EQ(seats.size(), 2u);
  EXPECT_EQ(seats[0].pos, engine::Vector3(2.0f, 0.0f, 8.0f));
  EXPECT_EQ(seats[1].pos, engine::Vector3(4.0f, 0.0f, 8.0f));
  // Both modes are off and no frame is run, so the seats change hands just through the calls
  // below.
  game::MakerStaffEntityLogic* a = &world.ShowStaff({1, -1.0f, -1.0f, false});
  game::MakerStaffEntityLogic* b = &world.ShowStaff({1, -1.0f, -1.0f, false});
  game::MakerStaffEntityLogic* c = &world.ShowStaff({1, -1.0f, -1.0f, false});
  // Asking for a position also claims the seat: the first caller gets the first free one, and the
  // next caller the one after it.
  EXPECT_EQ(rest.GetRestPos(a), seats[0].pos);
  EXPECT_EQ(rest.GetRestPos(b), seats[1].pos);
  // The zero vector stands for no seat, and the info lookup gives null in the same case.
  EXPECT_EQ(rest.GetRestPos(c), engine::Vector3(0.0f)) << "a third staff gets no seat";
  EXPECT_EQ(rest.GetRestPosInfo(c), nullptr);
  rest.LeaveRestPos(a);
  EXPECT_EQ(seats[0].currMakerStaff, nullptr);
  // The staff turned away before now gets seat 0, because each request searches the list again
  // from the front.
  EXPECT_EQ(rest.GetRestPosInfo(c), &seats[0]);
}

}  // namespace
}  // namespace stafftest
