#pragma once

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"

namespace engine {
class NavMeshAgent;
}
namespace game {

class EntityLogic;

// Walks the object's navigation agent to the target on the ground; succeeds (and switches the
// agent off) once no path is pending and less than 1 unit remains; fails when the agent
// refuses the target.
class MoveToTarget : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  static constexpr float kArriveDistance = 1.0f;

  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<engine::Vector3> targetPos;

 private:
  engine::ObjectRef<engine::NavMeshAgent> m_agent;
  bool m_refused = false;
};

}  // namespace game
