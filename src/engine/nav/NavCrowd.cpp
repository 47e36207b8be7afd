#include "engine/nav/NavCrowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathQueue.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"

namespace engine {
namespace {

constexpr int kQueryNodes = 256;
// Agents with no stopping distance count as arrived this close to the target and are placed
// on it, instead of creeping towards it as the crowd's slow-down would have them.
constexpr float kArrivalTolerance = 0.05f;
// Within this many agent radii of the end of its path an agent walks without separation.
constexpr float kSeparationEndRadii = 2.0f;
constexpr unsigned char kSteeringFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                                         DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE |
                                         DT_CROWD_SEPARATION;

bool Finite(float v) {
  return std::isfinite(v);
}
Vector3 ToVector(const float* v) {
  return Vector3(v[0], v[1], v[2]);
}

// Detour returns the nearest polygon among those whose bounds touch the search box; its nearest
// point can lie outside the box, and then the point is not near the mesh.
bool WithinBox(const float* center, const float* halfExtents, const float* p) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(p[i] - center[i]) > halfExtents[i]) return false;
  }
  return true;
}

bool IsRequestPending(const dtCrowdAgent& ag) {
  // A replan keeps following the old corridor, so it does not count as pending.
  if (ag.targetReplan) return false;
  return ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
         ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool HasCorridor(const dtCrowdAgent& ag) {
  return ag.targetState == DT_CROWDAGENT_TARGET_VALID ||
         (ag.targetReplan && ag.targetState != DT_CROWDAGENT_TARGET_FAILED);
}

dtCrowdAgentParams CrowdParams(const NavAgentParams& p, bool steering, bool stopped) {
  dtCrowdAgentParams params{};
  params.radius = p.radius;
  params.height = p.height;
  params.maxAcceleration = p.acceleration;
  params.maxSpeed = stopped ? 0.0f : p.speed;
  params.collisionQueryRange = p.radius * 12.0f;
  params.pathOptimizationRange = p.radius * 30.0f;
  params.separationWeight = 2.0f;
  // Only walking agents steer; idle ones stand still unless something pushes them.
  params.updateFlags = steering && !stopped ? kSteeringFlags : 0;
  params.obstacleAvoidanceType = 0;
  params.queryFilterType = 0;
  params.userData = nullptr;
  return params;
}

std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> NewCrowd(int room, float maxAgentRadius,
                                                      dtNavMesh* mesh) {
  std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd(dtAllocCrowd(), &dtFreeCrowd);
  if (!crowd || !crowd->init(room, maxAgentRadius, mesh)) {
    throw std::runtime_error("NavCrowd: Detour could not initialise the crowd");
  }
  // Medium-quality adaptive velocity sampling: smooth avoidance at a modest cost per agent.
  dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(0);
  avoidance.adaptiveDivs = 5;
  avoidance.adaptiveRings = 2;
  avoidance.adaptiveDepth = 2;
  crowd->setObstacleAvoidanceParams(0, &avoidance);
  return crowd;
}

}  // namespace

NavCrowd::NavCrowd(NavMesh& mesh, const NavCrowdSettings& settings)
    : m_settings(settings),
      m_detourMesh(mesh.Detour()),
      m_crowd(nullptr, &dtFreeCrowd),
      m_query(dtAllocNavMeshQuery(), &dtFreeNavMeshQuery),
      m_cornerVerts(3 * kMaxCorners),
      m_cornerFlags(kMaxCorners),
      m_cornerPolys(kMaxCorners) {
  if (settings.capacity < 1) {
    throw std::invalid_argument("NavCrowd: capacity must be at least 1");
  }
  if (!Finite(settings.maxAgentRadius) || settings.maxAgentRadius <= 0.0f) {
    throw std::invalid_argument("NavCrowd: maxAgentRadius must be positive");
  }
  if (!m_query || dtStatusFailed(m_query->init(mesh.Detour(), kQueryNodes))) {
    throw std::runtime_error("NavCrowd: Detour could not initialise the crowd");
  }
  m_room = std::min(settings.capacity, kInitialRoom);
  m_crowd = NewCrowd(m_room, settings.maxAgentRadius, m_detourMesh);
  m_agents.resize(static_cast<std::size_t>(settings.capacity));
  m_joined.reserve(static_cast<std::size_t>(settings.capacity));
  m_leftRequests.reserve(static_cast<std::size_t>(settings.capacity));
}

