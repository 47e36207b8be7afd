/*
 * Drives a navigation agent to a ground point and watches its remaining distance each tick.
 * OnStart resets the headway record and switches the agent on again, since an earlier arrival
 * switched it off.
 */
#include "game/staff/tasks/MoveToTarget.h"

#include <limits>

#include "engine/bt/PortBinder.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/GameObject.h"

namespace game {

void MoveToTarget::DeclarePorts(engine::bt::PortBinder& p) {
  p.RequiredInput("targetPos", targetPos);
}

void MoveToTarget::OnStart() {
  // Infinity makes the first finite distance count as headway.
  m_closest = std::numeric_limits<float>::infinity();
  m_heldUpFor = 0.0f;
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
  if (agent->pathPending()) return engine::bt::TaskStatus::Running;
  const float remaining = agent->remainingDistance();
  if (remaining < kArriveDistance) return Arrive(*agent);
  if (!HeldUp(remaining)) return engine::bt::TaskStatus::Running;
  // After a hold-up, 2 units left counts as arrived, while 4 units drops the path and fails.
  if (remaining < kReachDistance) return Arrive(*agent);
  agent->ResetPath();
  return engine::bt::TaskStatus::Failure;
}

engine::bt::TaskStatus MoveToTarget::Arrive(engine::NavMeshAgent& agent) {
  agent.SetEnabled(false);
  return engine::bt::TaskStatus::Success;
}

bool MoveToTarget::HeldUp(float remaining) {
  // With a closest distance of 10, reaching 9.8 is no headway, but the record stays at 10, so slow
  // steps add up until one falls below 9.75.
  if (remaining < m_closest - kHeadway) {
    m_closest = remaining;
    m_heldUpFor = 0.0f;
    return false;
  }
  m_heldUpFor += deltaTime();
  return m_heldUpFor >= kBlockedSeconds;
}

}  // namespace game
