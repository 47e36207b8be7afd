/*
 * Holds a navigation mesh together with its path query and crowd, and walks agents over it frame
 * by frame. A scene bake first tries a stored mesh with a matching key and otherwise builds one;
 * both routes end in Install, which swaps mesh, query and crowd only once all of them exist.
 * Update feeds outside moves to the crowd, steps it and writes the results back, in that order.
 * Agents are kept as raw pointers, so each must be removed before it is destroyed, and an agent's
 * id belongs to the current crowd alone.
 */
#include "engine/nav/NavSystem.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "engine/nav/NavBakeCache.h"
#include "engine/nav/NavFloor.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavObstacle.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// A transform that drifted less than this from where the agent put it (rounding, a body
// settling) has not been moved from code.
constexpr float kMoveSlack = 1.0e-3f;
// Slower than this the agent is standing and keeps its heading.
constexpr float kTurnMinSpeed = 0.05f;

template <typename T>
void CollectBoxes(const Scene& scene, std::vector<NavBox>& out) {
  // Only at bake time, so the temporary list does not matter.
  std::vector<T*> marks;
  scene.FindObjectsOfType(marks);
  for (const T* mark : marks)
    if (mark->isActiveAndEnabled() && !mark->IsDestroyed()) out.push_back(mark->WorldBox());
}

// The heading is 0 along +Z and 90 along +X, the same sense as the rotation about +Y that Turn
// builds from it.
float YawDegrees(const Quaternion& rotation) {
  const Vector3 forward = rotation * Vector3(0.0f, 0.0f, 1.0f);
  return glm::degrees(std::atan2(forward.x, forward.z));
}

// `from` turned towards `to` by at most `maxStep` degrees, the short way round.
float TurnTowards(float from, float to, float maxStep) {
  // From 170 to -170 the raw difference is -340, which becomes 20 here; with a maxStep of 5 the
  // result is 175. The result may pass 180, which does no harm to a rotation angle. maxStep must
  // not be negative, as the clamp needs its low bound below its high one.
  float delta = std::fmod(to - from, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  if (delta < -180.0f) delta += 360.0f;
  return from + std::clamp(delta, -maxStep, maxStep);
}

}  // namespace

NavSystem::NavSystem(const NavBuildSettings& buildSettings, const NavCrowdSettings& crowdSettings)
    : m_buildSettings(buildSettings), m_crowdSettings(crowdSettings) {
  s_instance = this;
}

NavSystem::~NavSystem() {
  // Agents that outlive the system leave navigation; nothing moves them any more.
  for (NavMeshAgent* a : m_agents) {
    a->m_system = nullptr;
    a->m_id = kNoNavAgent;
  }
  m_crowd.reset();
  m_query.reset();
  m_mesh.reset();
  // A system created later has taken over the instance pointer, and destroying this one must leave
  // that in place.
  if (s_instance == this) s_instance = nullptr;
}

// ---- baking ---------------------------------------------------------------------------------

void NavSystem::CollectMarks(const Scene& scene, NavBuildInput& input) {
  CollectBoxes<NavFloor>(scene, input.floorBoxes);
  CollectBoxes<NavObstacle>(scene, input.obstacles);
}

bool NavSystem::HasFloorMarks(const Scene& scene) {
  std::vector<NavFloor*> floors;
  scene.FindObjectsOfType(floors);
  return std::any_of(floors.begin(), floors.end(),
                     [](const NavFloor* f) { return f->isActiveAndEnabled(); });
}

bool NavSystem::Bake(const Scene& scene, std::string* error) {
  NavBuildInput input;
  CollectMarks(scene, input);
  std::string why;
  if (input.floorBoxes.empty()) {
    why = "no enabled NavFloor on an active object";
  } else {
    const std::uint64_t key = NavBakeCache::Key(input, m_buildSettings);
    if (LoadBaked(scene.name(), key)) return true;
    if (Bake(input, &why)) {
      // Set after the bare-input Bake, which has just cleared both. With them WriteBakedMesh can
      // name the file and stamp it.
      m_meshScene = scene.name();
      m_meshKey = key;
      Log::EngineInfo("navigation mesh of scene '{}': {} floor boxes, {} obstacles, {} polygons",
                      scene.name(), input.floorBoxes.size(), input.obstacles.size(),
                      m_mesh->Info().polygonCount);
      return true;
    }
  }
  why = "scene '" + scene.name() + "': cannot bake the navigation mesh: " + why;
  Log::EngineError("{}", why);
  if (error) *error = why;
  return false;
}

