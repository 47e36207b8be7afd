/*
 * Steps money-making workstations, the trolley, vending machines and the guide's money pile frame
 * by frame, and checks what they hold, pay out and report. Most tests add a row and a mark to a
 * WorkstationWorld and then show the entity, which is built from them, so that order matters.
 * Money is then made or collected, a Taker joins, and updates hand it over. Two rules recur:
 * payouts double from tick to tick, and gold that does not become a money item is kept as overflow
 * and paid at the next tick.
 */
#include <gtest/gtest.h>

#include <vector>

#include "WorkstationWorld.h"
#include "engine/framework/EventPool.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Text.h"
#include "game/map/workstations/GuideMoneyPile.h"
#include "game/map/workstations/GuideMoneyPileEmptyEvent.h"
#include "game/map/workstations/ItemHandlerLogic.h"
#include "game/map/workstations/MakerStaffNeedCoffeeEvent.h"
#include "game/map/workstations/TrolleyLogic.h"
#include "game/map/workstations/VendingLogic.h"
#include "game/map/workstations/WorkstationGrid.h"
#include "game/player/EntityItemsRenderer.h"
#include "game/playerdata/BuffDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"

namespace {

using game::ItemHandlerData;
using game::ItemHandlerLogic;
using game::TransType;
using worktest::kDt;

// Money items received in each frame that paid anything, in order.
template <typename Logic>
std::vector<int> PayoutsPerTick(Logic& logic, worktest::Taker& taker, int frames) {
  // Compares the taker's item count before and after each update and leaves out frames that paid
  // nothing, so the result does not depend on how many frames lie between ticks. It counts items,
  // not gold, and overflow gold therefore does not show. The caller must allow enough frames for
  // all expected ticks.
  std::vector<int> ticks;
  for (int i = 0; i < frames; ++i) {
    const int before = taker.items[ConfigPB::Money];
    logic.OnUpdate(kDt, kDt);
    if (taker.items[ConfigPB::Money] != before)
      ticks.push_back(taker.items[ConfigPB::Money] - before);
  }
  return ticks;
}

class HandlerTest : public testing::Test {
 protected:
  // Sets up position 3 and shows it. The size gives the money grid's cells, propCount the money
  // items made from one goods item, and moneyValue the gold in each. The row must be complete and
  // the mark with its seats in place before Show.
  ItemHandlerLogic& Handler(std::array<int, 3> xyz, int propCount, int moneyValue, int seats = 0) {
    ConfigPB::AreaPos& row = world.AddRow(3, 0, xyz, 100);
    row.set_pitchcosttype(ConfigPB::NorItem);
    row.set_pitchpropcount(propCount);
    row.set_pitchmoneysinglevalue(moneyValue);
    world.AddMark(3, {0.0f, 0.0f, 1.0f}, seats);
    return world.Show<ItemHandlerData, ItemHandlerLogic>(3);
  }
  void Deliver(ItemHandlerLogic& h, int n, bool byPlayer = false) {
    // The goods are pushed one by one, as separate deliveries, so a player delivery can raise its
    // event for each item.
    for (int i = 0; i < n; ++i)
      h.PushItemRenderData(worktest::WorkstationWorld::MakeRecord(ConfigPB::NorItem), byPlayer);
  }
  worktest::WorkstationWorld world;
};

TEST_F(HandlerTest, PayOutDoublesPerTickUpTo64AndRestartsAfterLeaving) {
  ItemHandlerLogic& h = Handler({4, 4, 16}, 1, 1);
  // The amounts sum to 191 and the grid has 4 × 4 × 16 = 256 cells, so nothing overflows. The
  // second 64 shows that doubling stops there; an uncapped tick would take the remaining 64 too,
  // but as part of a 128 step.
  h.MakeMoney(1 + 2 + 4 + 8 + 16 + 32 + 64 + 64);
  worktest::Taker player;
  h.JoinItemTaker(&player);
  EXPECT_EQ(PayoutsPerTick(h, player, 60), (std::vector<int>{1, 2, 4, 8, 16, 32, 64, 64}));
  EXPECT_EQ(player.gold, 191);

  h.MakeMoney(10);
  // Leaving and joining again must start the doubling over, so the first payout is 1 and not
  // another 64.
  h.LeavePlayerGetOut();
  h.JoinItemTaker(&player);
  const std::vector<int> again = PayoutsPerTick(h, player, 30);
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again.front(), 1) << "leaving resets the count";
}