NavCrowd::~NavCrowd() = default;

// ---- agents ---------------------------------------------------------------------------------

NavAgentId NavCrowd::AddAgent(const Vector3& position, const NavAgentParams& params, bool enabled) {
  NavAgentParams checked = params;
  if (!Finite(position.x) || !Finite(position.y) || !Finite(position.z)) {
    Log::EngineError("NavCrowd::AddAgent: position is not finite");
    return kNoNavAgent;
  }
  if (!CheckParams(checked)) return kNoNavAgent;
  const auto free =
      std::find_if(m_agents.begin(), m_agents.end(), [](const Agent& a) { return !a.used; });
  if (free == m_agents.end()) {
    Log::EngineWarning("NavCrowd::AddAgent: all {} agent slots are taken", m_agents.size());
    return kNoNavAgent;
  }
  *free = Agent{};
  free->used = true;
  free->params = checked;
  free->position = position;
  ++m_agentCount;
  if (enabled) {
    free->enabled = true;
    Join(*free);
  }
  return static_cast<NavAgentId>(free - m_agents.begin());
}

void NavCrowd::RemoveAgent(NavAgentId id) {
  Agent* agent = Find(id, "RemoveAgent");
  if (agent == nullptr) return;
  Leave(*agent);
  *agent = Agent{};
  --m_agentCount;
}

bool NavCrowd::IsValid(NavAgentId id) const {
  return Find(id) != nullptr;
}

NavCrowd::Agent* NavCrowd::Find(NavAgentId id, const char* operation) {
  if (id >= 0 && id < Capacity() && m_agents[static_cast<std::size_t>(id)].used) {
    return &m_agents[static_cast<std::size_t>(id)];
  }
  Log::EngineWarning("NavCrowd::{}: no agent with id {}", operation, id);
  return nullptr;
}

const NavCrowd::Agent* NavCrowd::Find(NavAgentId id) const {
  if (id >= 0 && id < Capacity() && m_agents[static_cast<std::size_t>(id)].used) {
    return &m_agents[static_cast<std::size_t>(id)];
  }
  return nullptr;
}

const dtCrowdAgent* NavCrowd::InCrowd(const Agent* agent) const {
  if (agent == nullptr || agent->crowdIndex < 0) return nullptr;
  return m_crowd->getAgent(agent->crowdIndex);
}

dtCrowdAgent* NavCrowd::Editable(const Agent& agent) {
  return m_crowd->getEditableAgent(agent.crowdIndex);
}

bool NavCrowd::CheckParams(NavAgentParams& p) const {
  const bool finite = Finite(p.radius) && Finite(p.height) && Finite(p.speed) &&
                      Finite(p.acceleration) && Finite(p.stoppingDistance);
  if (!finite || p.radius <= 0.0f || p.height <= 0.0f || p.speed < 0.0f || p.acceleration < 0.0f ||
      p.stoppingDistance < 0.0f) {
    Log::EngineError(
        "NavCrowd: invalid agent parameters (radius {}, height {}, speed {}, acceleration {}, "
        "stopping distance {}): radius and height must be positive, the rest not negative",
        p.radius, p.height, p.speed, p.acceleration, p.stoppingDistance);
    return false;
  }
  if (p.radius > m_settings.maxAgentRadius) {
    Log::EngineWarning("NavCrowd: agent radius {} clamped to the crowd's maximum {}", p.radius,
                       m_settings.maxAgentRadius);
    p.radius = m_settings.maxAgentRadius;
  }
  return true;
}

