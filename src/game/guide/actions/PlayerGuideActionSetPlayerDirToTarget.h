#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"

namespace engine {
class Transform;
}  // namespace engine

namespace game {

// Turns the player, with forced facing, along the world x axis toward tfTarget.
// Done at once.
class PlayerGuideActionSetPlayerDirToTarget : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<engine::Transform*> tfTarget;
};

}  // namespace game