bool NavSystem::LoadBaked(const std::string& sceneName, std::uint64_t key) {
  if (m_bakedMeshDir.empty()) return false;
  NavMeshResult loaded = NavBakeCache::Load(NavBakeCache::FileFor(m_bakedMeshDir, sceneName), key);
  // Copied before the result is moved away. Install overwrites it when it fails, so the log line
  // below gives the reason of whichever step failed.
  std::string why = loaded.error;
  if (loaded.mesh && Install(std::move(loaded), &why)) {
    m_meshScene = sceneName;
    m_meshKey = key;
    m_loadedFromFile = true;
    Log::EngineInfo("navigation mesh of scene '{}' loaded from the content build ({} polygons)",
                    sceneName, m_mesh->Info().polygonCount);
    return true;
  }
  // Not an error: the bake at load gives the same mesh, only later.
  Log::EngineInfo("navigation mesh of scene '{}': baking at load ({})", sceneName, why);
  return false;
}

bool NavSystem::Bake(const NavBuildInput& input, std::string* error) {
  // A failed Install returns before the fields below are touched, so the old mesh keeps the scene,
  // key and origin that belong to it.
  if (!Install(NavMeshBuilder::Build(input, m_buildSettings), error)) return false;
  m_meshScene.clear();
  m_meshKey = 0;
  m_loadedFromFile = false;
  return true;
}

