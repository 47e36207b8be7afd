/*
 * Checks the decisions of the autopilot's planner on small maps made of plain data, with no scene
 * or running game behind them. A case changes a fresh Fixture() in its setup function, and the map
 * then goes either to Choose, which must name the expected action and station, or to StillValid
 * together with a hand-made goal. Many cases come in pairs that sit on both sides of a limit, so a
 * changed rule or constant shows up as one failing name. A station is identified by kind and id
 * together.
 */
#include "game/autopilot/AutopilotPlanner.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace game {
namespace {

using Kind = AutopilotStation::Kind;
using Goods = AutopilotStation::Goods;
using Gain = AutopilotStation::Gain;
using Action = AutopilotGoal::Action;

// count means different things by kind: goods ready at a machine, goods waiting at a receiver,
// money in a pile, items a gate still wants. price is the gold still to pay; an upgrade point has
// 0 while its form is unseen and -1 at its last level. As price comes last, a priced station has
// to spell out count and goods. Fields not set here (blocked, stalled, gain, capacity,
// makesAdvanced) keep the struct's defaults.
AutopilotStation Station(Kind kind, int id, int area, engine::Vector3 spot, int count = 0,
                         Goods goods = Goods::Normal, int price = 0) {
  AutopilotStation s;
  s.kind = kind;
  s.id = id;
  s.area = area;
  s.spot = spot;
  s.count = count;
  s.goods = goods;
  s.price = price;
  return s;
}

// A small area 0: two machines, two handlers of normal goods, one of advanced goods, a money
// pile, two position points, the advanced half's gold point, area 1's item point, and a machine
// of area 1 (beyond the area border) that goods goals must not pick. Everything starts empty.
AutopilotWorld Fixture() {
  AutopilotWorld w;
  // Machines 1 and 5 are equally far from here (1 across and 5 along, about 5.1), so with equal
  // counts the cases expecting machine 1 rely on how a tie is settled. Receiver 2 is 4 away and
  // receiver 4 is 6 away, so of two equally empty ones receiver 2 is the nearer. Moving the player
  // or these stations changes what many cases prove.
  w.playerPos = {1, 0, 0};
  w.playerArea = 0;
  // Ids repeat between kinds: receiver 2 and money pile 2 are different stations. The gate, area
  // item point 1, stands in area 0 and wants 30 items.
  w.stations = {
      Station(Kind::Machine, 1, 0, {0, 0, 5}),
      Station(Kind::Machine, 5, 0, {0, 0, -5}),
      Station(Kind::ItemReceiver, 2, 0, {5, 0, 0}),
      Station(Kind::ItemReceiver, 4, 0, {-5, 0, 0}),
      Station(Kind::ItemReceiver, 6, 0, {8, 0, 0}, 0, Goods::Advanced),
      Station(Kind::MoneySource, 2, 0, {6, 0, 1}),
      Station(Kind::UnlockPoint, 3, 0, {3, 0, 3}, 0, Goods::Normal, 40),
      Station(Kind::UnlockPoint, 7, 0, {-3, 0, 3}, 0, Goods::Normal, 90),
      Station(Kind::AreaGoldPoint, 0, 0, {12, 0, 0}, 0, Goods::Normal, 1500),
      Station(Kind::AreaItemPoint, 1, 0, {20, 0, 0}, 30),
      Station(Kind::Machine, 101, 1, {40, 0, 0}, 10),
  };
  return w;
}

// Gives a reference into the vector, so use it at once: adding or removing stations can move the
// elements. A mistyped id throws and fails the test instead of leaving the map silently unchanged.
AutopilotStation& At(AutopilotWorld& w, Kind kind, int id) {
  for (AutopilotStation& s : w.stations)
    if (s.kind == kind && s.id == id) return s;
  throw std::runtime_error("fixture has no such station");
}

// Takes away every station of the kind in all areas, so removing machines or receivers would empty
// area 1 as well.
void Remove(AutopilotWorld& w, Kind kind) {
  std::erase_if(w.stations, [kind](const AutopilotStation& s) { return s.kind == kind; });
}

// Everything of area 0 bought but area 1's gate, and an advanced machine: its output (11) and
// its input (11, which turns normal goods into advanced ones and keeps up to 64 waiting).
void GateRun(AutopilotWorld& w) {
  // With no unlock point and no gold point left there is nothing to spend gold on, which is what
  // lets the planner work for the gate's 30 items.
  Remove(w, Kind::UnlockPoint);
  Remove(w, Kind::AreaGoldPoint);
  // The output starts empty and holds advanced goods; it shares id 11 with the input, and the kind
  // tells them apart.
  w.stations.push_back(Station(Kind::Machine, 11, 0, {10, 0, 5}, 0, Goods::Advanced));
  // 9 goods already wait in the input, so it has room for 64 - 9 = 55 more. A waiting count above
  // 0 also means that more advanced goods are on their way.
  AutopilotStation input = Station(Kind::ItemReceiver, 11, 0, {10, 0, 3}, 9);
  input.makesAdvanced = true;
  input.capacity = 64;
  w.stations.push_back(input);
}

// Area 1 opened: a workbench (103) beside its machine (101) takes normal goods.
void Factory(AutopilotWorld& w, bool stalled = false) {
  // Fixture's machine 101 already has 10 goods ready, so this receiver is what turns area 1 into a
  // place where goods earn.
  w.stations.push_back(Station(Kind::ItemReceiver, 103, 1, {44, 0, 0}));
  // back() is the workbench at this point; after the next push it would be the money pile.
  w.stations.back().stalled = stalled;
  w.stations.push_back(Station(Kind::MoneySource, 103, 1, {45, 0, 1}));
}

struct ChoiceCase {
  const char* name;
  // Runs on a new Fixture() for each case, so cases cannot affect one another and their order does
  // not matter.
  std::function<void(AutopilotWorld&)> setup;
  Action action;
  Kind kind;
  int id;
};

class PlannerChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(PlannerChoice, PicksTheExpectedStation) {
  const ChoiceCase& c = GetParam();
  AutopilotWorld w = Fixture();
  c.setup(w);
  const AutopilotGoal goal = AutopilotPlanner::Choose(w);
  // Compared by name so that a failure shows readable actions; the std::string on one side makes
  // this a comparison of text.
  EXPECT_EQ(AutopilotActionName(goal.action), std::string(AutopilotActionName(c.action)));
  // Without a goal there is no station, so the kind and id in such a case are mere fillers.
  if (c.action == Action::None) return;
  EXPECT_EQ(static_cast<int>(goal.kind), static_cast<int>(c.kind));
  EXPECT_EQ(goal.id, c.id);
}

// The name function uses the case name as the test name, so names have to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Fixture, PlannerChoice,
    testing::Values(
        // Nothing anywhere yet: wait at the nearest machine of the player's own area.
        ChoiceCase{"fresh_start_waits_at_nearest_machine", [](AutopilotWorld&) {}, Action::Collect,
                   Kind::Machine, 1},
        // Upgrade points (vending machine, HR office, manager, coffee upgrade: all one kind):
        // first visited once the gold reaches kFirstUpgradeGold, later at kUpgradeGoldFactor
        // times the cheapest price their form showed; never once every track showed MAX, never
        // before an unlock that can be paid now, never while blocked (just visited), in
        // another area only with nothing carried (crossing drops the stack).
        ChoiceCase{"upgrade_point_unseen_with_enough_gold",
                   [](AutopilotWorld& w) {
                     // Points 3 and 7 cost 40 and 90 and would be paid first with this much gold,
                     // so they have to go for the upgrade point to get its turn.
                     Remove(w, Kind::UnlockPoint);
                     w.gold = AutopilotPlanner::kFirstUpgradeGold;
                     w.stations.push_back(Station(Kind::UpgradePoint, 9, 0, {4, 0, 4}));
                   },
                   Action::Upgrade, Kind::UpgradePoint, 9},
        ChoiceCase{"upgrade_point_unseen_below_the_first_gold",
                   [](AutopilotWorld& w) {
                     Remove(w, Kind::UnlockPoint);
                     // One gold short of the first visit: the planner falls back to waiting at a
                     // machine, as on an untouched map.
                     w.gold = AutopilotPlanner::kFirstUpgradeGold - 1;
                     w.stations.push_back(Station(Kind::UpgradePoint, 9, 0, {4, 0, 4}));
                   },
                   Action::Collect, Kind::Machine, 1},
        ChoiceCase{"upgrade_point_waits_for_twice_its_price",
                   [](AutopilotWorld& w) {
                     Remove(w, Kind::UnlockPoint);
                     // 399 gold, one less than twice the price of 200.
                     w.gold = 2 * 200 - 1;
                     w.stations.push_back(
                         Station(Kind::UpgradePoint, 9, 0, {4, 0, 4}, 0, Goods::Normal, 200));
                   },
                   Action::Collect, Kind::Machine, 1},
        ChoiceCase{"upgrade_point_at_twice_its_price",
                   [](AutopilotWorld& w) {
                     Remove(w, Kind::UnlockPoint);
                     // The gold point goes too, so nothing is being saved for and the price rule
                     // alone decides.
                     Remove(w, Kind::AreaGoldPoint);
                     w.gold = AutopilotPlanner::kUpgradeGoldFactor * 200;
                     w.stations.push_back(
                         Station(Kind::UpgradePoint, 9, 0, {4, 0, 4}, 0, Goods::Normal, 200));
                   },
                   Action::Upgrade, Kind::UpgradePoint, 9},
        ChoiceCase{"upgrade_point_at_its_last_level_is_left",
                   [](AutopilotWorld& w) {
                     Remove(w, Kind::UnlockPoint);
                     Remove(w, Kind::AreaGoldPoint);
                     // Far more gold than any price on the map, so it can only be the price of -1,
                     // the mark of the last level, that keeps the bot away.
                     w.gold = 100000;
                     w.stations.push_back(
                         Station(Kind::UpgradePoint, 9, 0, {4, 0, 4}, 0, Goods::Normal, -1));
                   },
                   Action::Collect, Kind::Machine, 1},
        ChoiceCase{"upgrade_point_just_visited_is_left",
                   [](AutopilotWorld& w) {
                     Remove(w, Kind::UnlockPoint);
                     Remove(w, Kind::AreaGoldPoint);
                     w.gold = 100000;
                     w.stations.push_back(Station(Kind::UpgradePoint, 9, 0, {4, 0, 4}));
                     // Apart from this flag the point would be visited: its form is unseen and
                     // there is plenty of gold.
                     w.stations.back().blocked = true;
                   },
                   Action::Collect, Kind::Machine, 1},
        ChoiceCase{"upgrade_point_of_another_area_not_while_carrying",
                   [](AutopilotWorld& w) {
                     Remove(w, Kind::UnlockPoint);
                     Remove(w, Kind::AreaGoldPoint);
                     w.gold = 100000;
                     // Crossing to area 1 would drop these 3 goods, so the bot stays and fills up
                     // at machine 5, the one machine here with anything ready.
                     w.carriedNormal = 3;
                     At(w, Kind::Machine, 5).count = 2;
                     w.stations.push_back(Station(Kind::UpgradePoint, 19, 1, {44, 0, 4}));
                   },
                   Action::Collect, Kind::Machine, 5},
        ChoiceCase{"upgrade_point_of_another_area_with_an_empty_stack",
                   [](AutopilotWorld& w) {
                     Remove(w, Kind::UnlockPoint);
                     Remove(w, Kind::AreaGoldPoint);
                     w.gold = 100000;
                     // The same point with nothing carried: crossing costs nothing, so the visit
                     // goes ahead.
                     w.stations.push_back(Station(Kind::UpgradePoint, 19, 1, {44, 0, 4}));
                   },
                   Action::Upgrade, Kind::UpgradePoint, 19},
        // Of several affordable points the nearest goes first, whatever form it opens.
        ChoiceCase{"nearest_affordable_upgrade_point_first",
                   [](AutopilotWorld& w) {
                     Remove(w, Kind::UnlockPoint);
                     Remove(w, Kind::AreaGoldPoint);
                     // 1000 gold covers twice 100 and twice 400 but not twice 600, so point 22
                     // drops out although it is the nearest, 1 away. Of the other two, point 21 is
                     // about 1.4 away and point 9 about 12, so 21 wins over the cheaper one.
                     w.gold = 1000;
                     w.stations.push_back(
                         Station(Kind::UpgradePoint, 9, 0, {9, 0, 9}, 0, Goods::Normal, 100));
                     w.stations.push_back(
                         Station(Kind::UpgradePoint, 21, 0, {2, 0, 1}, 0, Goods::Normal, 400));
                     w.stations.push_back(
                         Station(Kind::UpgradePoint, 22, 0, {1, 0, 1}, 0, Goods::Normal, 600));
                   },
                   Action::Upgrade, Kind::UpgradePoint, 21},
        // Saving for an unlock it cannot pay yet (the advanced half, 1500): an upgrade of at
        // most 1/kUnlockShare of it is still bought, a dearer one waits; a form never seen is
        // looked at whatever the savings.
        ChoiceCase{"small_upgrade_while_saving_for_an_unlock",
                   [](AutopilotWorld& w) {
                     Remove(w, Kind::UnlockPoint);
                     // Not enough for the gold point's 1500, which makes that point the thing
                     // being saved for.
                     w.gold = 1000;
                     // Priced at exactly the share of 1500 that may still be spent while saving;
                     // the next case asks one gold more and has to wait.
                     w.stations.push_back(Station(Kind::UpgradePoint, 9, 0, {4, 0, 4}, 0,
                                                  Goods::Normal,
                                                  1500 / AutopilotPlanner::kUnlockShare));
                   },
                   Action::Upgrade, Kind::UpgradePoint, 9},
        ChoiceCase{"dear_upgrade_waits_while_saving_for_an_unlock",
                   [](AutopilotWorld& w) {
                     Remove(w, Kind::UnlockPoint);
                     w.gold = 1000;
                     w.stations.push_back(Station(Kind::UpgradePoint, 9, 0, {4, 0, 4}, 0,
                                                  Goods::Normal,
                                                  1500 / AutopilotPlanner::kUnlockShare + 1));
                   },
                   Action::Collect, Kind::Machine, 1},
        ChoiceCase{"unseen_upgrade_form_looked_at_while_saving",
                   [](AutopilotWorld& w) {
                     Remove(w, Kind::UnlockPoint);
                     w.gold = 1000;
                     // No price is given, which marks a form not yet seen. The share rule needs a
                     // price, so the visit is allowed in order to learn it.
                     w.stations.push_back(Station(Kind::UpgradePoint, 9, 0, {4, 0, 4}));
                   },
                   Action::Upgrade, Kind::UpgradePoint, 9},
        ChoiceCase{"payable_unlock_before_an_upgrade",
                   [](AutopilotWorld& w) {
                     // Enough for both unlock points and for the upgrade visit; the cheaper
                     // unlock, 40 against 90, goes first.
                     w.gold = 1000;
                     w.stations.push_back(Station(Kind::UpgradePoint, 9, 0, {4, 0, 4}));
                   },
                   Action::Unlock, Kind::UnlockPoint, 3},
        ChoiceCase{"collects_at_the_fullest_machine",
                   [](AutopilotWorld& w) {
                     // 2 goods against 5 at machines equally far away, so the number ready
                     // decides.
                     At(w, Kind::Machine, 1).count = 2;
                     At(w, Kind::Machine, 5).count = 5;
                   },
                   Action::Collect, Kind::Machine, 5},
        ChoiceCase{"full_stack_goes_to_the_emptiest_receiver",
                   [](AutopilotWorld& w) {
                     w.full = true;
                     w.carriedNormal = 10;
                     // These 8 goods must not tempt the bot, because a full stack cannot take any
                     // more.
                     At(w, Kind::Machine, 1).count = 8;
                     // 5 waiting at receiver 2 and 1 at receiver 4: the emptier one wins although
                     // it is 6 away and the other 4.
                     At(w, Kind::ItemReceiver, 2).count = 5;
                     At(w, Kind::ItemReceiver, 4).count = 1;
                   },
                   Action::Deliver, Kind::ItemReceiver, 4},
        ChoiceCase{"advanced_goods_go_to_an_advanced_receiver",
                   [](AutopilotWorld& w) {
                     // The gate would take advanced goods before any receiver, so it is removed to
                     // bring receiver 6 into play.
                     Remove(w, Kind::AreaItemPoint);
                     w.full = true;
                     w.carriedAdvanced = 5;
                   },
                   Action::Deliver, Kind::ItemReceiver, 6},
        ChoiceCase{"lazy_staff_woken_before_delivering",
                   [](AutopilotWorld& w) {
                     w.full = true;
                     w.carriedNormal = 10;
                     // The sleeper comes before the delivery even though the stack is full.
                     w.stations.push_back(Station(Kind::LazyStaff, 201, 0, {5, 0, 2}, 1));
                   },
                   Action::WakeStaff, Kind::LazyStaff, 201},
        ChoiceCase{"lazy_staff_of_another_area_is_left_alone",
                   [](AutopilotWorld& w) {
                     // The sleeper is in area 1 and the player in area 0, so collecting goes on
                     // here.
                     w.stations.push_back(Station(Kind::LazyStaff, 10101, 1, {40, 0, 2}, 1));
                     At(w, Kind::Machine, 5).count = 2;
                   },
                   Action::Collect, Kind::Machine, 5},
        ChoiceCase{"unlock_still_comes_before_waking_staff",
                   [](AutopilotWorld& w) {
                     // Exactly the price of point 3: having just enough counts as being able to
                     // pay.
                     w.gold = 40;
                     w.stations.push_back(Station(Kind::LazyStaff, 201, 0, {5, 0, 2}, 1));
                   },
                   Action::Unlock, Kind::UnlockPoint, 3},
        ChoiceCase{"advanced_goods_go_to_the_area_point_first",
                   [](AutopilotWorld& w) { w.carriedAdvanced = 2; }, Action::HandOverAdvanced,
                   Kind::AreaItemPoint, 1},
        ChoiceCase{"area_point_of_another_area_is_left_alone",
                   [](AutopilotWorld& w) {
                     // Moves the gate itself to area 1. The advanced goods then go to receiver 6
                     // in the player's own area instead of across the border.
                     At(w, Kind::AreaItemPoint, 1).area = 1;
                     w.carriedAdvanced = 2;
                     w.full = true;
                   },
                   Action::Deliver, Kind::ItemReceiver, 6},
        ChoiceCase{"cheapest_affordable_unlock_beats_everything",
                   [](AutopilotWorld& w) {
                     // Pays for either point, 40 or 90, and the cheaper one is expected. The full
                     // stack and the pile of 20 both have to wait.
                     w.gold = 100;
                     w.full = true;
                     w.carriedNormal = 10;
                     At(w, Kind::MoneySource, 2).count = 20;
                   },
                   Action::Unlock, Kind::UnlockPoint, 3},
        ChoiceCase{"partly_paid_point_is_the_cheaper_one",
                   [](AutopilotWorld& w) {
                     w.gold = 30;
                     // price is what is still owed, so point 7 falls from 90 to 20 and is the one
                     // point that 30 gold can pay.
                     At(w, Kind::UnlockPoint, 7).price = 20;
                   },
                   Action::Unlock, Kind::UnlockPoint, 7},
        ChoiceCase{"unaffordable_points_are_not_visited",
                   [](AutopilotWorld& w) {
                     // One short of point 3's price, so the bot does not go there to wait for
                     // gold.
                     w.gold = 39;
                     At(w, Kind::Machine, 1).count = 3;
                   },
                   Action::Collect, Kind::Machine, 1},
        ChoiceCase{"ad_point_that_can_play_is_free",
                   [](AutopilotWorld& w) { At(w, Kind::UnlockPoint, 7).price = 0; }, Action::Unlock,
                   Kind::UnlockPoint, 7},
        ChoiceCase{"area_half_bought_with_gold",
                   [](AutopilotWorld& w) {
                     Remove(w, Kind::UnlockPoint);
                     // Exactly the price of the gold point, which the planner treats as an unlock
                     // like the others.
                     w.gold = 1500;
                   },
                   Action::Unlock, Kind::AreaGoldPoint, 0},
        // What an unlock adds comes before its price: the bot saves for the point that adds
        // most (income, then support, then comfort) and buys nothing that adds less meanwhile;
        // the upgrade cap follows that target.
        ChoiceCase{"saves_for_income_over_cheaper_comfort",
                   [](AutopilotWorld& w) {
                     // 60 gold would pay for point 3 at 40, but it adds comfort only, while point
                     // 7 at 90 keeps its default gain and adds income. Buying comfort now would
                     // delay the income, so the bot goes on working.
                     At(w, Kind::UnlockPoint, 3).gain = Gain::Comfort;
                     w.gold = 60;
                   },
                   Action::Collect, Kind::Machine, 1},
        ChoiceCase{"income_bought_once_paid_past_comfort",
                   [](AutopilotWorld& w) {
                     At(w, Kind::UnlockPoint, 3).gain = Gain::Comfort;
                     // 100 covers point 7's 90, so the saving ends there; the cheaper comfort
                     // point still has to wait.
                     w.gold = 100;
                   },
                   Action::Unlock, Kind::UnlockPoint, 7},
        ChoiceCase{"income_before_cheaper_support",
                   [](AutopilotWorld& w) {
                     // Both points can be paid with 100 gold, so gain decides before price: income
                     // at 90 goes ahead of support at 40.
                     At(w, Kind::UnlockPoint, 3).gain = Gain::Support;
                     w.gold = 100;
                   },
                   Action::Unlock, Kind::UnlockPoint, 7},
        ChoiceCase{"comfort_bought_when_nothing_adds_more",
                   [](AutopilotWorld& w) {
                     // The gold point would outrank comfort and be saved for, so it has to go
                     // before comfort can be bought at all.
                     Remove(w, Kind::AreaGoldPoint);
                     At(w, Kind::UnlockPoint, 3).gain = Gain::Comfort;
                     At(w, Kind::UnlockPoint, 7).gain = Gain::Comfort;
                     // Pays for point 3 at 40 and not for point 7 at 90.
                     w.gold = 40;
                   },
                   Action::Unlock, Kind::UnlockPoint, 3},
        ChoiceCase{"support_half_waits_behind_income_point",
                   [](AutopilotWorld& w) {
                     // The half costs 1500 and could be paid from 1600 gold, but it is support
                     // only. Income point 3, raised to 2000, is saved for instead, so nothing is
                     // bought.
                     At(w, Kind::AreaGoldPoint, 0).gain = Gain::Support;
                     At(w, Kind::UnlockPoint, 3).price = 2000;
                     Remove(w, Kind::MoneySource);
                     // Point 7 at 90 could be paid at once and would hide the rule being tested.
                     std::erase_if(w.stations, [](const AutopilotStation& s) {
                       return s.kind == Kind::UnlockPoint && s.id == 7;
                     });
                     w.gold = 1600;
                   },
                   Action::Collect, Kind::Machine, 1},
        // An earlier area's point may open the way on: it goes first, whatever it adds.
        ChoiceCase{"earlier_area_point_before_a_later_ones_half",
                   [](AutopilotWorld& w) {
                     // With the half in area 1, point 3 belongs to the earlier area. Although it
                     // adds comfort only and costs 2000, the 1600 gold is kept for it and not
                     // spent on the half at 1500.
                     At(w, Kind::AreaGoldPoint, 0).area = 1;
                     At(w, Kind::UnlockPoint, 3).gain = Gain::Comfort;
                     At(w, Kind::UnlockPoint, 3).price = 2000;
                     std::erase_if(w.stations, [](const AutopilotStation& s) {
                       return s.kind == Kind::UnlockPoint && s.id == 7;
                     });
                     w.gold = 1600;
                   },
                   Action::Collect, Kind::Machine, 1},
        ChoiceCase{"upgrade_cap_follows_the_saved_for_unlock",
                   [](AutopilotWorld& w) {
                     Remove(w, Kind::UnlockPoint);
                     // Two things are left to save for: the half at 6000 with its default gain,
                     // and a comfort point at 1500. The upgrade's limit has to be a share of the
                     // 6000.
                     At(w, Kind::AreaGoldPoint, 0).price = 6000;
                     w.stations.push_back(
                         Station(Kind::UnlockPoint, 12, 0, {3, 0, 3}, 0, Goods::Normal, 1500));
                     w.stations.back().gain = Gain::Comfort;
                     // Twice the upgrade's 400 is 800, so 1000 gold is enough for it while neither
                     // unlock can be paid.
                     w.gold = 1000;
                     // Above 1500 / kUnlockShare, within 6000 / kUnlockShare.
                     w.stations.push_back(
                         Station(Kind::UpgradePoint, 9, 0, {4, 0, 4}, 0, Goods::Normal, 400));
                   },
                   Action::Upgrade, Kind::UpgradePoint, 9},
        ChoiceCase{"money_pile_worth_the_walk",
                   [](AutopilotWorld& w) {
                     // Exactly at the limit the pile wins, even with 5 goods ready at a machine.
                     At(w, Kind::MoneySource, 2).count = AutopilotPlanner::kMoneyWorthWalk;
                     At(w, Kind::Machine, 1).count = 5;
                   },
                   Action::CollectMoney, Kind::MoneySource, 2},
        ChoiceCase{"small_pile_waits_while_goods_are_ready",
                   [](AutopilotWorld& w) {
                     // One below the limit the goods win; with nothing else to do, a pile of 1 is
                     // still fetched, as the next case shows.
                     At(w, Kind::MoneySource, 2).count = AutopilotPlanner::kMoneyWorthWalk - 1;
                     At(w, Kind::Machine, 1).count = 5;
                   },
                   Action::Collect, Kind::Machine, 1},
        ChoiceCase{"small_pile_when_there_is_nothing_else",
                   [](AutopilotWorld& w) { At(w, Kind::MoneySource, 2).count = 1; },
                   Action::CollectMoney, Kind::MoneySource, 2},
        ChoiceCase{"carried_goods_delivered_when_machines_are_empty",
                   [](AutopilotWorld& w) { w.carriedNormal = 3; }, Action::Deliver,
                   Kind::ItemReceiver, 2},
        ChoiceCase{"blocked_station_is_skipped",
                   [](AutopilotWorld& w) {
                     At(w, Kind::Machine, 1).count = 2;
                     At(w, Kind::Machine, 5).count = 5;
                     // Machine 5 has more goods, 5 against 2, but a blocked station does not
                     // count, so machine 1 is chosen.
                     At(w, Kind::Machine, 5).blocked = true;
                   },
                   Action::Collect, Kind::Machine, 1},
        ChoiceCase{"full_stack_without_a_receiver_does_not_collect",
                   [](AutopilotWorld& w) {
                     // A full stack that nobody takes leaves neither delivering nor collecting.
                     // Even a pile of 1 is better than standing at a machine that cannot be
                     // emptied.
                     Remove(w, Kind::ItemReceiver);
                     w.full = true;
                     w.carriedNormal = 10;
                     At(w, Kind::Machine, 1).count = 5;
                     At(w, Kind::MoneySource, 2).count = 1;
                   },
                   Action::CollectMoney, Kind::MoneySource, 2},
        // The gate run: nothing left to buy with gold, area 1's gate still wants items.
        ChoiceCase{"gate_run_fills_the_stack_before_money_and_staff",
                   [](AutopilotWorld& w) {
                     GateRun(w);
                     At(w, Kind::Machine, 5).count = 5;
                     // On any other run a pile of 20 and a sleeper 1 away could come first; here
                     // the stack is filled before either.
                     At(w, Kind::MoneySource, 2).count = 20;
                     w.stations.push_back(Station(Kind::LazyStaff, 201, 0, {2, 0, 0}, 1));
                   },
                   Action::Collect, Kind::Machine, 5},
        ChoiceCase{"gate_run_feeds_the_advanced_machine",
                   [](AutopilotWorld& w) {
                     // By the usual rule the emptiest receiver would win, and receivers 2 and 4
                     // have nothing waiting while the input has 9. On a gate run the input comes
                     // first: 9 + 10 = 19 stays well within its 64.
                     GateRun(w);
                     w.full = true;
                     w.carriedNormal = 10;
                   },
                   Action::Deliver, Kind::ItemReceiver, 11},
        ChoiceCase{"gate_run_does_not_overfill_the_advanced_input",
                   [](AutopilotWorld& w) {
                     GateRun(w);
                     // 60 of 64 leaves room for 4, not for the 10 carried. The goods go to
                     // receiver 2 instead, the nearer of the two empty normal ones.
                     At(w, Kind::ItemReceiver, 11).count = 60;
                     w.full = true;
                     w.carriedNormal = 10;
                   },
                   Action::Deliver, Kind::ItemReceiver, 2},
        ChoiceCase{"gate_run_fetches_advanced_goods_worth_the_walk",
                   [](AutopilotWorld& w) {
                     GateRun(w);
                     // At the limit the advanced goods win over 20 normal ones, because the gate
                     // takes nothing else.
                     At(w, Kind::Machine, 11).count = AutopilotPlanner::kAdvancedWorthWalk;
                     At(w, Kind::Machine, 5).count = 20;
                   },
                   Action::Collect, Kind::Machine, 11},
        ChoiceCase{"gate_run_lets_a_few_advanced_goods_build_up",
                   [](AutopilotWorld& w) {
                     GateRun(w);
                     // One below the limit, and the input still holds its 9 goods, so more will
                     // come. A single normal good at machine 5 is preferred until then.
                     At(w, Kind::Machine, 11).count = AutopilotPlanner::kAdvancedWorthWalk - 1;
                     At(w, Kind::Machine, 5).count = 1;
                   },
                   Action::Collect, Kind::Machine, 5},
        ChoiceCase{"gate_run_takes_the_last_advanced_goods",
                   [](AutopilotWorld& w) {
                     GateRun(w);
                     At(w, Kind::Machine, 11).count = 1;
                     // With an empty input no more advanced goods will be made, so waiting for a
                     // larger batch is pointless and even 1 is fetched, ahead of 20 normal goods.
                     At(w, Kind::ItemReceiver, 11).count = 0;
                     At(w, Kind::Machine, 5).count = 20;
                   },
                   Action::Collect, Kind::Machine, 11},
        ChoiceCase{"gate_run_tops_up_advanced_goods_before_the_walk",
                   [](AutopilotWorld& w) {
                     GateRun(w);
                     // The stack has room and 1 more is ready, so it is picked up first and the
                     // way to the gate is walked once instead of twice.
                     w.carriedAdvanced = 2;
                     At(w, Kind::Machine, 11).count = 1;
                   },
                   Action::Collect, Kind::Machine, 11},
        ChoiceCase{"gate_run_hands_over_a_full_stack",
                   [](AutopilotWorld& w) {
                     GateRun(w);
                     // Full, so the 3 goods still at machine 11 cannot be added and the walk to
                     // the gate starts.
                     w.full = true;
                     w.carriedAdvanced = 5;
                     At(w, Kind::Machine, 11).count = 3;
                   },
                   Action::HandOverAdvanced, Kind::AreaItemPoint, 1},
        ChoiceCase{"gate_run_hands_over_when_no_more_are_ready",
                   [](AutopilotWorld& w) {
                     GateRun(w);
                     // Machine 11 is empty here. The 2 goods in hand go to the gate at once
                     // instead of waiting, and 20 normal goods at machine 5 do not hold them back.
                     w.carriedAdvanced = 2;
                     At(w, Kind::Machine, 5).count = 20;
                   },
                   Action::HandOverAdvanced, Kind::AreaItemPoint, 1},
        // A point still to pay for keeps goods on the money-making receivers.
        ChoiceCase{"gold_to_spend_ends_the_gate_run",
                   [](AutopilotWorld& w) {
                     GateRun(w);
                     // Keeps its default gain and cannot be paid yet. Earning its 500 comes before
                     // the gate, so the normal goods go to a receiver that brings money and not to
                     // input 11.
                     w.stations.push_back(
                         Station(Kind::UnlockPoint, 12, 0, {3, 0, 3}, 0, Goods::Normal, 500));
                     w.full = true;
                     w.carriedNormal = 10;
                   },
                   Action::Deliver, Kind::ItemReceiver, 2},
        // Comfort points left to buy (coffee, rest, trolley) do not hold back the next area.
        ChoiceCase{"comfort_left_to_buy_keeps_the_gate_run",
                   [](AutopilotWorld& w) {
                     GateRun(w);
                     w.stations.push_back(
                         Station(Kind::UnlockPoint, 12, 0, {3, 0, 3}, 0, Goods::Normal, 500));
                     // The same map apart from the gain: a comfort point does not end the gate
                     // run, and the delivery goes back to input 11.
                     w.stations.back().gain = Gain::Comfort;
                     w.full = true;
                     w.carriedNormal = 10;
                   },
                   Action::Deliver, Kind::ItemReceiver, 11},
        ChoiceCase{"gate_run_needs_the_gate_to_want_items",
                   [](AutopilotWorld& w) {
                     GateRun(w);
                     // The gate is still on the map but wants nothing more, so making advanced
                     // goods serves no purpose and normal goods go where they earn.
                     At(w, Kind::AreaItemPoint, 1).count = 0;
                     w.full = true;
                     w.carriedNormal = 10;
                   },
                   Action::Deliver, Kind::ItemReceiver, 2},
        // With no station of the area taking advanced goods they would clog the stack.
        ChoiceCase{"advanced_goods_nobody_takes_are_left_at_the_machine",
                   [](AutopilotWorld& w) {
                     GateRun(w);
                     Remove(w, Kind::AreaItemPoint);
                     // Removes receiver 6. Input 11 survives, because its own goods are the normal
                     // ones it takes in.
                     std::erase_if(w.stations, [](const AutopilotStation& s) {
                       return s.goods == Goods::Advanced && s.kind == Kind::ItemReceiver;
                     });
                     // 10 advanced goods against 2 normal ones: the count does not help when
                     // nobody in the area would take them off the stack.
                     At(w, Kind::Machine, 11).count = 10;
                     At(w, Kind::Machine, 1).count = 2;
                   },
                   Action::Collect, Kind::Machine, 1},
        // Advanced goods picked up in passing that nobody here takes: leaving the area drops
        // them, so the bot walks towards the next area's machine.
        ChoiceCase{"unwanted_advanced_goods_are_carried_out_of_the_area",
                   [](AutopilotWorld& w) {
                     GateRun(w);
                     Remove(w, Kind::AreaItemPoint);
                     std::erase_if(w.stations, [](const AutopilotStation& s) {
                       return s.goods == Goods::Advanced && s.kind == Kind::ItemReceiver;
                     });
                     // With the gate and receiver 6 gone these 4 goods only take up room. The goal
                     // names machine 101 simply as a place across the border; crossing is what
                     // empties the stack.
                     w.carriedAdvanced = 4;
                     At(w, Kind::Machine, 1).count = 5;
                   },
                   Action::DropGoods, Kind::Machine, 101},
        ChoiceCase{"advanced_goods_an_advanced_receiver_takes_are_kept",
                   [](AutopilotWorld& w) {
                     // Receiver 6 is left in place here and takes advanced goods, so they are
                     // delivered and not dropped.
                     Remove(w, Kind::AreaItemPoint);
                     w.carriedAdvanced = 4;
                   },
                   Action::Deliver, Kind::ItemReceiver, 6},
        ChoiceCase{"empty_machine_waited_at_is_never_an_advanced_one",
                   [](AutopilotWorld& w) {
                     GateRun(w);
                     Remove(w, Kind::AreaItemPoint);
                     // Right at the empty advanced machine, which a plain nearest-first rule would
                     // pick at distance 0. Of the normal machines number 1 is 10 away and number 5
                     // about 14, so no tie is involved.
                     w.playerPos = {10, 0, 5};
                   },
                   Action::Collect, Kind::Machine, 1},
        // The work area: the latest one where goods earn. With nothing carried the bot goes
        // there; goods in hand that this area takes are handed over here first; a workbench
        // whose staff all wait for coffee earns nothing, so the earlier area stays the work
        // area.
        ChoiceCase{"empty_handed_goes_to_the_work_area",
                   [](AutopilotWorld& w) {
                     // The workbench of area 1 takes goods, so that later area becomes the place
                     // to work and its machine is preferred to the 5 goods close by.
                     Factory(w);
                     At(w, Kind::Machine, 1).count = 5;
                   },
                   Action::Collect, Kind::Machine, 101},
        ChoiceCase{"goods_in_hand_are_delivered_before_leaving",
                   [](AutopilotWorld& w) {
                     Factory(w);
                     // Receiver 2 takes these 3 goods here; walking off first would lose them at
                     // the border.
                     w.carriedNormal = 3;
                   },
                   Action::Deliver, Kind::ItemReceiver, 2},
        ChoiceCase{"goods_nobody_here_takes_go_along_to_the_work_area",
                   [](AutopilotWorld& w) {
                     // No receiver of area 0 is left, so the 3 goods have no use here and do not
                     // keep the bot from leaving.
                     std::erase_if(w.stations, [](const AutopilotStation& s) {
                       return s.kind == Kind::ItemReceiver && s.area == 0;
                     });
                     Factory(w);
                     w.carriedNormal = 3;
                   },
                   Action::Collect, Kind::Machine, 101},
        ChoiceCase{"staff_waiting_for_coffee_keep_the_earlier_work_area",
                   [](AutopilotWorld& w) {
                     // The second argument marks the workbench as stalled. It earns nothing then,
                     // so area 0 remains the work area although machine 101 has 10 goods ready.
                     Factory(w, true);
                     At(w, Kind::Machine, 1).count = 5;
                   },
                   Action::Collect, Kind::Machine, 1},
        // Another area's money pile: only a big one, and only with nothing carried.
        ChoiceCase{"small_money_pile_of_another_area_is_left",
                   [](AutopilotWorld& w) {
                     Factory(w);
                     w.playerArea = 1;
                     w.playerPos = {41, 0, 0};
                     // Without its 10 goods machine 101 offers nothing to collect, so waiting
                     // there is weighed against the far pile alone.
                     At(w, Kind::Machine, 101).count = 0;
                     // One below the limit for another area: the bot waits at the empty machine
                     // beside it.
                     At(w, Kind::MoneySource, 2).count = AutopilotPlanner::kFarMoneyWorthWalk - 1;
                   },
                   Action::Collect, Kind::Machine, 101},
        ChoiceCase{"big_money_pile_of_another_area_is_fetched",
                   [](AutopilotWorld& w) {
                     Factory(w);
                     w.playerArea = 1;
                     w.playerPos = {41, 0, 0};
                     At(w, Kind::Machine, 101).count = 0;
                     // At the limit the pile in area 0 is worth crossing for, since no goods are
                     // carried that could be lost.
                     At(w, Kind::MoneySource, 2).count = AutopilotPlanner::kFarMoneyWorthWalk;
                   },
                   Action::CollectMoney, Kind::MoneySource, 2},
        ChoiceCase{"big_money_pile_of_another_area_waits_while_carrying",
                   [](AutopilotWorld& w) {
                     Factory(w);
                     w.playerArea = 1;
                     w.playerPos = {41, 0, 0};
                     // The same big pile, but 2 goods in hand would be dropped on the way, so
                     // workbench 103 gets them first.
                     w.carriedNormal = 2;
                     At(w, Kind::Machine, 101).count = 0;
                     At(w, Kind::MoneySource, 2).count = AutopilotPlanner::kFarMoneyWorthWalk;
                   },
                   Action::Deliver, Kind::ItemReceiver, 103},
        // Leaving drops the whole stack: normal goods a station here takes go there first.
        ChoiceCase{"normal_goods_are_delivered_before_unwanted_advanced_ones_are_dropped",
                   [](AutopilotWorld& w) {
                     GateRun(w);
                     Remove(w, Kind::AreaItemPoint);
                     std::erase_if(w.stations, [](const AutopilotStation& s) {
                       return s.goods == Goods::Advanced && s.kind == Kind::ItemReceiver;
                     });
                     // 4 advanced goods nobody here takes would call for leaving, but that would
                     // also drop the 6 normal ones. Those go to receiver 2 first.
                     w.carriedAdvanced = 4;
                     w.carriedNormal = 6;
                     w.full = true;
                   },
                   Action::Deliver, Kind::ItemReceiver, 2},
        ChoiceCase{"empty_map_gives_no_goal", [](AutopilotWorld& w) { w.stations.clear(); },
                   Action::None, Kind::Machine, 0}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

struct ValidityCase {
  const char* name;
  Action action;
  Kind kind;
  int id;
  // The goods the goal is about. Delivering normal goods ends once no normal goods are carried,
  // whatever else is in the stack.
  Goods goods;
  std::function<void(AutopilotWorld&)> setup;
  bool valid;
};

class PlannerValidity : public testing::TestWithParam<ValidityCase> {};

TEST_P(PlannerValidity, KeepsOrDropsAGoalInProgress) {
  const ValidityCase& c = GetParam();
  AutopilotWorld w = Fixture();
  c.setup(w);
  // Put together by hand instead of by Choose, so a goal can be checked in a situation in which
  // the planner would not start it.
  AutopilotGoal goal;
  goal.action = c.action;
  goal.kind = c.kind;
  goal.id = c.id;
  goal.goods = c.goods;
  EXPECT_EQ(AutopilotPlanner::StillValid(w, goal), c.valid);
}

INSTANTIATE_TEST_SUITE_P(
    Fixture, PlannerValidity,
    testing::Values(
        ValidityCase{"collect_stays_at_an_empty_machine_until_full", Action::Collect, Kind::Machine,
                     1, Goods::Normal, [](AutopilotWorld& w) { w.carriedNormal = 4; }, true},
        ValidityCase{"collect_ends_when_full", Action::Collect, Kind::Machine, 1, Goods::Normal,
                     [](AutopilotWorld& w) {
                       // A full stack ends the goal although 3 more goods are ready.
                       w.full = true;
                       At(w, Kind::Machine, 1).count = 3;
                     },
                     false},
        ValidityCase{"deliver_lasts_while_those_goods_are_carried", Action::Deliver,
                     Kind::ItemReceiver, 2, Goods::Normal,
                     [](AutopilotWorld& w) { w.carriedNormal = 1; }, true},
        ValidityCase{"deliver_ends_when_only_other_goods_are_left", Action::Deliver,
                     Kind::ItemReceiver, 2, Goods::Normal,
                     [](AutopilotWorld& w) { w.carriedAdvanced = 4; }, false},
        ValidityCase{"money_ends_with_an_empty_pile", Action::CollectMoney, Kind::MoneySource, 2,
                     Goods::Normal, [](AutopilotWorld&) {}, false},
        ValidityCase{"unlock_waits_while_gold_is_left", Action::Unlock, Kind::UnlockPoint, 3,
                     Goods::Normal, [](AutopilotWorld& w) { w.gold = 5; }, true},
        ValidityCase{"unlock_ends_without_gold", Action::Unlock, Kind::UnlockPoint, 3,
                     Goods::Normal, [](AutopilotWorld&) {}, false},
        ValidityCase{"unlocked_point_is_gone", Action::Unlock, Kind::UnlockPoint, 3, Goods::Normal,
                     [](AutopilotWorld& w) {
                       // Gold is plentiful, so the goal can only end because its station is no
                       // longer on the map.
                       w.gold = 500;
                       std::erase_if(w.stations, [](const AutopilotStation& s) {
                         return s.kind == Kind::UnlockPoint && s.id == 3;
                       });
                     },
                     false},
        ValidityCase{"blocked_station_is_dropped", Action::Collect, Kind::Machine, 1, Goods::Normal,
                     [](AutopilotWorld& w) { At(w, Kind::Machine, 1).blocked = true; }, false},
        ValidityCase{"collect_advanced_ends_when_the_output_is_empty", Action::Collect,
                     Kind::Machine, 11, Goods::Advanced,
                     [](AutopilotWorld& w) {
                       // The output of machine 11 starts empty here. For advanced goods that ends
                       // the goal even with room in the stack, whereas a goal for normal goods
                       // goes on waiting at an empty machine.
                       GateRun(w);
                       w.carriedAdvanced = 1;
                     },
                     false},
        ValidityCase{"collect_advanced_lasts_while_some_are_ready", Action::Collect, Kind::Machine,
                     11, Goods::Advanced,
                     [](AutopilotWorld& w) {
                       GateRun(w);
                       // A single good still ready keeps the goal alive.
                       At(w, Kind::Machine, 11).count = 1;
                     },
                     true},
        ValidityCase{"drop_lasts_until_the_goods_are_gone", Action::DropGoods, Kind::Machine, 101,
                     Goods::Normal,
                     [](AutopilotWorld& w) {
                       // Gate and receivers have to go: as long as somebody here takes the goods
                       // there is no reason to drop them.
                       Remove(w, Kind::AreaItemPoint);
                       Remove(w, Kind::ItemReceiver);
                       w.carriedAdvanced = 2;
                     },
                     true},
        ValidityCase{"drop_ends_once_dropped", Action::DropGoods, Kind::Machine, 101, Goods::Normal,
                     [](AutopilotWorld& w) {
                       Remove(w, Kind::AreaItemPoint);
                       Remove(w, Kind::ItemReceiver);
                       // Across the border with nothing carried any more, so the goal has done its
                       // work.
                       w.playerArea = 1;
                     },
                     false},
        ValidityCase{"no_goal_is_never_valid", Action::None, Kind::Machine, 1, Goods::Normal,
                     [](AutopilotWorld&) {}, false}),
    [](const testing::TestParamInfo<ValidityCase>& info) { return info.param.name; });

}  // namespace
}  // namespace game