TEST_F(HandlerTest, FullGridKeepsTheSurplusAsOverflowPaidAtTheNextTick) {
  ItemHandlerLogic& h = Handler({2, 2, 1}, 6, 10);
  // The grid has 2 × 2 × 1 = 4 cells, so of six items worth 10 each, four are laid out and two
  // become 20 gold of overflow.
  h.MakeMoney(6);
  EXPECT_EQ(h.GetMoneyCount(), 4);
  EXPECT_EQ(h.entityData->payout.moneyOverflowValue, 20);
  worktest::Taker player;
  h.JoinItemTaker(&player);
  h.OnUpdate(kDt, kDt);
  EXPECT_EQ(player.gold, 20 + 10) << "overflow at once, then one item";
  EXPECT_EQ(h.entityData->payout.moneyOverflowValue, 0);
  // Three items are left: the second tick takes 2, and the third could take 4 but finds 1. The
  // total is 20 + 10 + 30 = 60, so the surplus is not lost.
  EXPECT_EQ(PayoutsPerTick(h, player, 30), (std::vector<int>{2, 1}));
  EXPECT_EQ(player.gold, 60);
}

TEST_F(HandlerTest, TwoSeatedStaffTurnTwoGoodsIntoSixMoneyEveryMakeInterval) {
  worktest::Maker first(2.0f), second(2.0f);
  std::vector<int> seated;
  // The staff subsystem shows one maker per seat, in seat order; each takes its slot.
  ItemHandlerLogic::SetSeatStaffShower(
      [&](ItemHandlerLogic& handler, int index, engine::Transform* seat) {
        ASSERT_NE(seat, nullptr);
        seated.push_back(index);
        handler.RefreshMakerStaff(index == 0 ? &first : &second, index);
      });
  // The seat callback has to be set before this call, because showing the handler is what invokes
  // it.
  ItemHandlerLogic& h = Handler({4, 4, 4}, 3, 5, 2);
  // The callback is static and refers to local variables of this test, so it is removed as soon as
  // it has done its work.
  ItemHandlerLogic::SetSeatStaffShower(nullptr);
  EXPECT_EQ(seated, (std::vector<int>{0, 1}));
  ASSERT_EQ(h.GetArrMakerStaffLogic().size(), 2u);
  EXPECT_EQ(h.GetArrMakerStaffLogic()[1], &second);
  Deliver(h, 5);
  EXPECT_FLOAT_EQ(h.entityData->bFirstItemFlyTime, 0.4f);
  auto run = [&](float seconds) {
    // Adding 0.5 rounds to the nearest whole frame, so 0.3 s is 18 frames even if the product
    // falls just short. The makers tick before the handler, so it sees their timers for the same
    // frame.
    for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) {
      first.Tick(kDt);
      second.Tick(kDt);
      h.OnUpdate(kDt, kDt);
    }
  };
  run(0.3f);
  EXPECT_EQ(h.GetMoneyCount(), 0) << "staff wait out the first item's delay";
  // At 0.6 s the 0.4 s delay is over and each maker has taken one goods item: 5 - 2 = 3 remain,
  // and 2 × 3 = 6 money items are made.
  run(0.3f);
  EXPECT_EQ(h.GetItemCount(), 3);
  EXPECT_EQ(h.GetMoneyCount(), 6);
  run(2.0f);
  EXPECT_EQ(h.GetItemCount(), 1);
  EXPECT_EQ(h.GetMoneyCount(), 12);
  // One goods item is left for two makers, so this round adds 3 instead of 6. In all, 5 goods give
  // 15 items, worth 75 gold at 5 each.
  run(2.0f);
  EXPECT_EQ(h.GetItemCount(), 0);
  EXPECT_EQ(h.GetMoneyCount(), 15) << "only one goods item was left for the two of them";
  EXPECT_EQ(h.CollectMoney(), 75);
  EXPECT_EQ(h.GetMoneyCount(), 0);
  h.OnUpdate(kDt, kDt);
  EXPECT_TRUE(world.Sub(3, TransType::NoInItemTip)->gameObject()->activeSelf());
}

