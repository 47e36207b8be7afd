/*
 * Checks that a mesh takes its data from an asset or from code, works out its bounds, and refuses
 * data that would leave an index without a vertex. Vertices must be set before the indices that
 * name them, since each setter checks against what the mesh already holds.
 */
#include <gtest/gtest.h>

#include "engine/framework/MeshAsset.h"
#include "engine/render/Mesh.h"

namespace {

using engine::Mesh;
using engine::MeshAsset;
using engine::SubMeshDescriptor;
using engine::Vector3;

// A sloping quad cut into two triangles along the diagonal from corner 0 to corner 2. It spans x
// -1 to 1, y 0 to 3 and z -2 to 2, hence the centre (0, 1.5, 0) and size (2, 3, 4) expected below.
MeshAsset Quad() {
  std::vector<MeshAsset::Vertex> v = {{{-1, 0, -2}, {0, 1, 0}},
                                      {{1, 0, -2}, {0, 1, 0}},
                                      {{1, 3, 2}, {0, 1, 0}},
                                      {{-1, 3, 2}, {0, 1, 0}}};
  return MeshAsset("Assets/artres/Quad.obj", "Quad.obj", std::move(v), {0, 1, 2, 0, 2, 3});
}

TEST(MeshTest, FromAssetWithBoundsAndOneSubMesh) {
  const MeshAsset asset = Quad();
  Mesh mesh(asset);
  EXPECT_EQ(mesh.name(), "Assets/artres/Quad.obj");
  EXPECT_EQ(mesh.vertexCount(), 4);
  EXPECT_EQ(mesh.normals().size(), 4u);
  EXPECT_EQ(mesh.indices().size(), 6u);
  ASSERT_EQ(mesh.subMeshCount(), 1);
  EXPECT_EQ(mesh.GetIndexCount(0), 6u);
  EXPECT_EQ(mesh.GetIndexStart(0), 0u);
  EXPECT_EQ(mesh.GetBaseVertex(0), 0);
  EXPECT_EQ(mesh.bounds().center, Vector3(0, 1.5f, 0));
  EXPECT_EQ(mesh.bounds().size(), Vector3(2, 3, 4));
  EXPECT_NE(Mesh(asset).instanceId(), mesh.instanceId());
}

TEST(MeshTest, BuiltInCodeWithSubMeshes) {
  Mesh mesh("Two");
  ASSERT_TRUE(mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {6, 5, 5}, {5, 6, 5}}));
  // The second part starts at index 3, has 3 indices and adds 3 to each, so its 0, 1, 2 name
  // vertices 3, 4 and 5.
  ASSERT_TRUE(mesh.SetIndices({0, 1, 2, 0, 1, 2}, {{0, 3, 0}, {3, 3, 3}}));
  EXPECT_EQ(mesh.subMeshCount(), 2);
  EXPECT_EQ(mesh.GetSubMesh(1), (SubMeshDescriptor{3, 3, 3}));
  EXPECT_EQ(mesh.GetSubMesh(2), SubMeshDescriptor{}) << "out of range reads as empty";
  EXPECT_EQ(mesh.bounds().max(), Vector3(6, 6, 5));
  EXPECT_TRUE(mesh.normals().empty());
}

TEST(MeshTest, RefusesIndicesThatNameNoVertex) {
  Mesh mesh;
  ASSERT_TRUE(mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
  ASSERT_TRUE(mesh.SetTriangles({0, 1, 2}));
  // Taken after the valid setup, so one comparison at the end covers all the refused calls.
  const uint32_t version = mesh.version();

  EXPECT_FALSE(mesh.SetTriangles({0, 1})) << "not whole triangles";
  EXPECT_FALSE(mesh.SetTriangles({0, 1, 3})) << "vertex 3 does not exist";
  EXPECT_FALSE(mesh.SetIndices({0, 1, 2}, {{0, 6, 0}})) << "range beyond the index buffer";
  EXPECT_FALSE(mesh.SetIndices({0, 1, 2}, {{0, 3, 1}})) << "base vertex pushes 2 to 3";
  EXPECT_FALSE(mesh.SetIndices({0, 1, 2}, {{0, 3, -1}})) << "base vertex pushes 0 below 0";
  EXPECT_FALSE(mesh.SetVertices({{0, 0, 0}, {1, 0, 0}})) << "index 2 would dangle";
  EXPECT_FALSE(mesh.SetNormals({{0, 1, 0}})) << "one normal per vertex";
  EXPECT_EQ(mesh.version(), version) << "refused changes change nothing";
  EXPECT_EQ(mesh.indices(), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(mesh.vertexCount(), 3);

  // Clearing also drops the indices, so a single vertex is accepted now although two were refused
  // above.
  mesh.Clear();
  EXPECT_EQ(mesh.subMeshCount(), 0);
  EXPECT_TRUE(mesh.SetVertices({{0, 0, 0}}));
}

}  // namespace
