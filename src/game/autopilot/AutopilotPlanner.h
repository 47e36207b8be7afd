#pragma once

#include "game/autopilot/AutopilotGoal.h"
#include "game/autopilot/AutopilotScreen.h"
#include "game/autopilot/AutopilotWorld.h"

namespace game {

// Chooses what the autopilot does next from what it sees, in this order:
//  0. a tutorial arrow on screen: stand below it (the nearest, when several show);
//  1. an unlock (position points, ad points that can play, an area's advanced half): the
//     target is, in the earliest area with one on show, the one that adds most (income before
//     support before comfort, as its tip says), the cheapest of those, bought once the gold
//     pays it in full; nothing else is bought meanwhile; then an upgrade point (vending machine, HR
//     office, manager, coffee upgrade) when the gold is at least kUpgradeGoldFactor times the
//     cheapest next level last read on its form (at least kFirstUpgradeGold before its form was
//     ever seen; never once every track showed MAX); one in another area only with nothing carried;
//     while the target unlock waits for more gold, only an upgrade of at most 1/kUnlockShare
//     of its price (else the savings for it never grow), though a form never seen is looked at;
//  2. gate run: when an area's normal half, handed in from the player's area, still wants
//     advanced items and no point is left to buy but comfort ones, goods serve that gate alone
//     (money and lazy staff wait): advanced items go to it once the stack is full or none are
//     ready; ready ones are fetched (kAdvancedWorthWalk or more, any to fill up, or the last once
//     the machine's input is used up); else normal goods are collected until the stack is full and
//     fed to an advanced machine whose input has room;
//  3. carrying advanced goods that no station of the player's area takes (picked up in
//     passing): walk towards the nearest machine of another area, since crossing the border
//     drops them (normal goods in the stack that a station here takes are handed over first);
//  4. a lazy maker staff member in the player's area: walk by to wake them (no money without);
//  4b. the player is outside the work area (WorkArea) with nothing carried, or with goods that
//     nothing here takes: walk to the work area's machine with most goods ready;
//  5. carrying advanced items and an area's normal half still wants some: hand them over;
//  6. the stack is full: deliver to a receiver of the carried goods in the player's area
//     (the one with the fewest goods waiting, then the nearest);
//  7. a money pile worth the walk (kMoneyWorthWalk items or more; the biggest, then nearest;
//     in another area only with nothing carried and kFarMoneyWorthWalk items or more, as in 10);
//  8. room on the stack: collect at the machine of the player's area with most goods ready
//     (advanced goods only while a station of the area takes them);
//  9. carrying goods: deliver them; 10. any money at all; 11. wait at the nearest machine
//     (not at an advanced machine, whose goods come only when it is fed).
// Goods goals stay inside the player's area, since leaving the area drops the carried stack
// (4b crosses only with nothing worth keeping in hand).
// Blocked stations and receivers known to be full are skipped. Ties go to the station listed
// first, so a world read in a fixed order gives a fixed choice.
class AutopilotPlanner {
 public:
  static constexpr int kMoneyWorthWalk = 3;
  static constexpr int kFarMoneyWorthWalk = 20;
  static constexpr int kAdvancedWorthWalk = 4;
  static constexpr int kFirstUpgradeGold = 300;
  static constexpr int kUpgradeGoldFactor = AutopilotScreen::kGoldFactor;
  static constexpr int kUnlockShare = 12;

  static AutopilotGoal Choose(const AutopilotWorld& world);
  // Whether a goal chosen earlier is still worth pursuing; the station must still be there.
  // Collecting lasts until the stack is full, delivering until nothing of the goods is left,
  // collecting advanced goods until the machine's output is empty, money until the pile is
  // empty, unlocking while there is gold to pay.
  static bool StillValid(const AutopilotWorld& world, const AutopilotGoal& goal);
  // The most an upgrade may cost now: 1/kUnlockShare of the target unlock while it is still
  // short of gold, without limit otherwise.
  static int UpgradePriceCap(const AutopilotWorld& world);
  // The latest area where goods earn: a normal goods machine and an item handler taking them
  // whose maker staff are not all waiting for coffee (its goods pay most; the earlier areas'
  // staff keep those going). -1 when no area has both.
  static int WorkArea(const AutopilotWorld& world);
  // The goal's station in the world, or null.
  static const AutopilotStation* Find(const AutopilotWorld& world, const AutopilotGoal& goal);

 private:
  // The unlock to save for: most added, then cheapest; null when none shows.
  static const AutopilotStation* UnlockTarget(const AutopilotWorld& world);
  static AutopilotGoal ChooseUnlock(const AutopilotWorld& world);
  static AutopilotGoal ChooseUpgrade(const AutopilotWorld& world);
  static AutopilotGoal ChooseGuideArrow(const AutopilotWorld& world);
  static AutopilotGoal ChooseWake(const AutopilotWorld& world);
  static bool InGateRun(const AutopilotWorld& world);
  static AutopilotGoal ChooseGateRun(const AutopilotWorld& world);
  static AutopilotGoal ChooseDrop(const AutopilotWorld& world);
  static AutopilotGoal ChooseGoToWork(const AutopilotWorld& world);
  static AutopilotGoal ChooseHandOver(const AutopilotWorld& world);
  static AutopilotGoal ChooseDelivery(const AutopilotWorld& world);
  static AutopilotGoal ChooseMoney(const AutopilotWorld& world, int minCount);
  static AutopilotGoal ChooseCollect(const AutopilotWorld& world, bool waitIfEmpty,
                                     bool advancedToo = true);
  static bool CanDeliverTo(const AutopilotWorld& world, const AutopilotStation& s);
};

}  // namespace game
