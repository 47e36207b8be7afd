// The coffee machine of area 1 and its cups in the running game: brewing cadence and capacity,
// who gets a cup, and cups riding their holders.
#include <gtest/gtest.h>

#include <vector>

#include "HiredStaffWorld.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/framework/EntityManager.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/map/MapEntityMark.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/TransType.h"
#include "game/map/coffee/CoffeeLogic.h"
#include "game/map/coffee/CoffeeMachineLogic.h"
#include "game/player/IPlayerCoffeeDrinker.h"
#include "game/player/PlayerEntityData.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/playerdata/BuffDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "game/staff/CarryCoffeeStaffEntityLogic.h"

namespace hiredstafftest {
namespace {

constexpr int kCoffeeMachine = 105;
constexpr int kCoffeePost = 106;

// Takes the cups the player serves and puts them back on the machine's counter, so one cup can
// be handed out again and again.
class CupReturn : public engine::Component, public game::IPlayerCoffeeDrinker {
 public:
  bool NeedsCoffee() const override { return true; }
  void StopBelazy() override {}
  void DrinkCoffee(game::IPlayerCoffeeCup* cup) override {
    returned = dynamic_cast<game::CoffeeLogic*>(cup);
  }
  game::CoffeeLogic* returned = nullptr;
};

class CoffeeMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.InGame()) << world.StartupError();
    world.UnlockArea(1, false);
  }
  game::CoffeeMachineLogic* OpenMachine() {
    world.Unlock(kCoffeeMachine);
    return world.LogicAs<game::CoffeeMachineLogic>(kCoffeeMachine);
  }
  void PlacePlayerAtMachine() {
    const engine::Vector3 at = world.map()
                                   .GetMark(kCoffeeMachine)
                                   ->GetTrans(game::TransType::PlayerGetItemTrigger)
                                   ->position();
    world.PlacePlayer(at.x, at.z);
    world.RunFrames(2);
  }
  game::CarryCoffeeStaffEntityLogic* OpenCoffeeStaff() {
    world.Unlock(kCoffeePost);
    const auto staff = world.Shown<game::CarryCoffeeStaffEntityLogic>();
    if (staff.size() != 1) return nullptr;
    staff[0]->behaviorTree->DisableBehavior();
    return staff[0];
  }
  void PutBack(game::CoffeeMachineLogic& machine, game::CoffeeLogic* cup) {
    machine.entityData->listCreatedCoffeeLogic.push_back(cup);
    machine.entityData->currCoffeeCount += 1;
  }

  HiredStaffWorld world;
};

TEST_F(CoffeeMachineTest, CapacityThreeAtYieldTwoThousandBrewsAtOnceThenEveryTwoSeconds) {
  // Four yield upgrades take area 1 from 6000 to 2000 ms per cup.
  for (int i = 0; i < 4; ++i)
    world.playerData().BuffDataMgr().UpgradeBuffLevel(1, ConfigPB::BuffEffectCoffeeYield);
  game::CoffeeMachineLogic* machine = OpenMachine();
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ(machine->entityData->maxCoffeeCount, 3);
  EXPECT_FLOAT_EQ(machine->entityData->createCoffeeInterval, 2.0f);
  // Counter counts half-way between brews: first cup at once, one every 2 s, full at 3.
  std::vector<int> counts;
  for (int i = 0; i < 5; ++i) {
    world.RunSeconds(i == 0 ? 1.0 : 2.0);
    counts.push_back(machine->GetCoffeeCount());
  }
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 3, 3}));
  // A cup taken: the countdown, frozen while full, runs on from where it stopped (a full 2 s
  // were left when the third cup came).
  game::CarryCoffeeStaffEntityLogic* staff = OpenCoffeeStaff();
  ASSERT_NE(staff, nullptr);
  machine->JoinStaffGetCoffee(staff);
  world.RunFrames(1);
  machine->LeaveStaffGetCoffee();
  EXPECT_EQ(machine->GetCoffeeCount(), 2);
  world.RunSeconds(1.5);
  EXPECT_EQ(machine->GetCoffeeCount(), 2);
  world.RunSeconds(1.0);
  EXPECT_EQ(machine->GetCoffeeCount(), 3);
}

