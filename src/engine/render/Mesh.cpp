/*
 * Holds vertices, normals, indices and sub-meshes, and lets a change in only if the parts still
 * fit together. Valid is the shared gate: both new vertices and new indices are tested against the
 * other side before anything is stored, so a refused call leaves the mesh as it was. Normals are
 * either absent or one per vertex. Each accepted change increments m_version, and new vertices
 * also refresh the bounds.
 */
#include "engine/render/Mesh.h"

#include "engine/core/Log.h"
#include "engine/framework/MeshAsset.h"
#include "engine/render/RenderObjectId.h"

namespace engine {

Mesh::Mesh(std::string name) : m_instanceId(NextRenderObjectId()), m_name(std::move(name)) {}

Mesh::Mesh(const MeshAsset& asset) : Mesh(asset.Name()) {
  const auto& source = asset.Vertices();
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  positions.reserve(source.size());
  normals.reserve(source.size());
  for (const MeshAsset::Vertex& v : source) {
    positions.push_back(v.position);
    normals.push_back(v.normal);
  }
  // Vertices must go in first, as the normals and indices are checked against their count.
  SetVertices(std::move(positions));
  SetNormals(std::move(normals));
  // The asset loader checked its indices; a bad one here would be a loader fault, logged.
  SetTriangles(asset.Indices());
}

bool Mesh::Valid(const std::vector<uint32_t>& indices, const std::vector<SubMeshDescriptor>& parts,
                 size_t vertexCount) const {
  for (size_t p = 0; p < parts.size(); ++p) {
    const SubMeshDescriptor& part = parts[p];
    // Summed in 64 bits so that a large start plus count cannot wrap round and pass the test.
    // Start 3 with count 6 ends at 9, so at least 9 indices are needed.
    const uint64_t end = uint64_t{part.indexStart} + part.indexCount;
    if (end > indices.size()) {
      Log::EngineError("Mesh '{}': sub-mesh {} covers indices {}..{} of {}", m_name, p,
                       part.indexStart, end, indices.size());
      return false;
    }
    for (uint64_t i = part.indexStart; i < end; ++i) {
      // Signed, because the base may push the sum below zero: index 2 with base 10 names vertex
      // 12, with base -3 it names -1 and is refused.
      const int64_t vertex = int64_t{indices[i]} + part.baseVertex;
      if (vertex < 0 || vertex >= static_cast<int64_t>(vertexCount)) {
        Log::EngineError("Mesh '{}': index {} of sub-mesh {} names vertex {} of {}", m_name, i, p,
                         vertex, vertexCount);
        return false;
      }
    }
  }
  return true;
}

bool Mesh::SetVertices(std::vector<Vector3> positions) {
  // The current indices must fit the new count, so a shorter list that drops a used vertex is
  // refused; call Clear first to start over.
  if (!Valid(m_indices, m_subMeshes, positions.size())) return false;
  m_vertices = std::move(positions);
  // Normals of a matching count are kept unchanged, even though the positions moved.
  if (m_normals.size() != m_vertices.size()) m_normals.clear();
  RecalculateBounds();
  ++m_version;
  return true;
}

bool Mesh::SetNormals(std::vector<Vector3> normals) {
  // An empty list is accepted and removes the normals.
  if (!normals.empty() && normals.size() != m_vertices.size()) {
    Log::EngineError("Mesh '{}': {} normals for {} vertices", m_name, normals.size(),
                     m_vertices.size());
    return false;
  }
  m_normals = std::move(normals);
  ++m_version;
  return true;
}

bool Mesh::SetTriangles(std::vector<uint32_t> indices) {
  if (indices.size() % 3 != 0) {
    Log::EngineError("Mesh '{}': {} indices do not make whole triangles", m_name, indices.size());
    return false;
  }
  // One sub-mesh covers everything, even an empty list, which gives a part of zero indices.
  std::vector<SubMeshDescriptor> parts{{0, static_cast<uint32_t>(indices.size()), 0}};
  return SetIndices(std::move(indices), std::move(parts));
}

bool Mesh::SetIndices(std::vector<uint32_t> indices, std::vector<SubMeshDescriptor> subMeshes) {
  if (!Valid(indices, subMeshes, m_vertices.size())) return false;
  m_indices = std::move(indices);
  m_subMeshes = std::move(subMeshes);
  ++m_version;
  return true;
}

void Mesh::Clear() {
  m_vertices.clear();
  m_normals.clear();
  m_indices.clear();
  m_subMeshes.clear();
  m_bounds = Bounds{};
  ++m_version;
}

SubMeshDescriptor Mesh::GetSubMesh(int index) const {
  if (index < 0 || index >= subMeshCount()) return {};
  return m_subMeshes[index];
}

void Mesh::RecalculateBounds() {
  if (m_vertices.empty()) {
    m_bounds = Bounds{};
    return;
  }
  // Starting from a real vertex rather than zero keeps the origin out of the box: x values 2 and 6
  // give centre 4 and extent 2.
  Vector3 lo = m_vertices[0];
  Vector3 hi = m_vertices[0];
  for (const Vector3& v : m_vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  m_bounds = Bounds::FromMinMax(lo, hi);
}

}  // namespace engine
