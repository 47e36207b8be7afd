#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"

namespace game {

// Waits until the player carries at most maxCarryCount normal items (the goods have been
// handed over); Running while there is no player yet. The tutorial's own step between
// collecting goods and being paid.
class PlayerGuideWaitDeliverItem : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<int> maxCarryCount{0};
};

}  // namespace game
