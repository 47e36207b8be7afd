#pragma once

#include "game/autopilot/AutopilotStation.h"

namespace game {

// What the autopilot is about to do: stand at one station for one purpose.
struct AutopilotGoal {
  enum class Action {
    None,
    Collect,
    Deliver,
    CollectMoney,
    Unlock,
    HandOverAdvanced,
    WakeStaff,
    // Walk into another area: crossing the border drops goods nobody here takes.
    DropGoods,
    // Stand on an upgrade point; the screen side buys on the form that opens.
    Upgrade,
    // Stand where the tutorial's arrow points.
    FollowGuide,
  };

  Action action = Action::None;
  AutopilotStation::Kind kind = AutopilotStation::Kind::Machine;
  int id = 0;
  // Which goods a delivery hands over.
  AutopilotStation::Goods goods = AutopilotStation::Goods::Normal;

  bool IsNone() const { return action == Action::None; }
  bool Targets(const AutopilotStation& s) const { return s.kind == kind && s.id == id; }
};

const char* AutopilotActionName(AutopilotGoal::Action action);

}  // namespace game
