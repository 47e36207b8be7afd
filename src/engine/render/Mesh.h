#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"

namespace engine {

class MeshAsset;

// A range of the index buffer drawn as one part (one material slot) of a mesh.
struct SubMeshDescriptor {
  uint32_t indexStart = 0;
  uint32_t indexCount = 0;
  int32_t baseVertex = 0;  // added to every index of the range
  bool operator==(const SubMeshDescriptor&) const = default;
};

// Triangle geometry: vertex positions and normals, one index buffer and its sub-meshes, and
// the local bounds of the vertices. Made from a mesh asset or built in code. Every change is
// checked: indices always name existing vertices, so a backend can upload without checks.
//
// Owned by its maker (the asset cache, game code); renderers hold plain pointers.
class Mesh {
 public:
  explicit Mesh(std::string name = {});
  // Positions, normals and triangles of the asset, as one sub-mesh; named after the asset.
  explicit Mesh(const MeshAsset& asset);
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  int instanceId() const { return m_instanceId; }
  const std::string& name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }

  const std::vector<Vector3>& vertices() const { return m_vertices; }
  const std::vector<Vector3>& normals() const { return m_normals; }
  const std::vector<uint32_t>& indices() const { return m_indices; }
  int vertexCount() const { return static_cast<int>(m_vertices.size()); }

  // Replaces the positions and recomputes the bounds. Normals of another count are dropped.
  // Refused (false, logged, nothing changed) when the indices name vertices beyond the new
  // count.
  bool SetVertices(std::vector<Vector3> positions);
  // One normal per vertex (or none); false otherwise.
  bool SetNormals(std::vector<Vector3> normals);
  // A triangle list as the only sub-mesh. False (logged, nothing changed) when the count is not
  // a multiple of three or an index names no vertex.
  bool SetTriangles(std::vector<uint32_t> indices);
  // Several parts over one index buffer. False (logged, nothing changed) when a range leaves
  // the index buffer or an index plus its base vertex names no vertex.
  bool SetIndices(std::vector<uint32_t> indices, std::vector<SubMeshDescriptor> subMeshes);
  void Clear();

  int subMeshCount() const { return static_cast<int>(m_subMeshes.size()); }
  // Default (all zero) for an index out of range.
  SubMeshDescriptor GetSubMesh(int index) const;
  uint32_t GetIndexCount(int subMesh) const { return GetSubMesh(subMesh).indexCount; }
  uint32_t GetIndexStart(int subMesh) const { return GetSubMesh(subMesh).indexStart; }
  int32_t GetBaseVertex(int subMesh) const { return GetSubMesh(subMesh).baseVertex; }

  const Bounds& bounds() const { return m_bounds; }
  void RecalculateBounds();

  // Bumps on every change, so backends can tell when to upload again.
  uint32_t version() const { return m_version; }

 private:
  bool Valid(const std::vector<uint32_t>& indices, const std::vector<SubMeshDescriptor>& parts,
             size_t vertexCount) const;

  int m_instanceId;
  std::string m_name;
  std::vector<Vector3> m_vertices;
  std::vector<Vector3> m_normals;
  std::vector<uint32_t> m_indices;
  std::vector<SubMeshDescriptor> m_subMeshes;
  Bounds m_bounds;
  uint32_t m_version = 0;
};

}  // namespace engine
