/*
 * Gives each goal action a fixed lowercase text; the results are string literals, so callers never
 * free them and may keep the pointer.
 */
#include "game/autopilot/AutopilotGoal.h"

namespace game {

const char* AutopilotActionName(AutopilotGoal::Action action) {
  switch (action) {
    case AutopilotGoal::Action::None:
      return "none";
    case AutopilotGoal::Action::Collect:
      return "collect";
    case AutopilotGoal::Action::Deliver:
      return "deliver";
    case AutopilotGoal::Action::CollectMoney:
      return "collect money";
    case AutopilotGoal::Action::Unlock:
      return "unlock";
    case AutopilotGoal::Action::HandOverAdvanced:
      return "hand over advanced items";
    case AutopilotGoal::Action::WakeStaff:
      return "wake staff";
    case AutopilotGoal::Action::Upgrade:
      return "upgrade";
    case AutopilotGoal::Action::DropGoods:
      return "drop goods";
    case AutopilotGoal::Action::FollowGuide:
      return "follow the guide";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "unknown";
}

}  // namespace game
