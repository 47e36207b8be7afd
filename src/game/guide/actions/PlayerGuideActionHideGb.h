#pragma once

#include <vector>

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace game {

// Deactivates every object of listSharedGb.
// Done at once.
class PlayerGuideActionHideGb : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<std::vector<engine::GameObject*>> listSharedGb;
};

}  // namespace game
