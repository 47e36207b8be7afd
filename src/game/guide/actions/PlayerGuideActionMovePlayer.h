#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"

namespace engine {
class NavMeshAgent;
}  // namespace engine

namespace game {

// Walks the player on its navigation agent to targetPos on the ground; ends once no path is
// pending and less than kArriveDistance remains. A character without an agent cannot be
// walked: that is logged and the task ends.
class PlayerGuideActionMovePlayer : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  static constexpr float kArriveDistance = 0.25f;
  engine::bt::Port<engine::Vector3> targetPos;
  engine::ObjectRef<engine::NavMeshAgent> agent;
};

}  // namespace game
