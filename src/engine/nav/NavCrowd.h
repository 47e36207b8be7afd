#pragma once

#include <array>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;
struct dtCrowdAgent;

namespace engine {

class NavMesh;

using NavAgentId = int;
inline constexpr NavAgentId kNoNavAgent = -1;

// Per-agent movement settings.
struct NavAgentParams {
  float radius = 0.4f;
  float height = 2.0f;
  float speed = 3.5f;         // units per second
  float acceleration = 8.0f;  // units per second squared
  float stoppingDistance = 0.0f;
};

struct NavCrowdSettings {
  int capacity = 128;           // agents that can exist at once, enabled or not
  float maxAgentRadius = 1.0f;  // larger agent radii are clamped to this
  // How far around a requested destination (half size per axis) the mesh is looked for.
  Vector3 destinationExtents{1.5f, 2.0f, 1.5f};
};

// Agents walking on a navigation mesh, on Detour's crowd: path following, local avoidance and
// arrival within a stopping distance. Ids stay valid while an agent is disabled; a disabled
// agent leaves the crowd and keeps its last position. Update allocates nothing. Detour's crowd
// is made with room for kInitialRoom agents and made larger (twice, up to the capacity) when
// one more joins: its step visits every place, taken or not, so a game's handful of walkers
// does not pay for the whole capacity.
class NavCrowd {
 public:
  static constexpr float kNoDistance = std::numeric_limits<float>::infinity();
  static constexpr int kInitialRoom = 16;

  // The mesh must outlive the crowd. Throws std::invalid_argument for a capacity below 1 or a
  // non-positive maximum radius.
  explicit NavCrowd(NavMesh& mesh, const NavCrowdSettings& settings = {});
  ~NavCrowd();
  NavCrowd(const NavCrowd&) = delete;
  NavCrowd& operator=(const NavCrowd&) = delete;

  // A new agent at `position` (snapped onto the mesh when enabled); kNoNavAgent when the crowd
  // is full or the parameters are invalid.
  NavAgentId AddAgent(const Vector3& position, const NavAgentParams& params, bool enabled = true);
  void RemoveAgent(NavAgentId id);
  bool IsValid(NavAgentId id) const;
  int AgentCount() const { return m_agentCount; }
  int Capacity() const { return static_cast<int>(m_agents.size()); }
  // How many agents Detour's crowd holds now (it grows as more are enabled at once).
  int Room() const { return m_room; }

  // Moves every enabled agent by `dt` seconds and settles arrivals.
  void Update(float dt);

  // Disabling takes the agent out of the crowd where it stands; enabling puts it back there
  // and resumes an unfinished walk.
  void SetEnabled(NavAgentId id, bool enabled);
  bool IsEnabled(NavAgentId id) const;

  // Starts a walk to the mesh point nearest `point`. False when the agent is unknown,
  // disabled or off the mesh, or no mesh lies within the destination extents of `point`.
  bool SetDestination(NavAgentId id, const Vector3& point);
  // Forgets the destination; the agent stops where it is.
  void ResetPath(NavAgentId id);
  // A stopped agent keeps its path but does not move along it.
  void SetStopped(NavAgentId id, bool stopped);
  bool IsStopped(NavAgentId id) const;
  // Moves the agent to `position` at once and forgets its path; false when there is no mesh
  // near `position` (the agent is moved regardless).
  bool Warp(NavAgentId id, const Vector3& position);

  bool SetParams(NavAgentId id, const NavAgentParams& params);
  void SetSpeed(NavAgentId id, float speed);
  void SetStoppingDistance(NavAgentId id, float distance);
  NavAgentParams Params(NavAgentId id) const;

  Vector3 Position(NavAgentId id) const;
  Vector3 Velocity(NavAgentId id) const;
  // The snapped destination of the last SetDestination.
  Vector3 Destination(NavAgentId id) const;
  // From SetDestination until the crowd has found a path for it.
  bool PathPending(NavAgentId id) const;
  // A path is being followed, or was followed to its end.
  bool HasPath(NavAgentId id) const;
  // The path does not reach the destination (it ends at the closest reachable point).
  bool IsPathPartial(NavAgentId id) const;
  // Distance along the remaining path corners from where the agent stands, as of the last
  // Update; kNoDistance while there is no path; at most the stopping distance once arrived.
  // With only the destination left to steer by it is the straight line to it. With turns
  // ahead and within kExactRange (plus the stopping distance) of the destination it is
  // measured on a fresh search of the corridor; farther away, along the corners the crowd
  // steered by in that update and, past the last of them, the rest of the path as measured
  // when the corridor was last searched, searched again once the agent steers by a new corner.
  float RemainingDistance(NavAgentId id) const;
  static constexpr float kExactRange = 3.0f;
  bool IsOnNavMesh(NavAgentId id) const;

 private:
  enum class Goal : unsigned char { None, Moving, Arrived };
  static constexpr int kMaxCorners = 32;  // enough to measure most remaining paths exactly

  // The rest of a path past the corners the crowd steers by: the corner it starts at (its
  // index among them and where it lies), the destination it leads to and the lengths of its
  // legs; legCount -1 while unknown.
  struct PathTail {
    int corner = -1;
    Vector3 start{0.0f};
    Vector3 target{0.0f};
    int legCount = -1;
    std::array<float, kMaxCorners> legs{};
  };

  struct Agent {
    bool used = false;
    bool enabled = false;
    bool stopped = false;
    Goal goal = Goal::None;
    int crowdIndex = -1;
    NavAgentParams params;
    Vector3 position{0.0f};  // current while out of the crowd, refreshed after each step
    Vector3 destination{0.0f};
    float remaining = kNoDistance;
    PathTail tail;
  };

  Agent* Find(NavAgentId id, const char* operation);
  const Agent* Find(NavAgentId id) const;
  const dtCrowdAgent* InCrowd(const Agent* agent) const;
  dtCrowdAgent* Editable(const Agent& agent);
  bool CheckParams(NavAgentParams& params) const;

  void Join(Agent& agent);
  void Grow();
  void Leave(Agent& agent);
  void ApplyParams(const Agent& agent);
  bool RequestMove(Agent& agent, const Vector3& point);
  void Halt(dtCrowdAgent& crowdAgent);
  void ChooseSteering(const Agent& agent);
  void AfterStep(Agent& agent);
  void Arrive(Agent& agent, dtCrowdAgent& crowdAgent);
  float RemainingAfterStep(Agent& agent, dtCrowdAgent& crowdAgent);
  static bool TailFits(const PathTail& tail, int corner, const float* start, const float* target);
  // The remaining distance along the corridor searched anew; keeps the agent's tail.
  float CorridorDistance(Agent& agent, dtCrowdAgent& crowdAgent);
  bool CrowdIdle() const;
  void NoteLeaving(const dtCrowdAgent& crowdAgent);

  NavCrowdSettings m_settings;
  dtNavMesh* m_detourMesh = nullptr;
  int m_room = 0;
  std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> m_crowd;
  std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> m_query;
  std::vector<Agent> m_agents;
  int m_agentCount = 0;
  // The slots whose agents are in the crowd, in slot order.
  std::vector<NavAgentId> m_joined;
  // Path requests of agents that left the crowd while the crowd's queue searched for them; the
  // queue keeps working on them, so the crowd is stepped until it has let them go.
  std::vector<unsigned int> m_leftRequests;
  // Corner scratch for remaining distances.
  std::vector<float> m_cornerVerts;
  std::vector<unsigned char> m_cornerFlags;
  std::vector<unsigned int> m_cornerPolys;
};

}  // namespace engine
