#pragma once

#include "game/autopilot/AutopilotGoal.h"
#include "game/autopilot/AutopilotWorld.h"

namespace game {

// Chooses what the autopilot does next from what it sees, in this order:
//  1. the cheapest unlock it can pay in full now (position points, ad points that can play,
//     an area's advanced half);
//  2. a lazy maker staff member in the player's area: walk by to wake them (no money without);
//  3. carrying advanced items and an area's normal half still wants some: hand them over;
//  4. the stack is full: deliver to a receiver of the carried goods in the player's area
//     (the one with the fewest goods waiting, then the nearest);
//  5. a money pile worth the walk (kMoneyWorthWalk items or more; the biggest, then nearest);
//  6. room on the stack: collect at the machine of the player's area with most goods ready;
//  7. carrying goods: deliver them; 8. any money at all; 9. wait at the nearest machine.
// Goods goals stay inside the player's area, since leaving the area drops the carried stack.
// Blocked stations are skipped. Ties go to the station listed first, so a world read in a
// fixed order gives a fixed choice.
class AutopilotPlanner {
 public:
  static constexpr int kMoneyWorthWalk = 3;

  static AutopilotGoal Choose(const AutopilotWorld& world);
  // Whether a goal chosen earlier is still worth pursuing; the station must still be there.
  // Collecting lasts until the stack is full, delivering until nothing of the goods is left,
  // money until the pile is empty, unlocking while there is gold to pay.
  static bool StillValid(const AutopilotWorld& world, const AutopilotGoal& goal);
  // The goal's station in the world, or null.
  static const AutopilotStation* Find(const AutopilotWorld& world, const AutopilotGoal& goal);

 private:
  static AutopilotGoal ChooseUnlock(const AutopilotWorld& world);
  static AutopilotGoal ChooseWake(const AutopilotWorld& world);
  static AutopilotGoal ChooseHandOver(const AutopilotWorld& world);
  static AutopilotGoal ChooseDelivery(const AutopilotWorld& world);
  static AutopilotGoal ChooseMoney(const AutopilotWorld& world, int minCount);
  static AutopilotGoal ChooseCollect(const AutopilotWorld& world, bool waitIfEmpty);
  static bool CanDeliverTo(const AutopilotWorld& world, const AutopilotStation& s);
};

}  // namespace game
