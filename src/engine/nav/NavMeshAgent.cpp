/*
 * Holds an agent's settings and walking request and passes them to the crowd of the system it
 * joined when enabled. The methods tell three states apart: no system, a system but no crowd
 * agent, and a crowd agent whose id goes into the crowd calls. Settings and the stopped flag are
 * kept here in all three, while a destination needs a system and waits here as long as there is no
 * mesh. NavSystem is a friend and can reach the private fields, so their meaning is shared with
 * it.
 */
#include "engine/nav/NavMeshAgent.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/nav/NavSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

const char* NameOf(const Component& c) {
  return c.gameObject() ? c.gameObject()->name().c_str() : "?";
}

}  // namespace

// OnEnable handed the system a reference to this object, so it has to be withdrawn before the
// memory goes.
NavMeshAgent::~NavMeshAgent() {
  if (m_system) m_system->RemoveAgent(*this);
}

bool NavMeshAgent::SetParams(const NavAgentParams& p, const char* what) {
  const bool finite = std::isfinite(p.radius) && std::isfinite(p.height) &&
                      std::isfinite(p.speed) && std::isfinite(p.acceleration) &&
                      std::isfinite(p.stoppingDistance);
  // The whole set is checked and stored as one, so a refused value leaves the old settings in
  // place. Zero is allowed for speed, acceleration and stopping distance but not for the sizes.
  if (!finite || p.radius <= 0.0f || p.height <= 0.0f || p.speed < 0.0f || p.acceleration < 0.0f ||
      p.stoppingDistance < 0.0f) {
    Log::EngineError("NavMeshAgent::{} on '{}': the value is out of range", what, NameOf(*this));
    return false;
  }
  m_params = p;
  if (m_system && m_id != kNoNavAgent && m_system->Crowd())
    m_system->Crowd()->SetParams(m_id, m_params);
  return true;
}

void NavMeshAgent::SetSpeed(float speed) {
  NavAgentParams p = m_params;
  p.speed = speed;
  SetParams(p, "SetSpeed");
}

void NavMeshAgent::SetAcceleration(float acceleration) {
  NavAgentParams p = m_params;
  p.acceleration = acceleration;
  SetParams(p, "SetAcceleration");
}

void NavMeshAgent::SetStoppingDistance(float distance) {
  NavAgentParams p = m_params;
  p.stoppingDistance = distance;
  SetParams(p, "SetStoppingDistance");
}

void NavMeshAgent::SetRadius(float radius) {
  NavAgentParams p = m_params;
  p.radius = radius;
  SetParams(p, "SetRadius");
}

void NavMeshAgent::SetHeight(float height) {
  NavAgentParams p = m_params;
  p.height = height;
  SetParams(p, "SetHeight");
}

void NavMeshAgent::SetAngularSpeed(float degreesPerSecond) {
  if (!std::isfinite(degreesPerSecond) || degreesPerSecond < 0.0f) {
    Log::EngineError("NavMeshAgent::SetAngularSpeed on '{}': {} must be finite and not negative",
                     NameOf(*this), degreesPerSecond);
    return;
  }
  m_angularSpeed = degreesPerSecond;
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
  if (!m_system) {
    Log::EngineWarning("NavMeshAgent::SetDestination on '{}': the agent is not enabled",
                       NameOf(*this));
    return false;
  }
  if (!Finite(target)) return false;
  if (m_id == kNoNavAgent) {
    // Without a mesh yet the request waits for the bake; with one, the agent could not join.
    if (m_system->HasMesh()) return false;
    // The point is kept as given, since there is no mesh to snap it to.
    m_hasDestination = true;
    m_destination = target;
    return true;
  }
  NavCrowd& crowd = *m_system->Crowd();
  // A refusal leaves the destination recorded here as it was.
  if (!crowd.SetDestination(m_id, target)) return false;
  m_hasDestination = true;
  m_destination = crowd.Destination(m_id);
  return true;
}

bool NavMeshAgent::pathPending() const {
  if (!m_system || !m_hasDestination) return false;
  // Without a crowd agent a request can only be waiting for a mesh, so once there is one nothing
  // is pending.
  if (m_id == kNoNavAgent) return !m_system->HasMesh();
  return m_system->Crowd()->PathPending(m_id);
}

float NavMeshAgent::remainingDistance() const {
  // Infinity keeps a test such as remaining <= stopping distance false while there is nothing to
  // walk.
  if (!m_system || m_id == kNoNavAgent) return NavCrowd::kNoDistance;
  return m_system->Crowd()->RemainingDistance(m_id);
}

bool NavMeshAgent::hasPath() const {
  return m_system && m_id != kNoNavAgent && m_system->Crowd()->HasPath(m_id);
}

Vector3 NavMeshAgent::velocity() const {
  if (!m_system || m_id == kNoNavAgent) return Vector3(0.0f);
  return m_system->Crowd()->Velocity(m_id);
}

void NavMeshAgent::SetStopped(bool stopped) {
  m_stopped = stopped;
  if (m_system && m_id != kNoNavAgent) m_system->Crowd()->SetStopped(m_id, stopped);
}

void NavMeshAgent::ResetPath() {
  // Clearing the flag also drops a request still waiting for a mesh.
  m_hasDestination = false;
  if (m_system && m_id != kNoNavAgent) m_system->Crowd()->ResetPath(m_id);
}

bool NavMeshAgent::Warp(const Vector3& position) {
  if (!m_system || !Finite(position)) return false;
  m_hasDestination = false;
  Transform& t = *transform();
  if (m_id == kNoNavAgent) {
    t.SetPosition(position);
    m_writtenPosition = position;
    m_poseVersion = t.worldVersion();
    return false;
  }
  NavCrowd& crowd = *m_system->Crowd();
  const bool onMesh = crowd.Warp(m_id, position);
  // Read back from the crowd because the agent may stand at a snapped point and not at `position`.
  // The version is taken after SetPosition so that it includes this write.
  m_writtenPosition = crowd.Position(m_id);
  t.SetPosition(m_writtenPosition);
  m_poseVersion = t.worldVersion();
  return onMesh;
}

bool NavMeshAgent::isOnNavMesh() const {
  return m_system && m_id != kNoNavAgent && m_system->Crowd()->IsOnNavMesh(m_id);
}

void NavMeshAgent::OnEnable() {
  if (NavSystem* system = NavSystem::Instance()) system->AddAgent(*this);
}

void NavMeshAgent::OnDisable() {
  if (m_system) m_system->RemoveAgent(*this);
}

void NavMeshAgent::OnDestroy() {
  if (m_system) m_system->RemoveAgent(*this);
}

}  // namespace engine