TEST_F(HandlerTest, GoodsBeyondSixtyFourAreLostAndPlayerDeliveryReportsNeedCoffee) {
  ItemHandlerLogic& h = Handler({2, 2, 1}, 1, 1, 2);
  // One maker works and one needs coffee, so a single report is expected for a delivery by the
  // player.
  worktest::Maker working(1.0f), thirsty(1.0f);
  thirsty.state = game::WorkerState::NeedCoffee;
  h.RefreshMakerStaff(&working, 0);
  h.RefreshMakerStaff(&thirsty, 1);
  int heard = 0;
  auto id =
      game::GameEntry::Event().Subscribe(game::MakerStaffNeedCoffeeEvent::EventId,
                                         [&](void*, const engine::GameEventArgs&) { ++heard; });
  Deliver(h, 64, false);
  EXPECT_EQ(heard, 0) << "staff deliveries do not report";
  Deliver(h, 1, true);
  EXPECT_EQ(heard, 1);
  // The listener refers to a local counter, so it must be removed before the test ends.
  game::GameEntry::Event().Unsubscribe(game::MakerStaffNeedCoffeeEvent::EventId, id);
  const auto& column = h.entityItemsRenderer->GetItemRenderData(ConfigPB::NorItem);
  // The 65th item still gets render data so that it can be seen flying in. It heads for the last
  // slot, index 63, and is marked to be deleted on landing, which is why the count is back at 64
  // after the flights.
  ASSERT_EQ(column.size(), 65u);
  EXPECT_TRUE(column[64]->bFlyEndDel);
  EXPECT_EQ(column[64]->targetFlyPosRot.pos, h.entityData->arrInItemPos[63].pos);
  EXPECT_FALSE(column[63]->bFlyEndDel);
  for (int i = 0; i < 20; ++i) h.OnUpdate(kDt, kDt);  // flights end; staff still waiting 2 s
  EXPECT_EQ(h.GetItemCount(), 64);
}

TEST(MoneyGridTest, RandomYawBands) {
  struct Case {
    int r;
    float yaw;
  };
  // The random number from 0 to 99 falls into four equal bands, and both ends of each are tested:
  // no turn, a half turn, and a half turn plus 0.0872 radians in either direction.
  for (Case c :
       {Case{0, 0.0f}, Case{24, 0.0f}, Case{25, 3.1415927f}, Case{49, 3.1415927f},
        Case{50, 3.2287927f}, Case{74, 3.2287927f}, Case{75, -3.2287927f}, Case{99, -3.2287927f}}) {
    EXPECT_FLOAT_EQ(game::WorkstationGrid::RandomMoneyYaw(c.r), c.yaw) << c.r;
  }
}

TEST(TrolleyTest, CollectedMoneyIsLaidOutWithTheRemainderKeptForTheNextTick) {
  worktest::WorkstationWorld world;
  ConfigPB::AreaPos& handlerRow = world.AddRow(3, 0, {4, 4, 1}, 100);
  handlerRow.set_pitchmoneysinglevalue(5);
  world.AddMark(3, {0.0f, 0.0f, 1.0f});
  auto& handler = world.Show<ItemHandlerData, ItemHandlerLogic>(3);
  handler.MakeMoney(5);  // 25 gold
  // The trolley's items are worth 10 and the handler's 5, so collecting must convert the gold
  // instead of moving items across.
  world.AddRow(4, 1, {3, 1, 1}, 100).set_pitchmoneysinglevalue(10);
  world.AddMark(4, {0.0f, 0.0f, 1.0f});
  auto& trolley = world.Show<game::TrolleyData, game::TrolleyLogic>(4);

  trolley.CollectMoney({&handler});
  EXPECT_EQ(handler.GetMoneyCount(), 0);
  // 25 gold makes two items of 10 and leaves 5. The grid has three cells, so the 5 is left over
  // from the division and not from a lack of space.
  EXPECT_EQ(trolley.GetMoneyCount(), 2);
  EXPECT_EQ(trolley.entityData->payout.moneyOverflowValue, 5);

  worktest::Taker player;
  trolley.JoinItemTaker(&player);
  trolley.OnUpdate(kDt, kDt);
  // The first tick pays the remainder of 5 and one item of 10. The second could take two items but
  // finds one, which completes the 25.
  EXPECT_EQ(player.gold, 5 + 10);
  EXPECT_EQ(PayoutsPerTick(trolley, player, 20), (std::vector<int>{1}));
  EXPECT_EQ(player.gold, 25);
}