TEST_F(CoffeeMachineTest, WithOneCupTheStaffGetsItAboutTwoTimesInThree) {
  game::CoffeeMachineLogic* machine = OpenMachine();
  ASSERT_NE(machine, nullptr);
  machine->entityData->maxCoffeeCount = 1;  // no more brewing: one cup goes round
  world.RunFrames(2);
  ASSERT_EQ(machine->GetCoffeeCount(), 1);
  game::CarryCoffeeStaffEntityLogic* staff = OpenCoffeeStaff();
  ASSERT_NE(staff, nullptr);
  PlacePlayerAtMachine();
  game::PlayerEntityLogic& player = world.player();
  ASSERT_TRUE(machine->entityData->bHasPlayer) << "the player's collider joined the machine";
  machine->JoinStaffGetCoffee(staff);
  auto* catcher =
      player.gameObject()->scene()->CreateGameObject("CupReturn")->AddComponent<CupReturn>();
  constexpr int kTrials = 600;
  int toStaff = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    world.RunFrames(1);
    ASSERT_EQ(machine->GetCoffeeCount(), 0) << trial;
    if (staff->HasCoffee()) {
      ++toStaff;
      PutBack(*machine, staff->PopCoffeeLogic());
    } else {
      ASSERT_TRUE(player.CheckGiveCoffee()) << trial;
      player.GiveCoffee(catcher);
      PutBack(*machine, catcher->returned);
    }
  }
  const double share = static_cast<double>(toStaff) / kTrials;
  EXPECT_GT(share, 0.60);
  EXPECT_LT(share, 0.73);
}

TEST_F(CoffeeMachineTest, WithMoreCupsThePlayerAlwaysGetsTheCup) {
  game::CoffeeMachineLogic* machine = OpenMachine();
  ASSERT_NE(machine, nullptr);
  world.RunSeconds(13.0);
  ASSERT_EQ(machine->GetCoffeeCount(), 3);
  game::CarryCoffeeStaffEntityLogic* staff = OpenCoffeeStaff();
  ASSERT_NE(staff, nullptr);
  machine->JoinStaffGetCoffee(staff);
  PlacePlayerAtMachine();
  // The player took the first two (its plate holds two); the last one went to the staff.
  EXPECT_EQ(machine->GetCoffeeCount(), 0);
  EXPECT_EQ(world.player().Data().listCoffeeLogic.size(), 2u);
  EXPECT_EQ(staff->CoffeeCount(), 1);
}

TEST_F(CoffeeMachineTest, ACupReachesAWalkingPlayersPlateInDistanceOverTen) {
  game::CoffeeMachineLogic* machine = OpenMachine();
  ASSERT_NE(machine, nullptr);
  world.RunFrames(30);
  ASSERT_EQ(machine->GetCoffeeCount(), 1);
  game::CoffeeLogic* cup = machine->entityData->listCreatedCoffeeLogic.back();
  PlacePlayerAtMachine();
  ASSERT_EQ(world.player().Data().listCoffeeLogic.size(), 1u);
  engine::Transform* plate = world.player().Data().arrCoffeeAttachTs[0];
  const float flight = cup->entityData->allFlytime;
  EXPECT_NEAR(flight, glm::distance(cup->entityData->startPos, plate->position()) / 10.0f, 1e-4f);
  // The player walks away along z at 3 units a second; the cup follows.
  engine::Transform* body = world.player().CachedTransform();
  const float flownAlready = cup->entityData->currFlyTime;  // while the player stepped in
  ASSERT_FALSE(cup->entityData->attachEnd);
  int frames = 0;
  while (!cup->entityData->attachEnd && frames < 600) {
    body->SetPosition(body->position() + engine::Vector3(0.0f, 0.0f, 3.0f * HiredStaffWorld::kDt));
    world.RunFrames(1);
    ++frames;
  }
  const float arrived = flownAlready + static_cast<float>(frames) * HiredStaffWorld::kDt;
  EXPECT_GE(arrived, flight - 1e-4f);
  EXPECT_LE(arrived, flight + HiredStaffWorld::kDt + 1e-4f);
  for (int i = 0; i < 30; ++i) {
    body->SetPosition(body->position() + engine::Vector3(0.0f, 0.0f, 3.0f * HiredStaffWorld::kDt));
    world.RunFrames(1);
    EXPECT_LT(glm::distance(cup->CachedTransform()->position(), plate->position()), 1e-4f) << i;
  }
}

