#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"

namespace engine {
class Transform;
}  // namespace engine

namespace game {

// Turns tfSelf about the vertical axis to face the player over kTurnSeconds; does not wait
// for the turn.
// Done at once.
class PlayerGuideActionSetStaffDirToPlayer : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<engine::Transform*> tfSelf;
  static constexpr float kTurnSeconds = 0.2f;
};

}  // namespace game
