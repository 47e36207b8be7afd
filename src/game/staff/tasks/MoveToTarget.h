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
// refuses the target. A walk held up by others in a lane too narrow to pass (no headway for
// kBlockedSeconds) ends there: within kReachDistance it counts as arrived, farther away it
// fails (and stops the agent) so the tree chooses again, rather than both pushing for ever.
class MoveToTarget : public engine::bt::Action {
 public:
  void DeclarePorts(engine::bt::PortBinder& p) override;
  static constexpr float kArriveDistance = 1.0f;
  static constexpr float kReachDistance = 2.5f;
  static constexpr float kBlockedSeconds = 3.0f;
  // Getting this much closer to the target counts as headway.
  static constexpr float kHeadway = 0.25f;

  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;

  engine::bt::Port<engine::Vector3> targetPos;

 private:
  engine::bt::TaskStatus Arrive(engine::NavMeshAgent& agent);
  // Adds the frame to the time without headway; true once that reaches kBlockedSeconds.
  bool HeldUp(float remaining);

  engine::ObjectRef<engine::NavMeshAgent> m_agent;
  bool m_refused = false;
  float m_closest = 0.0f;
  float m_heldUpFor = 0.0f;
};

}  // namespace game
