// The hired staff in the whole game on the shipped map: nobody touches the joystick.
#include <gtest/gtest.h>

#include <vector>

#include "HiredStaffWorld.h"
#include "engine/scene/Transform.h"
#include "game/map/MapEntityMark.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/TransType.h"
#include "game/map/workstations/ItemHandlerLogic.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/map/workstations/IMakerStaff.h"
#include "game/map/workstations/WorkerState.h"
#include "game/staff/CarryCoffeeStaffEntityLogic.h"
#include "game/staff/CarryItemStaffEntityLogic.h"
#include "game/staff/MakerStaffEntityLogic.h"

namespace hiredstafftest {
namespace {

constexpr int kMachine = 1;
constexpr int kHandler = 2;
constexpr int kHr = 6;

// Gold earned in `seconds` with the player parked on the workbench's money pile (it never
// carries anything), with or without the HR station open.
struct CarryRun {
  int staff = 0;
  int goldEarned = 0;
  int errors = 0;
};

CarryRun RunWithPlayerAtMoneyPile(bool withHr, double seconds) {
  HiredStaffWorld world;
  EXPECT_TRUE(world.InGame()) << world.StartupError();
  CarryRun run;
  if (!world.InGame()) return run;
  EXPECT_NE(world.Logic(kMachine), nullptr);
  EXPECT_NE(world.Logic(kHandler), nullptr);
  const engine::Vector3 pile =
      world.map().GetMark(kHandler)->GetTrans(game::TransType::PlayerGetItemTrigger)->position();
  // Maker staff of a part whose advanced half is locked doze off at once. With it open, the
  // player walking by once wakes them for a whole working stretch.
  world.UnlockArea(0, true);
  engine::Transform* seats =
      world.map().GetMark(kHandler)->GetTrans(game::TransType::MakerStaffPosParent);
  for (int i = 0; i < seats->childCount(); ++i) {
    const engine::Vector3 seat = seats->GetChild(i)->position();
    world.PlacePlayer(seat.x, seat.z);
    world.RunFrames(3);
  }
  world.PlacePlayer(pile.x, pile.z);
  if (withHr) world.Unlock(kHr);
  const int goldBefore = world.playerData().NormalDataMgr().GetGold();
  world.RunSeconds(seconds);
  run.staff = static_cast<int>(world.Shown<game::CarryItemStaffEntityLogic>().size());
  run.goldEarned = world.playerData().NormalDataMgr().GetGold() - goldBefore;
  run.errors = world.ErrorLines();
  return run;
}

TEST(HiredStaffScenarioTest, StaffCarryGoodsToTheWorkbenchAndGoldRisesWithoutInput) {
  const CarryRun without = RunWithPlayerAtMoneyPile(false, 40.0);
  const CarryRun with = RunWithPlayerAtMoneyPile(true, 40.0);
  EXPECT_EQ(without.staff, 0);
  EXPECT_EQ(without.goldEarned, 0) << "no goods reach the workbench without staff";
  EXPECT_EQ(with.staff, 1) << "the hiring upgrade's first level hires one";
  EXPECT_GT(with.goldEarned, 0) << "the hired staff's goods became money";
  EXPECT_EQ(with.errors, 0);
}

// Seconds, summed over the maker staff of area 1's two workbenches, spent waiting for coffee
// between 60 s and `seconds`, with or without the coffee staff post open.
struct CoffeeRun {
  int makers = 0;
  double waitingShare = 0.0;  // of maker-seconds
  int coffeeStaff = 0;
};

CoffeeRun RunCoffeeArea(bool withCoffeeStaff, double seconds) {
  HiredStaffWorld world;
  EXPECT_TRUE(world.InGame()) << world.StartupError();
  CoffeeRun run;
  if (!world.InGame()) return run;
  world.UnlockArea(1, false);
  for (int pos : {103, 104, 105}) world.Unlock(pos);
  if (withCoffeeStaff) world.Unlock(106);
  std::vector<game::MakerStaffEntityLogic*> makers;
  for (int pos : {103, 104})
    for (const auto& seat : world.LogicAs<game::ItemHandlerLogic>(pos)->GetArrMakerStaffLogic())
      makers.push_back(dynamic_cast<game::MakerStaffEntityLogic*>(seat->StaffEntityLogic()));
  run.makers = static_cast<int>(makers.size());
  world.RunSeconds(60.0);
  int waiting = 0, samples = 0;
  for (double t = 60.0; t < seconds; t += 1.0) {
    world.RunSeconds(1.0);
    for (auto* maker : makers) {
      ++samples;
      if (maker && maker->GetWorkerState() == game::WorkerState::NeedCoffee) ++waiting;
    }
  }
  run.waitingShare = samples > 0 ? static_cast<double>(waiting) / samples : 0.0;
  run.coffeeStaff = static_cast<int>(world.Shown<game::CarryCoffeeStaffEntityLogic>().size());
  EXPECT_EQ(world.ErrorLines(), 0);
  return run;
}

TEST(HiredStaffScenarioTest, CoffeeStaffKeepMakerStaffInCoffeeModeWorking) {
  const CoffeeRun without = RunCoffeeArea(false, 240.0);
  const CoffeeRun with = RunCoffeeArea(true, 240.0);
  EXPECT_EQ(without.makers, 4);
  EXPECT_EQ(with.coffeeStaff, 1);
  // 40 s of work between cups: without anyone bringing coffee, all of them wait from then on.
  EXPECT_DOUBLE_EQ(without.waitingShare, 1.0);
  EXPECT_LT(with.waitingShare, 0.5) << "the coffee staff serve them";
}

}  // namespace
}  // namespace hiredstafftest