TEST(VendingTest, ValueTextAndOverflowOnceTheGridIsFull) {
  EXPECT_EQ(game::VendingLogic::ValueText(7), "$7");
  worktest::WorkstationWorld world;
  world.AddRow(5, 0, {1, 2, 1}, 500);
  world.AddMark(5, {0.0f, 0.0f, 1.0f});
  auto& vending = world.Show<game::VendingData, game::VendingLogic>(5);
  // The 110 frames are about 1.83 s, so items fall due at 0, 0.5, 1.0 and 1.5 s. The grid has two
  // cells, and the other two items end up as overflow.
  for (int i = 0; i < 110; ++i) vending.OnUpdate(kDt, kDt);  // first at once, then every 0.5 s: 4
  EXPECT_EQ(vending.GetMoneyCount(), 2);
  EXPECT_EQ(vending.entityData->payout.moneyOverflowValue,
            2 * vending.entityData->singleMoneyValue);
}

TEST(VendingTest, AFrameLongerThanTheIntervalDoesNotStallProduction) {
  worktest::WorkstationWorld world;
  world.AddRow(5, 0, {2, 2, 1}, 500);
  world.AddMark(5, {0.0f, 0.0f, 1.0f});
  auto& vending = world.Show<game::VendingData, game::VendingLogic>(5);
  // The frame spans more than two intervals but yields one item: missed intervals are not made up
  // for. Production must then carry on, and the 40 frames below, about 0.67 s, add two more. The
  // grid's four cells never limit this.
  vending.OnUpdate(1.2f, 1.2f);
  EXPECT_EQ(vending.GetMoneyCount(), 1);
  for (int i = 0; i < 40; ++i) vending.OnUpdate(kDt, kDt);
  EXPECT_EQ(vending.GetMoneyCount(), 3);
}

TEST(VendingTest, ValueFollowsTheVendingUpgradeAsSoonAsItIsBought) {
  worktest::WorkstationWorld world;
  // Player data has to be running before the machine is shown, because its value depends on the
  // upgrade level stored there.
  game::PlayerDataMgr& data = world.StartPlayerData();
  world.AddRow(5, 0, {2, 2, 1}, 500);
  world.AddMark(5, {0.0f, 0.0f, 1.0f});
  auto* text = world.Sub(5, TransType::VendingNowValue)->gameObject()->AddComponent<engine::Text>();
  auto& vending = world.Show<game::VendingData, game::VendingLogic>(5);
  EXPECT_EQ(text->text(), "$7");
  EXPECT_EQ(vending.entityData->singleMoneyValue, 7);
  data.BuffDataMgr().UpgradeBuffLevel(0, ConfigPB::BuffEffectVending);
  // No update runs between the purchase and this check, so the text must change with the upgrade
  // itself.
  EXPECT_EQ(text->text(), "$9");
  worktest::Taker player;
  vending.JoinItemTaker(&player);
  // Three frames are far shorter than the 0.5 s interval, so one item is made and paid, already at
  // the new value of 9.
  for (int i = 0; i < 3; ++i) vending.OnUpdate(kDt, kDt);
  EXPECT_EQ(player.gold, 9);
}

// The first row of fields is the input, the second the expected split.
struct BundleCase {
  int initMoney, earned, cells;
  int single, count, overflow;
};

class GuideBundleTest : public testing::TestWithParam<BundleCase> {};

TEST_P(GuideBundleTest, SplitsTheUnearnedStartingMoney) {
  const BundleCase c = GetParam();
  // The bundle value comes from the whole starting sum: 600 / 60 = 10, also when part is already
  // earned. With 255 earned, 345 remain, which makes 34 bundles and 5 overflow. Earning more than
  // the start leaves nothing rather than a negative amount, and without cells the full sum becomes
  // overflow.
  const auto b = game::GuideMoneyPile::ComputeBundles(c.initMoney, c.earned, c.cells);
  EXPECT_EQ(b.singleMoneyItemValue, c.single);
  EXPECT_EQ(b.count, c.count);
  EXPECT_EQ(b.moneyOverflowValue, c.overflow);
}

INSTANTIATE_TEST_SUITE_P(Saves, GuideBundleTest,
                         testing::Values(BundleCase{600, 0, 60, 10, 60, 0},    // fresh save
                                         BundleCase{600, 250, 60, 10, 35, 0},  // half earned
                                         BundleCase{605, 0, 60, 10, 60, 5},    // rounding
                                         BundleCase{600, 255, 60, 10, 34, 5},
                                         BundleCase{600, 900, 60, 10, 0, 0},  // past it
                                         BundleCase{600, 0, 0, 0, 0, 600}));  // no cells

