#include "game/playerdata/GuideDataMgr.h"

#include <gtest/gtest.h>

#include "PlayerDataWorld.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "support/TempDir.h"

namespace {

TEST(GuideDataMgr, FinishedGuidesAreRememberedAcrossRuns) {
  testsupport::TempDir dir;
  playerdatatest::PlayerDataWorld world(dir.path());
  game::GuideDataMgr& guides = world.StartManager().GuideDataMgr();
  EXPECT_FALSE(guides.IsFinishGuide(Msg::NewBie));
  guides.FinishGuideType(Msg::NewBie);
  guides.FinishGuideType(Msg::RestPos);
  EXPECT_TRUE(guides.BDirty());
  EXPECT_FALSE(guides.BNowSave());
  EXPECT_TRUE(guides.IsFinishGuide(Msg::NewBie));
  EXPECT_FALSE(guides.IsFinishGuide(Msg::CarryCoffee));
  world.RunSeconds(1.2f);

  game::GuideDataMgr& reloaded = world.StartManager().GuideDataMgr();
  EXPECT_TRUE(reloaded.IsFinishGuide(Msg::RestPos));
  ASSERT_EQ(reloaded.guideData().listfinishguide_size(), 2);
  EXPECT_EQ(reloaded.guideData().listfinishguide(0), Msg::NewBie);
}

TEST(GuideDataMgr, ClearingAsksForAnImmediateSave) {
  testsupport::TempDir dir;
  playerdatatest::PlayerDataWorld world(dir.path());
  game::GuideDataMgr& guides = world.StartManager().GuideDataMgr();
  guides.FinishGuideType(Msg::NewBie);
  guides.ClearGuideData();
  EXPECT_FALSE(guides.IsFinishGuide(Msg::NewBie));
  EXPECT_TRUE(guides.BDirty());
  EXPECT_TRUE(guides.BNowSave());
}

}  // namespace