// ---- crowd membership -----------------------------------------------------------------------

void NavCrowd::ApplyParams(const Agent& agent) {
  if (agent.crowdIndex < 0) return;
  const dtCrowdAgentParams params =
      CrowdParams(agent.params, agent.goal == Goal::Moving, agent.stopped);
  m_crowd->updateAgentParameters(agent.crowdIndex, &params);
}

void NavCrowd::Join(Agent& agent) {
  if (static_cast<int>(m_joined.size()) >= m_room && m_room < Capacity()) Grow();
  const dtCrowdAgentParams params =
      CrowdParams(agent.params, agent.goal == Goal::Moving, agent.stopped);
  agent.crowdIndex = m_crowd->addAgent(&agent.position.x, &params);
  if (agent.crowdIndex < 0) {
    // Cannot happen while the slot table is no larger than the crowd; kept as a guard.
    Log::EngineError("NavCrowd: Detour refused an agent");
    return;
  }
  agent.position = ToVector(m_crowd->getAgent(agent.crowdIndex)->npos);
  const auto slot = static_cast<NavAgentId>(&agent - m_agents.data());
  m_joined.insert(std::lower_bound(m_joined.begin(), m_joined.end(), slot), slot);
}

void NavCrowd::Grow() {
  const int room = std::min(Capacity(), 2 * m_room);
  auto crowd = NewCrowd(room, m_settings.maxAgentRadius, m_detourMesh);
  // Every agent moves to the same place of the larger crowd (free places are held by stand-ins
  // meanwhile), which keeps the order the crowd steps them in, and walks on along its corridor.
  // Only the wall edges about each agent are gathered anew, and a path still being searched is
  // asked for again.
  std::vector<NavAgentId> slotAt(static_cast<std::size_t>(m_room), kNoNavAgent);
  for (NavAgentId slot : m_joined) {
    slotAt[static_cast<std::size_t>(m_agents[static_cast<std::size_t>(slot)].crowdIndex)] = slot;
  }
  std::vector<int> standIns;
  const dtCrowdAgentParams standInParams = CrowdParams(NavAgentParams{}, false, true);
  const float standInPos[3] = {0.0f, 0.0f, 0.0f};
  for (int index = 0; index < m_room; ++index) {
    const NavAgentId slot = slotAt[static_cast<std::size_t>(index)];
    const dtCrowdAgent& old = *m_crowd->getAgent(index);
    const int added = slot == kNoNavAgent ? crowd->addAgent(standInPos, &standInParams)
                                          : crowd->addAgent(old.npos, &old.params);
    if (added != index) throw std::logic_error("NavCrowd: the larger crowd took agents elsewhere");
    if (slot == kNoNavAgent) {
      standIns.push_back(added);
      continue;
    }
    dtCrowdAgent& ag = *crowd->getEditableAgent(added);
    ag.state = old.state;
    ag.partial = old.partial;
    ag.topologyOptTime = old.topologyOptTime;
    ag.desiredSpeed = old.desiredSpeed;
    dtVcopy(ag.npos, old.npos);
    dtVcopy(ag.dvel, old.dvel);
    dtVcopy(ag.nvel, old.nvel);
    dtVcopy(ag.vel, old.vel);
    ag.corridor.reset(old.corridor.getFirstPoly(), old.corridor.getPos());
    ag.corridor.setCorridor(old.corridor.getTarget(), old.corridor.getPath(),
                            old.corridor.getPathCount());
    ag.targetState = old.targetState;
    ag.targetRef = old.targetRef;
    dtVcopy(ag.targetPos, old.targetPos);
    ag.targetReplan = old.targetReplan;
    ag.targetReplanTime = old.targetReplanTime;
    if (old.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH ||
        old.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE) {
      ag.targetState = DT_CROWDAGENT_TARGET_REQUESTING;
    }
  }
  for (int index : standIns) crowd->removeAgent(index);
  m_crowd = std::move(crowd);
  m_room = room;
  // The searches of agents that had left went with the old crowd's queue.
  m_leftRequests.clear();
}

