#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/nav/NavBuildInput.h"
#include "engine/nav/NavBuildSettings.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavQuery.h"

namespace engine {

class NavMeshAgent;
class Transform;
class Scene;

// The navigation of the running game: the mesh baked from a scene's marks, a path query on it
// and the crowd that NavMeshAgent components walk in. The application owns one (the latest
// created is Instance()), bakes it when a scene with NavFloor marks has loaded, and calls
// Update once per frame after the scene's Update.
class NavSystem {
 public:
  explicit NavSystem(const NavBuildSettings& buildSettings = {},
                     const NavCrowdSettings& crowdSettings = {});
  ~NavSystem();
  NavSystem(const NavSystem&) = delete;
  NavSystem& operator=(const NavSystem&) = delete;

  static NavSystem* Instance() { return s_instance; }

  // The boxes of the scene's NavFloor and NavObstacle components that are enabled on active
  // objects, appended to `input`.
  static void CollectMarks(const Scene& scene, NavBuildInput& input);
  static bool HasFloorMarks(const Scene& scene);

  // Bakes a mesh from the scene's marks and puts it in place of the current one; enabled agents
  // move onto it where their transforms are, keeping their destinations. On failure (no floor,
  // a Recast fault) the current mesh stays and `error` says why, naming the scene.
  bool Bake(const Scene& scene, std::string* error = nullptr);
  bool Bake(const NavBuildInput& input, std::string* error = nullptr);

  // Where meshes baked ahead of time are looked for (the content build's Nav folder). A scene
  // whose file there was baked from the same geometry and settings loads it instead of baking;
  // a missing or stale file falls back to the bake. Empty (the default): always bake.
  void SetBakedMeshDir(std::filesystem::path dir) { m_bakedMeshDir = std::move(dir); }
  // Writes the current mesh, stamped with the key of what it was made from, as the baked file
  // of the scene it was made for into `dir`. False with a reason when there is no scene mesh.
  bool WriteBakedMesh(const std::filesystem::path& dir, std::string* error = nullptr) const;
  // Whether the current mesh came from a baked file rather than a bake at load.
  bool MeshLoadedFromFile() const { return m_loadedFromFile; }
  bool HasMesh() const { return m_mesh != nullptr; }
  const NavMesh* Mesh() const { return m_mesh.get(); }
  // Null while there is no mesh.
  NavCrowd* Crowd() { return m_crowd.get(); }

  // Agents moved from code go where their transforms are, the crowd moves by `deltaTime`, and
  // the agents' positions are written into their transforms.
  void Update(float deltaTime);

  // The corner path between two points (see NavQuery::FindPath); NoPath while there is no mesh.
  NavPathStatus FindPath(const Vector3& from, const Vector3& to, std::vector<Vector3>& corners);
  // The nearest mesh point within the query's search extents.
  bool SamplePosition(const Vector3& point, Vector3& nearest) const;

  size_t AgentCount() const { return m_agents.size(); }
  // The enabled agents (the staff walking the map).
  const std::vector<NavMeshAgent*>& Agents() const { return m_agents; }

 private:
  friend class NavMeshAgent;

  bool Install(NavMeshResult result, std::string* error);
  bool LoadBaked(const std::string& sceneName, std::uint64_t key);

  void AddAgent(NavMeshAgent& agent);
  void RemoveAgent(NavMeshAgent& agent);
  void Join(NavMeshAgent& agent);
  void FollowMovedTransform(NavMeshAgent& agent);
  void WriteTransform(NavMeshAgent& agent, float deltaTime);
  // The heading of a walking agent turned towards its velocity; false while it stands.
  bool Turn(NavMeshAgent& agent, const Transform& t, float deltaTime, Quaternion& rotation);

  static inline NavSystem* s_instance = nullptr;

  NavBuildSettings m_buildSettings;
  NavCrowdSettings m_crowdSettings;
  // Declared mesh first: the query and the crowd refer to it and go before it.
  std::unique_ptr<NavMesh> m_mesh;
  std::unique_ptr<NavQuery> m_query;
  std::unique_ptr<NavCrowd> m_crowd;
  std::vector<NavMeshAgent*> m_agents;
  std::filesystem::path m_bakedMeshDir;
  // What the current mesh was made for: its scene and the key of its input (none for a mesh
  // baked from a bare input).
  std::string m_meshScene;
  std::uint64_t m_meshKey = 0;
  bool m_loadedFromFile = false;
};

}  // namespace engine
