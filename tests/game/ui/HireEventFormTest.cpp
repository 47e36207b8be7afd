// The free-helper offer's form on its real layout, pressed as a player does.
#include <gtest/gtest.h>

#include "FormsWorld.h"
#include "game/playerdata/BuffDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"

using uitest::FormsWorld;

namespace {

// The same effect is used for area 1, which the form is opened with, and for area 0, which must
// not change.
constexpr auto kHire = ConfigPB::BuffEffectWorkersHire;

TEST(HireEventForm, FreeHiresAHelperAfterTheAdAndCloseHiresNobody) {
  FormsWorld world;
  game::BuffDataMgr& buffs = game::PlayerDataMgr::Instance()->BuffDataMgr();
  // Read before the form opens, so closing is checked against this level and the free hire against
  // this level plus one.
  const int level = buffs.GetCurrActiveBuffLevel(1, kHire);
  // Without a next level in area 1 the free hire could raise nothing, so the test stops here.
  ASSERT_NE(buffs.GetNextLevelBuff(1, kHire), nullptr);

  ASSERT_TRUE(world.Open("event_hire", 1));
  ASSERT_TRUE(world.Click("event_hire", "Close"));
  EXPECT_TRUE(world.RunUntil([&] { return !world.IsOpen("event_hire"); }, 2.0));
  EXPECT_EQ(buffs.GetCurrActiveBuffLevel(1, kHire), level);

  ASSERT_TRUE(world.Open("event_hire", 1));
  ASSERT_TRUE(world.Click("event_hire", "Free"));
  // Ten seconds is a bound for the ad to play through; the wait ends in the first frame that shows
  // the new level.
  EXPECT_TRUE(
      world.RunUntil([&] { return buffs.GetCurrActiveBuffLevel(1, kHire) == level + 1; }, 10.0))
      << "the area of the user data gets the helper";
  EXPECT_TRUE(world.RunUntil([&] { return !world.IsOpen("event_hire"); }, 2.0));
  EXPECT_EQ(buffs.GetCurrActiveBuffLevel(0, kHire), 0) << "other areas keep theirs";
}

}  // namespace
