#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"

namespace game {

// Waits until the player carries at least needCollectCount normal items (advanced items do not
// count); Running while there is no player yet.
class PlayerGuideWaitCollectItem : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<int> needCollectCount{5};
};

}  // namespace game