void NavCrowd::Leave(Agent& agent) {
  if (agent.crowdIndex < 0) return;
  const dtCrowdAgent& ag = *m_crowd->getAgent(agent.crowdIndex);
  agent.position = ToVector(ag.npos);
  NoteLeaving(ag);
  m_crowd->removeAgent(agent.crowdIndex);
  agent.crowdIndex = -1;
  const auto slot = static_cast<NavAgentId>(&agent - m_agents.data());
  m_joined.erase(std::lower_bound(m_joined.begin(), m_joined.end(), slot));
}

void NavCrowd::NoteLeaving(const dtCrowdAgent& ag) {
  if (ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH &&
      ag.targetPathqRef != DT_PATHQ_INVALID) {
    m_leftRequests.push_back(ag.targetPathqRef);
  }
}

void NavCrowd::SetEnabled(NavAgentId id, bool enabled) {
  Agent* agent = Find(id, "SetEnabled");
  if (agent == nullptr || agent->enabled == enabled) return;
  agent->enabled = enabled;
  agent->remaining = kNoDistance;
  if (!enabled) {
    Leave(*agent);
    if (agent->goal == Goal::Arrived) agent->goal = Goal::None;
    return;
  }
  Join(*agent);
  if (agent->goal == Goal::Moving && !RequestMove(*agent, agent->destination)) {
    agent->goal = Goal::None;
    ApplyParams(*agent);
  }
}

bool NavCrowd::IsEnabled(NavAgentId id) const {
  const Agent* agent = Find(id);
  return agent != nullptr && agent->enabled;
}

// ---- movement requests ----------------------------------------------------------------------

bool NavCrowd::RequestMove(Agent& agent, const Vector3& point) {
  const dtCrowdAgent* ag = InCrowd(&agent);
  if (ag == nullptr || ag->state == DT_CROWDAGENT_STATE_INVALID) return false;
  dtPolyRef ref = 0;
  float snapped[3];
  const dtStatus status = m_query->findNearestPoly(&point.x, &m_settings.destinationExtents.x,
                                                   m_crowd->getFilter(0), &ref, snapped);
  if (dtStatusFailed(status) || ref == 0 ||
      !WithinBox(&point.x, &m_settings.destinationExtents.x, snapped)) {
    return false;
  }
  if (!m_crowd->requestMoveTarget(agent.crowdIndex, ref, snapped)) return false;
  agent.goal = Goal::Moving;
  agent.destination = ToVector(snapped);
  agent.remaining = kNoDistance;
  ApplyParams(agent);
  return true;
}

bool NavCrowd::SetDestination(NavAgentId id, const Vector3& point) {
  Agent* agent = Find(id, "SetDestination");
  if (agent == nullptr) return false;
  if (!agent->enabled) {
    Log::EngineWarning("NavCrowd::SetDestination: agent {} is disabled", id);
    return false;
  }
  if (!Finite(point.x) || !Finite(point.y) || !Finite(point.z)) return false;
  return RequestMove(*agent, point);
}

void NavCrowd::Halt(dtCrowdAgent& ag) {
  dtVset(ag.vel, 0.0f, 0.0f, 0.0f);
  dtVset(ag.dvel, 0.0f, 0.0f, 0.0f);
  dtVset(ag.nvel, 0.0f, 0.0f, 0.0f);
  ag.desiredSpeed = 0.0f;
}

void NavCrowd::ResetPath(NavAgentId id) {
  Agent* agent = Find(id, "ResetPath");
  if (agent == nullptr) return;
  agent->goal = Goal::None;
  agent->remaining = kNoDistance;
  if (agent->crowdIndex < 0) return;
  m_crowd->resetMoveTarget(agent->crowdIndex);
  Halt(*Editable(*agent));
  ApplyParams(*agent);
}