bool NavSystem::Install(NavMeshResult result, std::string* error) {
  if (!result.mesh) {
    if (error) *error = result.error;
    return false;
  }
  // Both are built against the new mesh while the old set is still in use, so an exception leaves
  // navigation as it was. Moving the mesh pointer later does not move the mesh itself, and what
  // they refer to stays valid.
  std::unique_ptr<NavQuery> query;
  std::unique_ptr<NavCrowd> crowd;
  try {
    query = std::make_unique<NavQuery>(*result.mesh);
    crowd = std::make_unique<NavCrowd>(*result.mesh, m_crowdSettings);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  // The old crowd goes with its mesh; every agent joins the new one.
  for (NavMeshAgent* a : m_agents) a->m_id = kNoNavAgent;
  // The old crowd and query have to let go before the assignment to m_mesh frees the mesh they
  // work on.
  m_crowd.reset();
  m_query.reset();
  m_mesh = std::move(result.mesh);
  m_query = std::move(query);
  m_crowd = std::move(crowd);
  // An agent that cannot join keeps kNoNavAgent: Update skips it, and the next Install tries it
  // again.
  for (NavMeshAgent* a : m_agents) Join(*a);
  return true;
}

bool NavSystem::WriteBakedMesh(const std::filesystem::path& dir, std::string* error) const {
  // A mesh baked from a bare input has no scene name, and so no file it could be written to.
  if (!m_mesh || m_meshScene.empty()) {
    if (error) *error = "no navigation mesh of a scene is loaded";
    return false;
  }
  return NavBakeCache::Write(NavBakeCache::FileFor(dir, m_meshScene), m_meshKey, *m_mesh, error);
}

// ---- agents ---------------------------------------------------------------------------------

void NavSystem::AddAgent(NavMeshAgent& agent) {
  if (agent.m_system) return;
  agent.m_system = this;
  // Listed even while there is no crowd; the Install that creates one then joins the agent.
  m_agents.push_back(&agent);
  Join(agent);
}

void NavSystem::RemoveAgent(NavMeshAgent& agent) {
  if (agent.m_system != this) return;
  if (agent.m_id != kNoNavAgent && m_crowd) m_crowd->RemoveAgent(agent.m_id);
  agent.m_id = kNoNavAgent;
  agent.m_system = nullptr;
  agent.m_hasDestination = false;
  // AddAgent sets m_system and lists the agent together, so the search finds it. Erasing the end
  // iterator would be undefined behaviour.
  m_agents.erase(std::find(m_agents.begin(), m_agents.end(), &agent));
}

void NavSystem::Join(NavMeshAgent& agent) {
  if (!m_crowd) return;
  Transform& t = *agent.transform();
  const Vector3 at = t.position();
  agent.m_id = m_crowd->AddAgent(at, agent.m_params, true);
  if (agent.m_id == kNoNavAgent) {
    Log::EngineError("NavSystem: the agent of '{}' could not join the crowd",
                     agent.gameObject()->name());
    return;
  }
  // With the present position and version noted, the next FollowMovedTransform does not take the
  // agent for one moved from code.
  agent.m_writtenPosition = at;
  agent.m_poseVersion = t.worldVersion();
  // A new crowd knows nothing of the agent's earlier state, so the stop and the destination are
  // handed over again. The destination is then read back, to hold what the crowd really uses.
  if (agent.m_stopped) m_crowd->SetStopped(agent.m_id, true);
  if (agent.m_hasDestination) {
    if (m_crowd->SetDestination(agent.m_id, agent.m_destination))
      agent.m_destination = m_crowd->Destination(agent.m_id);
    else
      agent.m_hasDestination = false;
  }
}

// ---- frame ----------------------------------------------------------------------------------

void NavSystem::Update(float deltaTime) {
  // NaN would pass the test against zero, so it needs the finite check. A zero step, as in a
  // paused game, leaves the transforms alone.
  if (!m_crowd || !std::isfinite(deltaTime) || deltaTime <= 0.0f) return;
  for (NavMeshAgent* a : m_agents)
    if (a->m_id != kNoNavAgent) FollowMovedTransform(*a);
  m_crowd->Update(deltaTime);
  for (NavMeshAgent* a : m_agents)
    if (a->m_id != kNoNavAgent) WriteTransform(*a, deltaTime);
}

void NavSystem::FollowMovedTransform(NavMeshAgent& agent) {
  const Transform& t = *agent.transform();
  const uint32_t version = t.worldVersion();
  if (version == agent.m_poseVersion) return;
  agent.m_poseVersion = version;
  const Vector3 at = t.position();
  // The reference point stays where it is for a small drift, so drifts of a standing agent add up:
  // two of 0.0006 make 0.0012 and count as a move.
  if (glm::distance(at, agent.m_writtenPosition) <= kMoveSlack) return;
  // Moved from code: the agent goes there and walks on to its destination from there.
  m_crowd->Warp(agent.m_id, at);
  agent.m_writtenPosition = at;
  if (agent.m_hasDestination && !m_crowd->SetDestination(agent.m_id, agent.m_destination))
    agent.m_hasDestination = false;
}

void NavSystem::WriteTransform(NavMeshAgent& agent, float deltaTime) {
  Transform& t = *agent.transform();
  const Vector3 position = m_crowd->Position(agent.m_id);
  const bool moved = position != agent.m_writtenPosition;
  Quaternion rotation;
  // The rotation is filled in only when Turn returns true, so it must not be used otherwise.
  const bool turned = agent.m_updateRotation && Turn(agent, t, deltaTime, rotation);
  // Untouched, the transform keeps the version FollowMovedTransform recorded this frame.
  if (!moved && !turned) return;
  // Both are set before the world pose is composed again, once.
  if (moved) {
    t.SetPosition(position);
    agent.m_writtenPosition = position;
  }
  if (turned) t.SetRotation(rotation);
  // Taken after the writes, so that the system's own changes are not read as a move from code in
  // the next frame.
  agent.m_poseVersion = t.worldVersion();
}

bool NavSystem::Turn(NavMeshAgent& agent, const Transform& t, float deltaTime,
                     Quaternion& rotation) {
  const Vector3 v = m_crowd->Velocity(agent.m_id);
  // Squares are compared, and height is left out: a velocity of 0.03 along both X and Z gives
  // 0.0018, below 0.0025, so the agent counts as standing.
  if (v.x * v.x + v.z * v.z <= kTurnMinSpeed * kTurnMinSpeed) return false;
  const float from = YawDegrees(t.rotation());
  const float to = glm::degrees(std::atan2(v.x, v.z));
  // The speed is in degrees per second: 360 over a frame of 0.05 s allows a turn of 18 degrees.
  const float yaw = TurnTowards(from, to, agent.m_angularSpeed * deltaTime);
  // Built from the yaw alone, so a walking agent loses any pitch or roll its transform had.
  rotation = glm::angleAxis(glm::radians(yaw), Vector3(0.0f, 1.0f, 0.0f));
  return true;
}

NavPathStatus NavSystem::FindPath(const Vector3& from, const Vector3& to,
                                  std::vector<Vector3>& corners) {
  if (!m_query) {
    corners.clear();
    return NavPathStatus::NoPath;
  }
  return m_query->FindPath(from, to, corners);
}

bool NavSystem::SamplePosition(const Vector3& point, Vector3& nearest) const {
  return m_query && m_query->FindNearestPoint(point, nearest);
}

}  // namespace engine
