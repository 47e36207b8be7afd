#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/framework/Asset.h"

namespace engine {

// A triangle mesh from an OBJ file, flattened for drawing: one vertex per distinct
// (position, normal) pair of the file and an index buffer of triangles (three indices each)
// into it. Corners the file gives no normal get the area-weighted normal of their faces.
class MeshAsset final : public Asset {
 public:
  struct Vertex {
    Vector3 position;
    Vector3 normal;
  };

  MeshAsset(std::string name, std::filesystem::path path, std::vector<Vertex> vertices,
            std::vector<uint32_t> indices)
      : Asset(AssetKind::Mesh, std::move(name), std::move(path)),
        m_vertices(std::move(vertices)),
        m_indices(std::move(indices)) {}

  const std::vector<Vertex>& Vertices() const { return m_vertices; }
  const std::vector<uint32_t>& Indices() const { return m_indices; }
  size_t TriangleCount() const { return m_indices.size() / 3; }

 private:
  std::vector<Vertex> m_vertices;
  std::vector<uint32_t> m_indices;
};

}  // namespace engine