void NavCrowd::SetStopped(NavAgentId id, bool stopped) {
  Agent* agent = Find(id, "SetStopped");
  if (agent == nullptr || agent->stopped == stopped) return;
  agent->stopped = stopped;
  if (agent->crowdIndex < 0) return;
  if (stopped) Halt(*Editable(*agent));
  ApplyParams(*agent);
}

bool NavCrowd::IsStopped(NavAgentId id) const {
  const Agent* agent = Find(id);
  return agent != nullptr && agent->stopped;
}

bool NavCrowd::Warp(NavAgentId id, const Vector3& position) {
  Agent* agent = Find(id, "Warp");
  if (agent == nullptr) return false;
  if (!Finite(position.x) || !Finite(position.y) || !Finite(position.z)) return false;
  agent->goal = Goal::None;
  agent->remaining = kNoDistance;
  Leave(*agent);
  agent->position = position;
  if (agent->enabled) {
    Join(*agent);
    const dtCrowdAgent* ag = InCrowd(agent);
    return ag != nullptr && ag->state != DT_CROWDAGENT_STATE_INVALID;
  }
  dtPolyRef ref = 0;
  float nearest[3];
  const float* extents = m_crowd->getQueryHalfExtents();
  const dtStatus status =
      m_query->findNearestPoly(&position.x, extents, m_crowd->getFilter(0), &ref, nearest);
  return dtStatusSucceed(status) && ref != 0 && WithinBox(&position.x, extents, nearest);
}

// ---- parameters -----------------------------------------------------------------------------

bool NavCrowd::SetParams(NavAgentId id, const NavAgentParams& params) {
  Agent* agent = Find(id, "SetParams");
  if (agent == nullptr) return false;
  NavAgentParams checked = params;
  if (!CheckParams(checked)) return false;
  agent->params = checked;
  ApplyParams(*agent);
  return true;
}

void NavCrowd::SetSpeed(NavAgentId id, float speed) {
  NavAgentParams params = Params(id);
  params.speed = speed;
  SetParams(id, params);
}

void NavCrowd::SetStoppingDistance(NavAgentId id, float distance) {
  NavAgentParams params = Params(id);
  params.stoppingDistance = distance;
  SetParams(id, params);
}

NavAgentParams NavCrowd::Params(NavAgentId id) const {
  const Agent* agent = Find(id);
  return agent != nullptr ? agent->params : NavAgentParams{};
}

// ---- stepping -------------------------------------------------------------------------------

bool NavCrowd::CrowdIdle() const {
  return m_joined.empty() && m_leftRequests.empty();
}

void NavCrowd::Update(float dt) {
  if (!Finite(dt) || dt <= 0.0f) return;
  // With nobody in it and no search left over, a step of the crowd changes nothing.
  if (CrowdIdle()) return;
  for (NavAgentId slot : m_joined) ChooseSteering(m_agents[static_cast<std::size_t>(slot)]);
  m_crowd->update(dt, nullptr);
  if (!m_leftRequests.empty()) {
    const dtPathQueue& queue = *m_crowd->getPathQueue();
    std::erase_if(m_leftRequests, [&queue](unsigned int ref) {
      return dtStatusFailed(queue.getRequestStatus(ref));
    });
  }
  for (NavAgentId slot : m_joined) AfterStep(m_agents[static_cast<std::size_t>(slot)]);
}