TEST(GuideMoneyPileTest, LaysOutBundlesPaysThemAndReportsWhenEmpty) {
  worktest::WorkstationWorld world;
  engine::GameObject* object = world.NewObject("MoneyPile");
  object->transform()->SetPosition(engine::Vector3(1.0f, 0.0f, 2.0f));
  auto* pile = object->AddComponent<game::GuideMoneyPile>();
  pile->Init(600, 250);
  // 600 - 250 = 350 gold in bundles of 10 makes 35.
  ASSERT_EQ(pile->entityItemsRenderer->GetItemRenderCount(ConfigPB::Money), 35);
  const auto& notes = pile->entityItemsRenderer->GetItemRenderData(ConfigPB::Money);
  EXPECT_EQ(notes[1]->targetFlyPosRot.pos, engine::Vector3(1.6f, 0.0f, 2.0f));
  // The fourth note is back at the pile's own position but 0.2 higher, so a layer holds three
  // notes. The second note lies 0.6 along x from the first.
  EXPECT_EQ(notes[3]->targetFlyPosRot.pos, engine::Vector3(1.0f, 0.2f, 2.0f));
  EXPECT_FLOAT_EQ(notes[1]->targetFlyPosRot.rot.y, -2.0f * 3.1415927f);

  int empties = 0;
  auto id =
      game::GameEntry::Event().Subscribe(game::GuideMoneyPileEmptyEvent::EventId,
                                         [&](void*, const engine::GameEventArgs&) { ++empties; });
  worktest::Taker player;
  pile->SetItemTaker(&player);
  for (int i = 0; i < 120; ++i) pile->Update(kDt);
  game::GameEntry::Event().Unsubscribe(game::GuideMoneyPileEmptyEvent::EventId, id);
  // The 120 frames leave time for all ticks and for idle ones after them, so a repeated report of
  // the empty pile would show in the count below.
  EXPECT_EQ(player.gold, 350);
  EXPECT_EQ(pile->entityItemsRenderer->GetItemRenderCount(ConfigPB::Money), 0);
  // 1 + 2 + 4 + 8 + 16 = 31, then the sixth tick finds 4 of 32 and runs dry.
  EXPECT_EQ(empties, 1);
}

}  // namespace

namespace {

TEST(GuideMoneyPileTest, ReportsEmptyWhenTheLastBundleLeavesAtTheEndOfATick) {
  worktest::WorkstationWorld world;
  auto* pile = world.NewObject("MoneyPile")->AddComponent<game::GuideMoneyPile>();
  // Set before Init, which divides the money by the number of cells: 310 / 31 = 10 gold for each
  // bundle.
  pile->putCountSize = {31, 1, 1};
  pile->Init(310, 0);  // 31 bundles: ticks of 1, 2, 4, 8 and 16 take exactly all of them
  int empties = 0;
  auto id =
      game::GameEntry::Event().Subscribe(game::GuideMoneyPileEmptyEvent::EventId,
                                         [&](void*, const engine::GameEventArgs&) { ++empties; });
  worktest::Taker player;
  pile->SetItemTaker(&player);
  for (int i = 0; i < 120; ++i) pile->Update(kDt);
  game::GameEntry::Event().Unsubscribe(game::GuideMoneyPileEmptyEvent::EventId, id);
  EXPECT_EQ(player.gold, 310);
  // Here no later tick comes up short, so the report must come from the tick that takes the last
  // bundle, and must not be repeated by the idle ticks after it.
  EXPECT_EQ(empties, 1);
}

TEST(GuideMoneyPileTest, FreshSaveGetsTheWholeStartingMoneyOnTheDefaultPile) {
  worktest::WorkstationWorld world;
  world.StartPlayerData();
  auto* pile = world.NewObject("MoneyPile")->AddComponent<game::GuideMoneyPile>();
  // Takes its amounts from the player data instead of from arguments, so that has to be started
  // first. Sixty bundles of 10 without overflow make 600 gold.
  pile->OnGuideStart();
  EXPECT_EQ(pile->entityItemsRenderer->GetItemRenderCount(ConfigPB::Money), 60);
  EXPECT_EQ(pile->singleMoneyItemValue, 10);
  EXPECT_EQ(pile->payout.moneyOverflowValue, 0);
}

}  // namespace
