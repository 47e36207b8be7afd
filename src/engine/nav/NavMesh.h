#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"

class dtNavMesh;

namespace engine {

class NavMesh;

// Outcome of baking or loading a navigation mesh: the mesh, or a text saying what went wrong.
struct NavMeshResult {
  std::unique_ptr<NavMesh> mesh;
  std::string error;
  explicit operator bool() const { return mesh != nullptr; }
};

// What a baked mesh was made for and how big it came out.
struct NavMeshInfo {
  Vector3 boundsMin{0.0f};
  Vector3 boundsMax{0.0f};
  float cellSize = 0.0f;
  float agentRadius = 0.0f;
  float agentHeight = 0.0f;
  float agentMaxClimb = 0.0f;
  int polygonCount = 0;
  int vertexCount = 0;
};

// A baked navigation mesh (one Detour tile). Queries and crowds refer to it and must be
// destroyed before it.
class NavMesh {
  struct Key {};  // only this class creates meshes, through FromTileData

 public:
  explicit NavMesh(Key) {}
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Takes ownership of Detour tile data allocated with dtAlloc (as dtCreateNavMeshData does);
  // the data is freed on failure too.
  static NavMeshResult FromTileData(unsigned char* data, int size);

  // The baked data as bytes, for a cache: a small checked header, then the tile.
  std::vector<std::uint8_t> Serialize() const;
  // Reads bytes written by Serialize; damaged or foreign bytes give an error, never a crash.
  static NavMeshResult Deserialize(std::span<const std::uint8_t> bytes);

  const NavMeshInfo& Info() const { return m_info; }
  dtNavMesh* Detour() { return m_mesh.get(); }
  const dtNavMesh* Detour() const { return m_mesh.get(); }

 private:
  struct DetourDeleter {
    void operator()(dtNavMesh* mesh) const;
  };

  std::unique_ptr<dtNavMesh, DetourDeleter> m_mesh;
  NavMeshInfo m_info;
};

}  // namespace engine