void NavCrowd::ChooseSteering(const Agent& agent) {
  if (agent.goal != Goal::Moving || agent.stopped) return;
  dtCrowdAgent& ag = *Editable(agent);
  unsigned char flags = kSteeringFlags;
  // The crowd slows an agent down as it nears the end of its path while the separation from
  // its neighbours keeps pushing: near the destination the push would hold it off for as long
  // as others stand about (staff going to seats side by side never reached them).
  if (agent.remaining <= kSeparationEndRadii * agent.params.radius) flags &= ~DT_CROWD_SEPARATION;
  // With no other agent within its query range at the last step there is nobody to steer
  // round: the corridor keeps the agent on the mesh and its corners keep it off the walls, so
  // the velocity sampling is left out until somebody comes near.
  if (ag.nneis == 0) flags &= ~DT_CROWD_OBSTACLE_AVOIDANCE;
  // Steering straight at the end of its path, the agent sees it already: no shortcut to look for.
  if (ag.ncorners == 1 && (ag.cornerFlags[0] & DT_STRAIGHTPATH_END))
    flags &= ~DT_CROWD_OPTIMIZE_VIS;
  ag.params.updateFlags = flags;
}

void NavCrowd::AfterStep(Agent& agent) {
  dtCrowdAgent& ag = *Editable(agent);
  agent.position = ToVector(ag.npos);
  if (agent.goal != Goal::Moving) return;
  if (IsRequestPending(ag) || !HasCorridor(ag)) {
    agent.remaining = kNoDistance;
    return;
  }
  agent.remaining = RemainingAfterStep(agent, ag);
  if (!agent.stopped &&
      agent.remaining <= std::max(agent.params.stoppingDistance, kArrivalTolerance)) {
    Arrive(agent, ag);
  }
}

void NavCrowd::Arrive(Agent& agent, dtCrowdAgent& ag) {
  if (agent.params.stoppingDistance <= kArrivalTolerance) {
    ag.corridor.movePosition(ag.corridor.getTarget(), m_query.get(), m_crowd->getFilter(0));
    dtVcopy(ag.npos, ag.corridor.getPos());
    agent.position = ToVector(ag.npos);
    agent.remaining = dtVdist(ag.npos, ag.corridor.getTarget());
  }
  m_crowd->resetMoveTarget(agent.crowdIndex);
  Halt(ag);
  agent.goal = Goal::Arrived;
  ApplyParams(agent);
}

float NavCrowd::RemainingAfterStep(Agent& agent, dtCrowdAgent& ag) {
  const int steered = ag.state == DT_CROWDAGENT_STATE_WALKING ? ag.ncorners : 0;
  if (steered <= 0) return CorridorDistance(agent, ag);
  const bool steeredToEnd = (ag.cornerFlags[steered - 1] & DT_STRAIGHTPATH_END) != 0;
  // With the end the only corner left, the straight line to it is the path, measured from
  // where the agent stands now: exact, and every arrival is decided on it.
  if (steeredToEnd && steered == 1) return dtVdist(ag.npos, ag.cornerVerts);
  // Every distance the game compares with lies within kExactRange; with turns still ahead
  // there, the corridor is searched again from the new position.
  const bool far =
      dtVdist(ag.npos, ag.corridor.getTarget()) >= kExactRange + agent.params.stoppingDistance;
  if (!far) return CorridorDistance(agent, ag);
  const float* last = &ag.cornerVerts[3 * (steered - 1)];
  // Beyond it the corners the crowd has just steered by give the same path; when they stop
  // short of the destination, the rest of it is the one measured when its corridor was last
  // searched, as long as that rest still starts at the last of them.
  if (!steeredToEnd && !TailFits(agent.tail, steered - 1, last, ag.corridor.getTarget())) {
    return CorridorDistance(agent, ag);
  }
  float distance = 0.0f;
  const float* previous = ag.npos;
  for (int i = 0; i < steered; ++i) {
    distance += dtVdist(previous, &ag.cornerVerts[3 * i]);
    previous = &ag.cornerVerts[3 * i];
  }
  if (!steeredToEnd) {
    for (int i = 0; i < agent.tail.legCount; ++i) distance += agent.tail.legs[i];
  }
  return distance;
}

bool NavCrowd::TailFits(const PathTail& tail, int corner, const float* start, const float* target) {
  return tail.legCount >= 0 && tail.corner == corner && ToVector(start) == tail.start &&
         ToVector(target) == tail.target;
}