// Riding on its plate, a cup is put again only when something moved: it stays exactly on the
// plate whether the player stands, walks or someone else moves the cup, and standing still
// leaves it unmarked.
TEST_F(CoffeeMachineTest, ACupOnItsPlateIsPutAgainOnlyWhenSomethingMoved) {
  game::CoffeeMachineLogic* machine = OpenMachine();
  ASSERT_NE(machine, nullptr);
  world.RunFrames(30);
  ASSERT_EQ(machine->GetCoffeeCount(), 1);
  game::CoffeeLogic* cup = machine->entityData->listCreatedCoffeeLogic.back();
  PlacePlayerAtMachine();
  ASSERT_EQ(world.player().Data().listCoffeeLogic.size(), 1u);
  engine::Transform* plate = world.player().Data().arrCoffeeAttachTs[0];
  for (int frames = 0; !cup->entityData->attachEnd && frames < 600; ++frames) world.RunFrames(1);
  ASSERT_TRUE(cup->entityData->attachEnd);
  engine::Transform* ts = cup->CachedTransform();
  auto onPlate = [&] {
    return ts->position() == plate->position() && ts->rotation() == plate->rotation();
  };
  world.RunFrames(2);
  ASSERT_TRUE(onPlate());

  const uint32_t still = ts->worldVersion();
  world.RunFrames(10);
  EXPECT_EQ(ts->worldVersion(), still) << "standing still, the cup is not moved";
  EXPECT_TRUE(onPlate());

  ts->SetPosition(ts->position() + engine::Vector3(5.0f, 0.0f, 0.0f));  // knocked off
  world.RunFrames(1);
  EXPECT_TRUE(onPlate());

  engine::Transform* body = world.player().CachedTransform();
  for (int i = 0; i < 10; ++i) {
    body->SetPosition(body->position() + engine::Vector3(0.0f, 0.0f, 3.0f * HiredStaffWorld::kDt));
    world.RunFrames(1);
    EXPECT_TRUE(onPlate()) << i;
  }
}

// A cup's show is queued with its record lent by the machine: hidden before the show completes,
// the machine takes the cup back, and no cup appears for a machine that is gone.
TEST_F(CoffeeMachineTest, HidingTheMachineCancelsTheCupItHasJustBrewed) {
  game::CoffeeMachineLogic* machine = OpenMachine();
  ASSERT_NE(machine, nullptr);
  world.RunFrames(2);
  const size_t cupsShown = world.Shown<game::CoffeeLogic>().size();
  const int brewed = machine->entityData->currCoffeeCount;
  ASSERT_LT(brewed, machine->entityData->maxCoffeeCount);
  int frames = 0;
  while (machine->entityData->currCoffeeCount == brewed && frames++ < 60 * 10) world.RunFrames(1);
  ASSERT_EQ(machine->entityData->currCoffeeCount, brewed + 1);
  ASSERT_EQ(world.Shown<game::CoffeeLogic>().size(), cupsShown) << "the new cup's show is queued";
  const int errors = world.ErrorLines();
  game::GameEntry::Entity().HideEntity(machine);
  world.RunFrames(3);
  EXPECT_EQ(world.Shown<game::CoffeeLogic>().size(), cupsShown);
  EXPECT_EQ(world.ErrorLines(), errors);
}

}  // namespace
}  // namespace hiredstafftest
