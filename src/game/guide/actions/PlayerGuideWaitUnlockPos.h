#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"

namespace game {

// Waits until the position posId is unlocked; Running while there is no player data.
class PlayerGuideWaitUnlockPos : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<int> posId;
};

}  // namespace game