float NavCrowd::CorridorDistance(Agent& agent, dtCrowdAgent& ag) {
  const int count =
      ag.corridor.findCorners(m_cornerVerts.data(), m_cornerFlags.data(), m_cornerPolys.data(),
                              kMaxCorners, m_query.get(), m_crowd->getFilter(0));
  const float* target = ag.corridor.getTarget();
  // The legs after the corner the crowd steered by last, kept for the next steps (which
  // mostly steer by as many corners).
  const int tailFrom = ag.ncorners > 0 ? ag.ncorners - 1 : DT_CROWDAGENT_MAX_CORNERS - 2;
  PathTail& tail = agent.tail;
  tail.legCount = -1;
  tail.corner = tailFrom;
  const float* previous = ag.npos;
  float distance = 0.0f;
  for (int i = 0; i < count; ++i) {
    const float* corner = &m_cornerVerts[static_cast<std::size_t>(3 * i)];
    const float leg = dtVdist(previous, corner);
    distance += leg;
    if (i == tailFrom) {
      tail.start = ToVector(corner);
      tail.target = ToVector(target);
      tail.legCount = 0;
    } else if (i > tailFrom) {
      tail.legs[static_cast<std::size_t>(tail.legCount++)] = leg;
    }
    previous = corner;
  }
  // Beyond the measured corners (or with none left) the rest is taken as a straight line.
  if (count == 0 || !(m_cornerFlags[static_cast<std::size_t>(count - 1)] & DT_STRAIGHTPATH_END)) {
    const float leg = dtVdist(previous, target);
    distance += leg;
    if (tail.legCount >= 0) tail.legs[static_cast<std::size_t>(tail.legCount++)] = leg;
  }
  return distance;
}

// ---- queries --------------------------------------------------------------------------------

Vector3 NavCrowd::Position(NavAgentId id) const {
  const Agent* agent = Find(id);
  if (agent == nullptr) return Vector3(0.0f);
  const dtCrowdAgent* ag = InCrowd(agent);
  return ag != nullptr ? ToVector(ag->npos) : agent->position;
}

Vector3 NavCrowd::Velocity(NavAgentId id) const {
  const dtCrowdAgent* ag = InCrowd(Find(id));
  return ag != nullptr ? ToVector(ag->vel) : Vector3(0.0f);
}

Vector3 NavCrowd::Destination(NavAgentId id) const {
  const Agent* agent = Find(id);
  return agent != nullptr ? agent->destination : Vector3(0.0f);
}

bool NavCrowd::PathPending(NavAgentId id) const {
  const Agent* agent = Find(id);
  const dtCrowdAgent* ag = InCrowd(agent);
  return ag != nullptr && agent->goal == Goal::Moving && IsRequestPending(*ag);
}

bool NavCrowd::HasPath(NavAgentId id) const {
  const Agent* agent = Find(id);
  const dtCrowdAgent* ag = InCrowd(agent);
  if (ag == nullptr) return false;
  if (agent->goal == Goal::Arrived) return true;
  return agent->goal == Goal::Moving && !IsRequestPending(*ag) && HasCorridor(*ag);
}

bool NavCrowd::IsPathPartial(NavAgentId id) const {
  const Agent* agent = Find(id);
  const dtCrowdAgent* ag = InCrowd(agent);
  return ag != nullptr && agent->goal != Goal::None && ag->partial;
}

float NavCrowd::RemainingDistance(NavAgentId id) const {
  const Agent* agent = Find(id);
  return agent != nullptr && agent->crowdIndex >= 0 ? agent->remaining : kNoDistance;
}

bool NavCrowd::IsOnNavMesh(NavAgentId id) const {
  const dtCrowdAgent* ag = InCrowd(Find(id));
  return ag != nullptr && ag->state != DT_CROWDAGENT_STATE_INVALID;
}

}  // namespace engine
