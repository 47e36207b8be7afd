#include "game/staff/tasks/MoveToTarget.h"

#include "engine/bt/PortBinder.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/GameObject.h"

namespace game {

void MoveToTarget::DeclarePorts(engine::bt::PortBinder& p) {
  p.RequiredInput("targetPos", targetPos);
}

void MoveToTarget::OnStart() {
  m_agent = gameObject() ? gameObject()->GetComponent<engine::NavMeshAgent>() : nullptr;
  if (!m_agent) return;
  m_agent->SetEnabled(true);
  const engine::Vector3 target = targetPos.get();
  m_refused = !m_agent->SetDestination(engine::Vector3(target.x, 0.0f, target.z));
}

engine::bt::TaskStatus MoveToTarget::OnUpdate() {
  engine::NavMeshAgent* agent = m_agent;
  // No agent, or a target off the walkable floor: the walk fails rather than waiting for ever.
  if (!agent || m_refused) return engine::bt::TaskStatus::Failure;
  if (agent->pathPending() || agent->remainingDistance() >= kArriveDistance)
    return engine::bt::TaskStatus::Running;
  agent->SetEnabled(false);
  return engine::bt::TaskStatus::Success;
}

}  // namespace game
