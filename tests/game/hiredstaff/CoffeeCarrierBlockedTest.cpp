// The coffee staff meeting a carrying staff member head-on by the factory's workbench, where
// the lane between the desks is too narrow for two to pass: neither may stand there for ever
// while the makers wait for the cups it carries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HiredStaffWorld.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/scene/Transform.h"
#include "game/map/coffee/CoffeeMachineLogic.h"
#include "game/map/workstations/IMakerStaff.h"
#include "game/map/workstations/ItemHandlerLogic.h"
#include "game/map/workstations/WorkerState.h"
#include "game/staff/CarryCoffeeStaffEntityLogic.h"
#include "game/staff/CarryItemStaffEntityLogic.h"
#include "game/staff/MakerStaffEntityLogic.h"
#include "game/staff/StaffScene.h"

namespace hiredstafftest {
namespace {

constexpr int kArea = 1;
constexpr int kWorkbench = 103;
constexpr int kCoffeeMachine = 105;
constexpr int kCoffeePost = 106;

// Where the two stand when they meet, as in an hour of play, and where the carrying staff is
// bound (the goods machine), as offsets (x, z) from the seat of the maker served.
constexpr float kCoffeeAt[2] = {1.5f, 0.9f};
constexpr float kCarrierAt[2] = {1.0f, -0.2f};
constexpr float kCarrierGoal[2] = {1.1f, 10.7f};

engine::Vector3 Offset(const engine::Vector3& seat, const float (&xz)[2]) {
  return seat + engine::Vector3(xz[0], 0.0f, xz[1]);
}

std::string Literal(const engine::Vector3& v) {
  return std::to_string(v.x) + ";" + std::to_string(v.y) + ";" + std::to_string(v.z);
}

TEST(CoffeeCarrierBlockedTest, MeetingACarrierHeadOnTheCoffeeStaffStillServesTheWaitingMaker) {
  HiredStaffWorld world;
  ASSERT_TRUE(world.InGame()) << world.StartupError();
  world.UnlockArea(kArea, false);
  world.Unlock(kWorkbench);
  world.Unlock(kCoffeeMachine);
  world.Unlock(kCoffeePost);
  const auto coffeeStaff = world.Shown<game::CarryCoffeeStaffEntityLogic>();
  ASSERT_EQ(coffeeStaff.size(), 1u);
  game::CarryCoffeeStaffEntityLogic* carrier = coffeeStaff[0];
  carrier->behaviorTree->DisableBehavior();
  // The machine brews; the carrier takes two cups, the machine fills up again.
  world.RunSeconds(7.0);
  auto* machine = world.LogicAs<game::CoffeeMachineLogic>(kCoffeeMachine);
  machine->JoinStaffGetCoffee(carrier);
  world.RunFrames(3);
  machine->LeaveStaffGetCoffee();
  ASSERT_EQ(carrier->CoffeeCount(), 2);
  std::vector<game::MakerStaffEntityLogic*> makers;
  for (const auto& seat :
       world.LogicAs<game::ItemHandlerLogic>(kWorkbench)->GetArrMakerStaffLogic())
    makers.push_back(dynamic_cast<game::MakerStaffEntityLogic*>(seat->StaffEntityLogic()));
  ASSERT_FALSE(makers.empty());
  // Coffee mode: after 40 s of work every maker waits for a cup.
  world.RunSeconds(41.0);
  for (auto* maker : makers) ASSERT_EQ(maker->GetWorkerState(), game::WorkerState::NeedCoffee);
  ASSERT_GT(machine->GetCoffeeCount(), 0);

  engine::Vector3 seat = makers[0]->CachedTransform()->position();
  seat.y = 0.0f;
  game::CarryItemStaffEntityLogic* other = nullptr;
  const std::string asset = game::StaffScene::AreaAsset(
      kArea, [](const ConfigPB::AreaInfo& a) { return a.carrystaffpath(); }, "carrying staff");
  game::StaffScene::ShowCarryItemStaff(kArea, asset, Offset(seat, kCarrierAt),
                                       [&other](game::CarryItemStaffEntityLogic* s) { other = s; });
  world.RunFrames(2);
  ASSERT_NE(other, nullptr);
  const engine::Vector3 goal = Offset(seat, kCarrierGoal);
  // Like the shipped trees, a walk that ends in failure is tried again.
  world.UseTree(*other, "<MoveToTarget targetPos=\"" + Literal(goal) + "\"/>", true);
  carrier->CachedTransform()->SetPosition(Offset(seat, kCoffeeAt));
  carrier->behaviorTree->EnableBehavior();

  // Walking a few metres takes two seconds; half a minute is ample even with a detour.
  double waited = 0.0;
  while (makers[0]->GetWorkerState() == game::WorkerState::NeedCoffee && waited < 30.0) {
    world.RunSeconds(0.5);
    waited += 0.5;
  }
  EXPECT_NE(makers[0]->GetWorkerState(), game::WorkerState::NeedCoffee)
      << "the coffee staff stood at (" << carrier->CachedTransform()->position().x << ", "
      << carrier->CachedTransform()->position().z << "), the other at ("
      << other->CachedTransform()->position().x << ", " << other->CachedTransform()->position().z
      << "), seat (" << seat.x << ", " << seat.z << ")";
  EXPECT_EQ(carrier->CoffeeCount(), 1);
  // The other gets by as well.
  auto distanceToGoal = [&] {
    engine::Vector3 at = other->CachedTransform()->position();
    at.y = 0.0f;
    return glm::length(at - goal);
  };
  for (waited = 0.0; distanceToGoal() > 1.5f && waited < 30.0; waited += 0.5) world.RunSeconds(0.5);
  EXPECT_LE(distanceToGoal(), 1.5f);
  EXPECT_EQ(world.ErrorLines(), 0);
}

}  // namespace
}  // namespace hiredstafftest
