#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/nav/NavCrowd.h"
#include "engine/scene/Component.h"

namespace engine {

class NavSystem;

// Walks its object over the navigation mesh of the current NavSystem (NavSystem::Instance) as
// an agent of its crowd. While enabled and active, the agent stands where the transform is
// (snapped onto the mesh) and, after every crowd update, the agent's position is written into
// the transform; with updateRotation the object also turns towards where it walks, at
// angularSpeed. Disabling it (or deactivating the object) takes it out of the crowd and
// forgets its path: the object stays where it is, and enabling it again starts from wherever
// the transform is then. Moving the transform from code while enabled moves the agent there.
//
// Paths: SetDestination asks for a path; pathPending is true until the crowd has one (also while
// no mesh is baked yet: the request is kept and sent once there is one). remainingDistance is
// the distance left along the path, infinite while there is no path; once arrived it is at most
// the stopping distance and hasPath stays true until ResetPath or a new destination.
class NavMeshAgent : public Component {
 public:
  ~NavMeshAgent() override;

  // Movement settings; invalid values (negative, not finite, non-positive sizes) are refused
  // and logged.
  float speed() const { return m_params.speed; }
  void SetSpeed(float speed);
  float acceleration() const { return m_params.acceleration; }
  void SetAcceleration(float acceleration);
  float stoppingDistance() const { return m_params.stoppingDistance; }
  void SetStoppingDistance(float distance);
  float radius() const { return m_params.radius; }
  void SetRadius(float radius);
  float height() const { return m_params.height; }
  void SetHeight(float height);
  // Degrees per second.
  float angularSpeed() const { return m_angularSpeed; }
  void SetAngularSpeed(float degreesPerSecond);
  bool updateRotation() const { return m_updateRotation; }
  void SetUpdateRotation(bool update) { m_updateRotation = update; }

  // False when the agent is not enabled, or the point (or the agent) is off the mesh.
  bool SetDestination(const Vector3& target);
  // The destination of the last accepted SetDestination (snapped onto the mesh once sent).
  const Vector3& destination() const { return m_destination; }
  bool pathPending() const;
  float remainingDistance() const;
  bool hasPath() const;
  Vector3 velocity() const;
  bool isStopped() const { return m_stopped; }
  // A stopped agent keeps its path but does not walk it.
  void SetStopped(bool stopped);
  void ResetPath();
  // Puts the agent and its object at `position` at once, forgetting the path. False when the
  // agent is not enabled or no mesh lies near the position.
  bool Warp(const Vector3& position);
  bool isOnNavMesh() const;

  const NavAgentParams& params() const { return m_params; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class NavSystem;

  bool SetParams(const NavAgentParams& params, const char* what);

  NavAgentParams m_params;
  float m_angularSpeed = 120.0f;
  bool m_updateRotation = true;
  bool m_stopped = false;
  bool m_hasDestination = false;
  Vector3 m_destination{0.0f};
  NavSystem* m_system = nullptr;    // set while enabled
  NavAgentId m_id = kNoNavAgent;    // the crowd agent, while there is a mesh
  Vector3 m_writtenPosition{0.0f};  // the position last written into (or read from) the transform
  uint32_t m_poseVersion = 0;
};

}  // namespace engine
