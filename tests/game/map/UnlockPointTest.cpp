/*
 * Tests the points where the player buys positions and area halves, from price display and payment
 * to saving, unlocking and removal. Some tests walk the player into a point's volume and let the
 * physics run, while others keep the point far away and call PlayerStay by hand, so that each step
 * can be counted. Progress is checked on the point, in the saved unlock data and in the player's
 * gold or items, which must agree. Restart tests save one UnlockWorld, let it go and open another
 * on the same folder. The last tests make sure that the registry and the autopilot leave out
 * points that have been destroyed, and that the autopilot rates each unlock correctly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "UnlockWorld.h"
#include "engine/host/DesktopHost.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdMgr.h"
#include "game/autopilot/AutopilotWorld.h"
#include "game/autopilot/AutopilotWorldReader.h"
#include "game/map/AreaUnlockBev.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/MapUnLockUiBev.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "support/TempDir.h"

namespace {

using game::AreaUnlockBev;
using game::MapUnLockUiBev;
using unlocktest::AreaPointDef;
using unlocktest::PointDef;
using unlocktest::UnlockWorld;

// The time passed to each direct PlayerStay call. The expected amounts and step counts below all
// follow from it.
constexpr float kStep = 0.02f;
// A point the player never walks into (direct-drive tests).
const engine::Vector3 kFar(-6.0f, 0.0f, -6.0f);
// A point right of the born spot (0, 0, 2): walking +x for 0.5 s ends inside it.
const engine::Vector3 kNear(3.0f, 0.0f, 2.0f);

// Lets a table-driven test add the player spot on a condition inside an initializer list. def is
// taken by value, so the changed copy is what comes back.
PointDef Spot(PointDef def, bool hasSpot, const engine::Vector3& spot) {
  if (hasSpot) def.PlayerSpot(spot);
  return def;
}

// A missing label yields a text that matches no amount, so the test fails with a readable message
// instead of crashing.
std::string Remaining(const MapUnLockUiBev& point) {
  return point.remainingGold ? point.remainingGold->text() : "<no text>";
}

// The unit is chosen before rounding, so 999999999 stays in millions and rounds up to 1000.0m.
// Amounts below 1000, negative ones included, are written as they are.
TEST(FormatMoneyTest, WritesThousandsMillionsAndBillionsWithOneDecimal) {
  struct Case {
    long long money;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0, "0"},
      {999, "999"},
      {1000, "1.0k"},
      {1500, "1.5k"},
      {20500, "20.5k"},
      {1000000, "1.0m"},
      {1200000, "1.2m"},
      {2000000, "2.0m"},
      {999999999, "1000.0m"},
      {1000000000, "1.0b"},
      {2500000000LL, "2.5b"},
      {-5, "-5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.money);
    // Both classes have their own FormatMoney, and the two must give the same text for every case.
    EXPECT_EQ(MapUnLockUiBev::FormatMoney(c.money), c.text);
    EXPECT_EQ(AreaUnlockBev::FormatMoney(c.money), c.text);
  }
}

class UnlockPointTest : public testing::Test {
 protected:
  testsupport::TempDir dir{"unlock-point"};
};

// The per-step amount of a gold point: whole part of (step x price) plus 1, capped by what is
// left and by the player's gold.
TEST_F(UnlockPointTest, GoldPointDrainsItsPricePerPhysicsStep) {
  struct Case {
    const char* name;
    int price;
    int gold;
    int firstStep;  // gold taken by the first step
    int steps;      // steps until the point stops taking gold
    bool unlocks;
  };
  // At 0.02 s a step, price 1025 gives 20.5, so 21 a step: 48 steps pay 1008 and the 49th pays the
  // last 17. Price 10 gives 0.2, so 1 a step for 10 steps. Price 100 gives 2, so 3 a step, and 30
  // gold is used up after 10 steps.
  const std::vector<Case> cases = {
      {"1025: 20.5 rounds down, plus 1", 1025, 5000, 21, 49, true},
      {"10: the +1 keeps a small price moving", 10, 5000, 1, 10, true},
      {"100 with 30 gold: takes what there is", 100, 30, 3, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own folder, so no save data passes from one case to the next.
    testsupport::TempDir caseDir("unlock-drain");
    UnlockWorld w(caseDir.path(), {{7, {0, c.price}, kFar}});
    w.normal().AddGold(c.gold);
    MapUnLockUiBev* point = w.Point(7);
    ASSERT_NE(point, nullptr);
    ASSERT_TRUE(point->gameObject()->activeSelf());
    // A moving player pays nothing, so the player is stopped before the steps are driven by hand.
    w.player().StopMove(true);
    point->PlayerStay(w.player(), kStep);
    EXPECT_EQ(c.gold - w.normal().GetGold(), c.firstStep);
    int steps = 1;
    // Ends when the gold runs out or the point is bought. The limit of 200 only keeps a point that
    // takes nothing from looping forever.
    while (steps < 200 && w.normal().GetGold() > 0 && !point->IsDeleted()) {
      point->PlayerStay(w.player(), kStep);
      ++steps;
    }
    EXPECT_EQ(steps, c.steps);
    const int paid = c.unlocks ? c.price : c.gold;
    // The payment is held both in the save data and on the point, and both must show the same
    // amount.
    EXPECT_EQ(w.unlock().GetPosUseGold(7), paid);
    EXPECT_EQ(point->goldUnLockInfo.currUseGold, paid);
    EXPECT_EQ(w.normal().GetGold(), c.gold - paid);
    EXPECT_EQ(w.unlock().PosIsUnlock(7), c.unlocks);
    // A bought point is destroyed at the end of its frame. No frame runs in this loop, so the
    // pointer can still be used here and for the extra step below.
    EXPECT_EQ(point->IsDeleted(), c.unlocks);
    // Standing on after the end takes nothing more.
    point->PlayerStay(w.player(), kStep);
    EXPECT_EQ(w.normal().GetGold(), c.gold - paid);
  }
}

// Tries each hindrance alone, first movement and then the guide flag. The last step, with both
// cleared, takes 3 gold and so proves that the point was working all along.
TEST_F(UnlockPointTest, NoDrainWhileThePlayerMovesOrIsInAGuide) {
  UnlockWorld w(dir.path(), {{7, {0, 100}, kFar}});
  w.normal().AddGold(500);
  MapUnLockUiBev* point = w.Point(7);
  w.player().Data().BMoving = true;
  point->PlayerStay(w.player(), kStep);
  w.player().Data().BMoving = false;
  w.player().InGuide = true;
  point->PlayerStay(w.player(), kStep);
  EXPECT_EQ(w.normal().GetGold(), 500);
  w.player().InGuide = false;
  point->PlayerStay(w.player(), kStep);
  EXPECT_EQ(w.normal().GetGold(), 497);
}

// Price 100, 30 gold: standing pays 30 and shows 70; leaving keeps it; after a restart the
// point still shows 70 and completes with 70 more.
TEST_F(UnlockPointTest, PartialPaymentIsKeptAcrossLeavingAndRestarts) {
  {
    // The block destroys this world before the second one opens the same folder.
    UnlockWorld w(dir.path(), {{7, {0, 100}, kNear}});
    w.normal().AddGold(30);
    w.Walk(engine::Vector2(1.0f, 0.0f), 0.5f);  // into the point
    // Ten steps of 3 gold take 0.2 s, so one second is more than enough to spend all 30.
    w.RunSeconds(1.0);
    MapUnLockUiBev* point = w.Point(7);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(w.normal().GetGold(), 0);
    EXPECT_EQ(w.unlock().GetPosUseGold(7), 30);
    EXPECT_EQ(Remaining(*point), "70");
    EXPECT_FLOAT_EQ(point->progressImg->fillAmount(), 0.3f);
    EXPECT_FALSE(w.unlock().PosIsUnlock(7));
    w.Walk(engine::Vector2(-1.0f, 0.0f), 1.0f);  // out again
    // The gold is added only once the player is outside. Had it been added earlier, the point
    // would have taken it on the way.
    w.normal().AddGold(200);
    w.RunSeconds(0.5);
    EXPECT_EQ(w.normal().GetGold(), 200) << "nothing is taken outside the volume";
    w.Save();
  }
  UnlockWorld w(dir.path(), {{7, {0, 100}, kNear}});
  MapUnLockUiBev* point = w.Point(7);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->goldUnLockInfo.currUseGold, 30);
  EXPECT_EQ(Remaining(*point), "70");
  EXPECT_EQ(w.normal().GetGold(), 200);
  w.Walk(engine::Vector2(1.0f, 0.0f), 0.5f);
  // The missing 70 take 23 steps of 3 and one of 1, about 0.48 s of standing. 200 - 70 leaves the
  // 130 checked below.
  w.RunSeconds(1.5);
  EXPECT_TRUE(w.unlock().PosIsUnlock(7));
  EXPECT_EQ(w.normal().GetGold(), 130);
  EXPECT_EQ(w.Point(7), nullptr) << "the registry deletes the point";
  EXPECT_EQ(w.map().GetUnLockUi(7), nullptr);
}

TEST_F(UnlockPointTest, InitShowsPriceTipAndBadgesOrHidesAFreePosition) {
  // Covers three kinds of cost: {0, 2500} is a gold price, {1, 0} is paid with an ad, and a single
  // entry means that the position is open from the start.
  UnlockWorld w(dir.path(), {{7, {0, 2500}, kFar},
                             PointDef(8, {1, 0}, kFar + engine::Vector3(4, 0, 0)).Tip("Tip"),
                             {9, {5}, kFar + engine::Vector3(8, 0, 0)}});
  MapUnLockUiBev* gold = w.Point(7);
  MapUnLockUiBev* ad = w.Point(8);
  EXPECT_FALSE(gold->bIsADUnlock);
  EXPECT_EQ(gold->goldUnLockInfo.needGold, 2500);
  EXPECT_EQ(Remaining(*gold), "2.5k");
  EXPECT_FALSE(gold->tPosTip->gameObject()->activeSelf()) << "no tip key";
  EXPECT_FALSE(gold->adUnLockInfo.gbPlayAd->activeSelf());
  EXPECT_FALSE(gold->adUnLockInfo.gbNoAdTip->activeSelf());
  EXPECT_TRUE(gold->goldUnLockInfo.imgCost->gameObject()->activeSelf());

  EXPECT_TRUE(ad->bIsADUnlock);
  EXPECT_TRUE(ad->bRegisterAdCanPlay);
  EXPECT_TRUE(ad->tPosTip->gameObject()->activeSelf());
  EXPECT_FALSE(ad->goldUnLockInfo.imgCost->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(ad->progressImg->fillAmount(), 0.0f);

  EXPECT_EQ(w.Point(9), nullptr) << "an open position (one cost entry) keeps no point";
}

// An ad point [1, 0]: after 0.8 s of standing the entitlement unlocks at once; without it a
// rewarded ad decides, and a failed one moves the player out. With no ad to play the point
// ignores the player.
TEST_F(UnlockPointTest, AdPointUnlocksAfterItsStayTime) {
  // None means that no AdMgr is created at all. The other two create one and differ in how the
  // shown ad ends.
  enum class Ads { None, Earned, NotEarned };
  struct Case {
    const char* name;
    bool noAds;
    Ads ads;
    bool unlocks;
    bool movedOut;
  };
  const std::vector<Case> cases = {
      {"no-ads entitlement, no ad needed", true, Ads::None, true, true},
      {"rewarded ad earned", false, Ads::Earned, true, true},
      {"rewarded ad closed without reward", false, Ads::NotEarned, false, true},
      {"no ad can be played", false, Ads::None, false, false},
  };
  using Outcome = engine::DesktopHost::ShowOutcome;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir caseDir("unlock-ad");
    UnlockWorld w(caseDir.path(), {PointDef(8, {1, 0}, kFar)});
    engine::DesktopHost::Config& host = w.app().Desktop().config();
    // The ad loads at once and lasts 0.1 s, so it is over well within the 0.5 s run after the last
    // step.
    host.rewarded.loadSeconds = 0.0f;
    host.adSeconds = 0.1f;
    host.rewardedOutcome =
        c.ads == Ads::Earned ? Outcome::EarnedThenClosed : Outcome::ClosedWithoutReward;
    // Declared after the world, so the ad manager is destroyed first.
    std::unique_ptr<game::AdMgr> ads;
    if (c.ads != Ads::None) ads = std::make_unique<game::AdMgr>(false);
    w.normal().IsNoAds(c.noAds);
    MapUnLockUiBev* point = w.Point(8);
    // The point was set up with the world, before the entitlement and the ad manager were in
    // place, so it has to look again.
    point->RefreshAdCanPlay();
    const bool playable = c.noAds || c.ads != Ads::None;
    EXPECT_EQ(point->bHasCanPlayAd, playable);
    EXPECT_EQ(point->adUnLockInfo.gbPlayAd->activeSelf(), playable);
    EXPECT_EQ(point->adUnLockInfo.gbNoAdTip->activeSelf(), !playable);
    point->PlayerEnter(kFar + engine::Vector3(-2.5f, 0.0f, 0.0f));
    // The stay time must be exceeded, not just reached: 40 steps of 0.02 s fill the bar but do not
    // unlock, and the 41st step triggers it.
    for (int i = 0; i < 40; ++i) point->PlayerStay(w.player(), kStep);  // exactly 0.8 s
    EXPECT_FALSE(w.unlock().PosIsUnlock(8)) << "0.8 s is not yet past the stay time";
    EXPECT_NEAR(point->progressImg->fillAmount(), playable ? 1.0f : 0.0f, 1e-4f);
    point->PlayerStay(w.player(), kStep);
    w.RunSeconds(0.5);
    EXPECT_EQ(w.unlock().PosIsUnlock(8), c.unlocks);
    EXPECT_EQ(w.Point(8) == nullptr, c.unlocks);
    // The entry spot pushed 20 percent further out: -6 + 1.2 x (-2.5).
    EXPECT_NEAR(w.PlayerPos().x, c.movedOut ? -9.0f : 0.0f, 1e-4f);
    // A point that was not bought must be ready for another try, with no ad marked as playing and
    // the stay time back at 0.
    if (!c.unlocks) {
      EXPECT_FALSE(point->isPlayingAd);
      EXPECT_FLOAT_EQ(point->adUnLockInfo.currStayTime, 0.0f);
    }
  }
}

TEST_F(UnlockPointTest, LeavingAnAdPointResetsItsStayTime) {
  UnlockWorld w(dir.path(), {{8, {1, 0}, kFar}});
  // The entitlement makes the point usable without an ad manager.
  w.normal().IsNoAds(true);
  MapUnLockUiBev* point = w.Point(8);
  point->RefreshAdCanPlay();
  for (int i = 0; i < 30; ++i) point->PlayerStay(w.player(), kStep);
  EXPECT_NEAR(point->adUnLockInfo.currStayTime, 0.6f, 1e-4f);
  point->PlayerLeave();
  EXPECT_FLOAT_EQ(point->adUnLockInfo.currStayTime, 0.0f);
  EXPECT_FLOAT_EQ(point->progressImg->fillAmount(), 0.0f);
  for (int i = 0; i < 30; ++i) point->PlayerStay(w.player(), kStep);
  EXPECT_FALSE(w.unlock().PosIsUnlock(8)) << "the stay time starts again from 0";
}

// Where the player stands after unlocking: just outside where it entered (the entry spot
// pushed 20 percent further out), or at unLockPlayerPos for a position that produces nothing.
TEST_F(UnlockPointTest, PlayerIsPlacedOutOfTheWayAfterUnlocking) {
  struct Case {
    const char* name;
    bool producesNothing;
    bool hasPlayerPos;
    bool atPlayerPos;
  };
  // Only the case with both flags set uses the player spot. Either one alone leaves the player at
  // the place derived from its entry.
  const std::vector<Case> cases = {
      {"machine with a player spot", false, true, false},
      {"produces nothing, with a player spot", true, true, true},
      {"produces nothing, no player spot", true, false, false},
  };
  const engine::Vector3 spot(3.0f, 0.0f, 6.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir caseDir("unlock-place");
    UnlockWorld w(caseDir.path(),
                  {Spot(PointDef(7, {0, 10}, kNear).ProducesNothing(c.producesNothing),
                        c.hasPlayerPos, spot)});
    w.normal().AddGold(100);
    MapUnLockUiBev* point = w.Point(7);
    w.Walk(engine::Vector2(1.0f, 0.0f), 0.5f);
    // Copied now because the point is destroyed once it is bought. The value already contains the
    // push outwards, as the final position is compared with it unchanged.
    const engine::Vector3 entry = point->triggerEnterPos;
    w.RunSeconds(1.0);
    ASSERT_TRUE(w.unlock().PosIsUnlock(7));
    const engine::Vector3 at = w.PlayerPos();
    if (c.atPlayerPos) {
      EXPECT_NEAR(at.x, spot.x, 1e-4f);
      EXPECT_NEAR(at.z, spot.z, 1e-4f);
    } else {
      EXPECT_NEAR(at.x, entry.x, 1e-4f);
      EXPECT_NEAR(at.z, entry.z, 1e-4f);
      // The volume spans x 2..4; the capsule (radius 0.35) stands clear of it, on the near side.
      EXPECT_LT(at.x, 2.0f - 0.35f);
      EXPECT_GT(at.x, 0.5f);
    }
  }
}

// The normal half of area 1 costs 5 advanced items: a player with 3 hands them over one per
// give interval, the 3 survive a restart, and 2 more open the half 0.22 s after the last.
TEST_F(UnlockPointTest, AreaNormalHalfTakesAdvancedItemsOneByOne) {
  // The 4 divides the progress into quarters, each with its own stage object to switch on.
  const std::vector<AreaPointDef> points = {{1, false, kNear, 4}};
  {
    UnlockWorld w(dir.path(), {}, points);
    AreaUnlockBev* area = w.AreaPoint(1, false);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->needCount, 5);
    EXPECT_FLOAT_EQ(area->itemCollectInterval, UnlockWorld::kGiveInterval);
    w.GiveAdvItems(3);
    w.RunSeconds(0.5);  // items settle on the stack
    // The player is moving for the whole walk, so the first item can only go in the frame after
    // it.
    w.Walk(engine::Vector2(1.0f, 0.0f), 0.5f);
    EXPECT_EQ(area->currUsedCount, 0) << "nothing is taken while walking";
    w.RunFrames(1);
    EXPECT_EQ(area->currUsedCount, 1) << "the first item goes at once";
    w.RunFrames(1);
    EXPECT_EQ(area->currUsedCount, 1) << "then one per give interval";
    // Half a second is enough for the two other items. After that the stack is empty and the count
    // stays at 3.
    w.RunSeconds(0.5);
    EXPECT_EQ(area->currUsedCount, 3);
    EXPECT_EQ(w.player().GetItemRenderDataCount(ConfigPB::AdvItem), 0);
    EXPECT_EQ(w.unlock().GetUnlockAreaUsedCount(1, false), 3);
    EXPECT_EQ(area->remainingCount->text(), "2");
    // 3/5 = 0.6 passes 1/4 and 2/4 only.
    EXPECT_TRUE(w.Find("AreaUnlock1N/Stage1")->activeSelf());
    EXPECT_TRUE(w.Find("AreaUnlock1N/Stage2")->activeSelf());
    EXPECT_FALSE(w.Find("AreaUnlock1N/Stage3")->activeSelf());
    EXPECT_FALSE(w.unlock().IsUnlockArea(1, false));
    // The three items are already gone from the player, so without the saved count they would be
    // lost at the restart.
    w.Save();
  }
  UnlockWorld w(dir.path(), {}, points);
  AreaUnlockBev* area = w.AreaPoint(1, false);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->currUsedCount, 3);
  EXPECT_FLOAT_EQ(area->progressImg->fillAmount(), 0.6f);
  // Four items are given although only two are missing, so the test can see that the surplus stays
  // with the player.
  w.GiveAdvItems(4);
  w.RunSeconds(0.5);
  w.Walk(engine::Vector2(1.0f, 0.0f), 0.5f);
  // Long enough for both items, but shorter than the 0.22 s wait. The half is therefore paid and
  // unlocking, while the save data still has it locked.
  w.RunSeconds(0.1);
  EXPECT_EQ(area->currUsedCount, 5);
  EXPECT_EQ(w.player().GetItemRenderDataCount(ConfigPB::AdvItem), 2) << "takes only the price";
  EXPECT_TRUE(area->IsUnlocking());
  EXPECT_FALSE(w.unlock().IsUnlockArea(1, false)) << "opens 0.22 s after the last item";
  EXPECT_TRUE(w.map().GetAreaLockGB(1, false)->activeSelf());
  // Passes the rest of the wait, after which the save data, the lock object and the point must all
  // have changed.
  w.RunSeconds(0.3);
  EXPECT_TRUE(w.unlock().IsUnlockArea(1, false));
  EXPECT_FALSE(w.map().GetAreaLockGB(1, false)->activeSelf());
  EXPECT_EQ(w.AreaPoint(1, false), nullptr);
}

// The advanced half spreads its gold price over 1.5 s: price 150 takes 2 a step (0.02 / 1.5 x
// 150), price 30 takes 1 a step (raised to at least 1).
TEST_F(UnlockPointTest, AreaAdvancedHalfDrainsGoldOverOneAndAHalfSeconds) {
  struct Case {
    int price;
    int perStep;
    int steps;
  };
  // 75 steps of 2 make 150 and last the full 1.5 s. For price 30 the share is only 0.4, so the
  // minimum of 1 applies and 30 steps end after 0.6 s.
  for (const Case& c : std::vector<Case>{{150, 2, 75}, {30, 1, 30}}) {
    SCOPED_TRACE(c.price);
    testsupport::TempDir caseDir("unlock-area-gold");
    unlocktest::Prices prices;
    prices.area0AdvGold = c.price;
    UnlockWorld w(caseDir.path(), {}, {{0, true, kFar}}, prices);
    w.normal().AddGold(1000);
    AreaUnlockBev* area = w.AreaPoint(0, true);
    ASSERT_NE(area, nullptr);
    area->PlayerStay(w.player(), kStep);
    EXPECT_EQ(1000 - w.normal().GetGold(), c.perStep);
    int steps = 1;
    // IsUnlocking marks the end of the payment. The limit of 500 stops the loop if the point never
    // gets there.
    while (steps < 500 && !area->IsUnlocking()) {
      area->PlayerStay(w.player(), kStep);
      ++steps;
    }
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(w.normal().GetGold(), 1000 - c.price);
    // Here the half is open in the save data as soon as the last gold is paid, without the wait of
    // the normal half. Only the removal of the point needs a frame.
    EXPECT_TRUE(w.unlock().IsUnlockArea(0, true));
    EXPECT_FALSE(w.map().GetAreaLockGB(0, true)->activeSelf());
    w.RunFrames(1);
    EXPECT_EQ(w.AreaPoint(0, true), nullptr);
  }
}

TEST_F(UnlockPointTest, AnUnlockedAreaHalfRemovesItsPointAtStart) {
  {
    UnlockWorld w(dir.path(), {}, {{0, true, kFar}});
    // Writes the unlock straight into the data, without using the point, so the second world
    // starts with a half that is already open.
    w.unlock().UnlockArea(0, true);
    w.Save();
  }
  UnlockWorld w(dir.path(), {}, {{0, true, kFar}});
  EXPECT_EQ(w.AreaPoint(0, true), nullptr);
}

// Unlocked points are destroyed at the end of their frame. The registry, the next unlock and the
// autopilot's reading of the map all still hold them in lists; each must see them as gone.
class DestroyedPointTest : public UnlockPointTest {
 protected:
  DestroyedPointTest()
      : w(dir.path(), {{7, {0, 10}, kFar}, {8, {0, 10}, kFar + engine::Vector3(4, 0, 0)}},
          {{0, true, kFar + engine::Vector3(0, 0, 8)}}) {
    // The gold has to cover both positions and the area half, since some tests buy more than one
    // of them.
    w.normal().AddGold(1000);
    w.player().StopMove(true);
  }

  // Pays the point off and runs on until its destroy has taken effect.
  void Unlock(int posId) {
    // An ASSERT in a helper leaves only the helper, not the test that called it. The point must
    // not be touched after the two frames at the end, as it has been destroyed by then.
    MapUnLockUiBev* point = w.Point(posId);
    ASSERT_NE(point, nullptr);
    for (int i = 0; i < 100 && !point->IsDeleted(); ++i) point->PlayerStay(w.player(), kStep);
    ASSERT_TRUE(w.unlock().PosIsUnlock(posId));
    w.RunFrames(2);
  }

  // Reads the map afresh on each call and returns the position ids of the unlock points in the
  // order the reader lists them, which the comparisons rely on.
  std::vector<int> UnlockStations() {
    game::AutopilotWorld world;
    EXPECT_TRUE(game::AutopilotWorldReader().Read(world));
    std::vector<int> ids;
    for (const game::AutopilotStation& s : world.stations)
      if (s.kind == game::AutopilotStation::Kind::UnlockPoint) ids.push_back(s.id);
    return ids;
  }

  // dir belongs to the base class, so it exists before this world is built and is removed only
  // after the world is gone.
  UnlockWorld w;
};

TEST_F(DestroyedPointTest, TheRegistryNoLongerHandsOutAnUnlockedPoint) {
  Unlock(7);
  // The lookup must give null and not a pointer to the destroyed object. The second point shows
  // that the other entries are still found.
  EXPECT_EQ(w.map().GetUnLockUi(7), nullptr);
  EXPECT_NE(w.map().GetUnLockUi(8), nullptr);
}

TEST_F(DestroyedPointTest, TheNextUnlockWalksPastThePointsAlreadyGone) {
  Unlock(7);
  Unlock(8);  // re-initialises the points that depend on 8, walking 7's on the way
  EXPECT_TRUE(w.unlock().PosIsUnlock(8));
  EXPECT_EQ(w.Point(8), nullptr);
}

TEST_F(DestroyedPointTest, TheAutopilotSeesOnlyThePointsLeft) {
  // Confirms that both points are listed at first, so that the absence of 7 afterwards means
  // something.
  ASSERT_EQ(UnlockStations(), (std::vector<int>{7, 8}));
  Unlock(7);
  EXPECT_EQ(UnlockStations(), (std::vector<int>{8}));

  AreaUnlockBev* area = w.AreaPoint(0, true);
  ASSERT_NE(area, nullptr);
  for (int i = 0; i < 500 && !area->IsUnlocking(); ++i) area->PlayerStay(w.player(), kStep);
  ASSERT_TRUE(w.unlock().IsUnlockArea(0, true));
  w.RunFrames(2);
  // Stops the test if the area point is still there, because the search through the stations below
  // is only meaningful once it is gone.
  ASSERT_EQ(w.AreaPoint(0, true), nullptr);
  game::AutopilotWorld world;
  EXPECT_TRUE(game::AutopilotWorldReader().Read(world));
  for (const game::AutopilotStation& s : world.stations)
    EXPECT_NE(s.kind, game::AutopilotStation::Kind::AreaGoldPoint);
}

}  // namespace

namespace {

// The autopilot reads what an unlock adds from the tip its point shows; an area's advanced half
// earns only after its machine, so it counts as support.
TEST_F(UnlockPointTest, TheAutopilotReadsWhatEachUnlockAdds) {
  using Gain = game::AutopilotStation::Gain;
  struct TipCase {
    int posId;
    const char* tip;
    Gain gain;
  };
  const TipCase cases[] = {
      {7, "TipUnlockHandler", Gain::Income},  {8, "TipUnlockHr", Gain::Income},
      {9, "TipUnlockManager", Gain::Support}, {10, "TipUnlockAdvMachine", Gain::Support},
      {11, "TipUnlockCoffee", Gain::Income},  {12, "TipUnlockTrolley", Gain::Comfort},
      {13, "TipUnlockRest", Gain::Comfort},   {14, "", Gain::Support},
  };
  std::vector<PointDef> defs;
  // The id also spaces the points out, 2 units per step along x: 7 lands at x 8 and 14 at x 22.
  for (const TipCase& c : cases)
    defs.push_back(
        PointDef(c.posId, {0, 10}, kFar + engine::Vector3(2.0f * c.posId, 0, 0)).Tip(c.tip));
  UnlockWorld w(dir.path(), defs, {{0, true, kFar + engine::Vector3(0, 0, 8)}});
  game::AutopilotWorld world;
  ASSERT_TRUE(game::AutopilotWorldReader().Read(world));
  for (const TipCase& c : cases) {
    // Matches the kind as well as the id, because the list holds other kinds of station too.
    const auto found = std::find_if(world.stations.begin(), world.stations.end(), [&](auto& s) {
      return s.kind == game::AutopilotStation::Kind::UnlockPoint && s.id == c.posId;
    });
    // The iterator is dereferenced next, which is not allowed for end, so a missing station has to
    // stop the test.
    ASSERT_NE(found, world.stations.end()) << c.posId;
    // Compared as integers so that a failure prints readable numbers for the scoped enum.
    EXPECT_EQ(static_cast<int>(found->gain), static_cast<int>(c.gain)) << c.tip;
  }
  // The world has a single area point, so the kind alone is enough to find it.
  const auto half = std::find_if(world.stations.begin(), world.stations.end(), [](auto& s) {
    return s.kind == game::AutopilotStation::Kind::AreaGoldPoint;
  });
  ASSERT_NE(half, world.stations.end());
  EXPECT_EQ(static_cast<int>(half->gain), static_cast<int>(Gain::Support));
}

}  // namespace
