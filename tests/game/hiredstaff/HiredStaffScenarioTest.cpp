// The hired staff in the whole game on the shipped map: nobody touches the joystick.
#include <gtest/gtest.h>

#include "HiredStaffWorld.h"
#include "engine/scene/Transform.h"
#include "game/map/MapEntityMark.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/TransType.h"
#include "game/map/workstations/ItemHandlerLogic.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/staff/CarryItemStaffEntityLogic.h"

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

}  // namespace
}  // namespace hiredstafftest
