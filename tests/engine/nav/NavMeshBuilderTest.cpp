/*
 * Checks the navigation mesh baker from input geometry to saved bytes. Small scenes of floor
 * boxes, floor triangles and obstacle boxes are built into a mesh, and point probes or path
 * searches then tell where an agent may stand. Rejected input has to come back as a result without
 * a mesh and with a message naming the cause. The fixture at the end bakes one scene and
 * serializes it, so its tests can compare a reloaded mesh with the baked one and damage copies of
 * the bytes.
 */
#include "engine/nav/NavMeshBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "NavTestScene.h"
#include "engine/nav/NavQuery.h"

using engine::NavBox;
using engine::NavBuildInput;
using engine::NavBuildSettings;
using engine::NavMesh;
using engine::NavMeshBuilder;
using engine::NavMeshResult;
using engine::NavQuery;
using engine::Vector3;

namespace {

// True when the mesh has a polygon right under `p` (within a small search box).
bool WalkableAt(const NavMesh& mesh, const Vector3& p) {
  NavQuery query(mesh);
  // The 0.05 sideways reach matters: with a wide box, a probe inside an obstacle would snap to
  // floor beside it and count as walkable. The taller 0.5 allows for the mesh surface lying a
  // little off the probe's height.
  query.SetSearchExtents({0.05f, 0.5f, 0.05f});
  Vector3 nearest;
  return query.FindNearestPoint(p, nearest);
}

// Builds a 10 x 10 square at y = 0 from two triangles. Swapping the last two indices of each, 0 1
// 2 to 0 2 1 and 0 2 3 to 0 3 2, keeps the shape but turns the face normals from up to down.
NavBuildInput FloorQuad(bool clockwise) {
  NavBuildInput input;
  input.floorVertices = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
  input.floorIndices =
      clockwise ? std::vector<int>{0, 2, 1, 0, 3, 2} : std::vector<int>{0, 1, 2, 0, 2, 3};
  return input;
}

}  // namespace

TEST(NavMeshBuilder, WallSceneLeavesTheWallAndAnAgentRadiusAroundItUnwalkable) {
  NavMeshResult result = NavMeshBuilder::Build(navtest::WallScene());
  ASSERT_TRUE(result) << result.error;
  const NavMesh& mesh = *result.mesh;
  EXPECT_GT(mesh.Info().polygonCount, 0);
  EXPECT_FLOAT_EQ(mesh.Info().agentRadius, 0.4f);

  struct Probe {
    Vector3 point;
    bool walkable;
  };
  // Probes on both sides of a border pin it down: along x at z = 0 the unwalkable strip must end
  // between 0.7 and 1.2, and along z at x = 0 between 2.9 and 4.2.
  const Probe probes[] =
      {
          {{-6, 0, 0}, true},     {{6, 0, 0}, true},     {{0, 0, 4.2f}, true},
          {{0, 0, -4.2f}, true},  {{0, 0, 0}, false},    {{0, 0, 2.9f}, false},
          {{0.7f, 0, 0}, false},  // inside the agent radius next to the wall
          {{-0.7f, 0, 1}, false}, {{9.8f, 0, 0}, false},  // inside the radius at the floor's edge
          {{1.2f, 0, 0}, true},
      };
  for (const Probe& probe : probes) {
    EXPECT_EQ(WalkableAt(mesh, probe.point), probe.walkable)
        << probe.point.x << ", " << probe.point.z;
  }
}

TEST(NavMeshBuilder, FloorTrianglesOfEitherWindingAreWalkable) {
  for (bool clockwise : {false, true}) {
    NavMeshResult result = NavMeshBuilder::Build(FloorQuad(clockwise));
    ASSERT_TRUE(result) << result.error;
    EXPECT_TRUE(WalkableAt(*result.mesh, {0, 0, 0})) << "clockwise " << clockwise;
  }
}

TEST(NavMeshBuilder, ObstaclesFollowTheirYawAndHeight) {
  struct Case {
    const char* name;
    NavBox obstacle;
    std::vector<Vector3> blocked;
    std::vector<Vector3> open;
  };
  // Boxes are given as centre, half extents and yaw in degrees. The beams differ only in centre
  // height: undersides at 3.5 - 1 = 2.5 and 2.5 - 1 = 1.5, so the default agent height must fit
  // under the first and not the second. The 45 degree wall also fixes the direction of turning,
  // which a quarter turn cannot show: its +x end swings towards -z, so (1.5, -1.5), about 2.1
  // along its half length of 3, is blocked and the mirrored point is open.
  const Case cases[] = {
      {"unrotated wall along x", {{0, 1, 0}, {3, 1, 0.25f}, 0.0f}, {{2, 0, 0}}, {{0, 0, 2}}},
      {"wall turned a quarter", {{0, 1, 0}, {3, 1, 0.25f}, 90.0f}, {{0, 0, 2}}, {{2, 0, 0}}},
      {"wall turned 45 degrees",
       {{0, 1, 0}, {3, 1, 0.25f}, 45.0f},
       {{1.5f, 0, -1.5f}},
       {{1.5f, 0, 1.5f}}},
      {"beam above head height", {{0, 3.5f, 0}, {3, 1, 3}, 0.0f}, {}, {{0, 0, 0}, {2, 0, 2}}},
      {"beam lower than an agent", {{0, 2.5f, 0}, {3, 1, 3}, 0.0f}, {{0, 0, 0}}, {{4, 0, 0}}},
      {"low crate on the floor", {{0, 0.25f, 0}, {1, 0.25f, 1}, 0.0f}, {{0, 0, 0}}, {{3, 0, 0}}},
  };
  for (const Case& c : cases) {
    NavBuildInput input;
    input.floorBoxes.push_back({{0, -0.1f, 0}, {10, 0.1f, 10}, 0.0f});
    input.obstacles.push_back(c.obstacle);
    NavMeshResult result = NavMeshBuilder::Build(input);
    ASSERT_TRUE(result) << c.name << ": " << result.error;
    for (const Vector3& p : c.blocked) {
      EXPECT_FALSE(WalkableAt(*result.mesh, p)) << c.name << " at " << p.x << ", " << p.z;
    }
    for (const Vector3& p : c.open) {
      EXPECT_TRUE(WalkableAt(*result.mesh, p)) << c.name << " at " << p.x << ", " << p.z;
    }
  }
}

TEST(NavMeshBuilder, BadInputAndSettingsGiveAClearError) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    NavBuildInput input;
    NavBuildSettings settings;
    std::string expected;
  };
  NavBuildInput wrongIndex = FloorQuad(false);
  // Entry 4 is the middle corner of the second triangle, hence "floor triangle 1" in the expected
  // message: positions are counted from zero.
  wrongIndex.floorIndices[4] = 9;
  NavBuildInput partialTriangle = FloorQuad(false);
  partialTriangle.floorIndices.pop_back();
  NavBuildInput nanVertex = FloorQuad(false);
  nanVertex.floorVertices[2].y = nan;
  NavBuildInput negativeObstacle = navtest::WallScene();
  // The scene's own wall is obstacle box 0, so the appended one is reported as box 1.
  negativeObstacle.obstacles.push_back({{0, 0, 0}, {1, -1, 1}, 0.0f});
  NavBuildInput obstaclesOnly;
  obstaclesOnly.obstacles.push_back({{0, 0, 0}, {1, 1, 1}, 0.0f});
  NavBuildInput coveredFloor = navtest::WallScene();
  coveredFloor.obstacles.push_back({{0, 1, 0}, {11, 1, 6}, 0.0f});
  NavBuildInput steepOnly;
  // This triangle contains the y axis and so stands upright. It is valid floor input, but its
  // slope leaves nothing to walk on, which gives "no walkable area" rather than the "no walkable
  // floor" of a scene without floor.
  steepOnly.floorVertices = {{0, 0, 0}, {0, 10, 0}, {1, 0, 1}};
  steepOnly.floorIndices = {0, 1, 2};

  NavBuildSettings zeroCell;
  zeroCell.cellSize = 0.0f;
  NavBuildSettings flatSlope;
  flatSlope.agentMaxSlope = 90.0f;
  NavBuildSettings tinyCells;
  tinyCells.cellSize = 0.001f;

  const Case cases[] = {
      {"empty input", {}, {}, "empty input"},
      {"obstacles without floor", obstaclesOnly, {}, "no walkable floor"},
      {"index out of range", wrongIndex, {}, "floor triangle 1: index 9 out of range (4 vertices)"},
      {"indices not in threes", partialTriangle, {}, "not a multiple of 3"},
      {"non-finite vertex", nanVertex, {}, "floor vertex 2: not finite"},
      {"negative obstacle size", negativeObstacle, {}, "obstacle box 1: half extents"},
      {"floor fully covered", coveredFloor, {}, "no walkable area"},
      {"only steep triangles", steepOnly, {}, "no walkable area"},
      {"zero cell size", navtest::WallScene(), zeroCell, "cellSize must be positive"},
      {"slope of 90 degrees", navtest::WallScene(), flatSlope, "agentMaxSlope"},
      {"grid too fine", navtest::WallScene(), tinyCells, "raise cellSize"},
  };
  for (const Case& c : cases) {
    NavMeshResult result = NavMeshBuilder::Build(c.input, c.settings);
    EXPECT_FALSE(result) << c.name;
    EXPECT_EQ(result.mesh, nullptr) << c.name;
    EXPECT_NE(result.error.find(c.expected), std::string::npos) << c.name << ": " << result.error;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(result.error.rfind("navigation mesh build failed: ", 0), 0u) << result.error;
  }
}

TEST(NavMeshBuilder, FactoryFloorWithHundredsOfObstaclesBakes) {
  // The size of the game's largest map: 120 x 40 with a grid of machines and shelves, some
  // of them turned.
  NavBuildInput input;
  input.floorBoxes.push_back({{60, -0.1f, 20}, {60, 0.1f, 20}, 0.0f});
  for (int i = 0; i < 20; ++i) {
    for (int j = 0; j < 15; ++j) {
      const float yaw = (i + j) % 3 == 0 ? 30.0f : 0.0f;
      // Machines stand 2.6 apart in z. Between a turned one, reaching 0.93 from its centre, and an
      // unturned one, reaching 0.5, about 1.17 remains; taking the 0.4 agent radius off both sides
      // leaves a passage some 0.37 wide.
      input.obstacles.push_back(
          {{3.0f + 5.8f * i, 1.0f, 2.0f + 2.6f * j}, {1.0f, 1.0f, 0.5f}, yaw});
    }
  }
  NavMeshResult result = NavMeshBuilder::Build(input);
  ASSERT_TRUE(result) << result.error;
  EXPECT_GT(result.mesh->Info().polygonCount, 300);

  // Corner to corner across the whole hall stays connected.
  NavQuery query(*result.mesh);
  std::vector<Vector3> corners;
  EXPECT_EQ(query.FindPath({1, 0, 1}, {119, 0, 39}, corners), engine::NavPathStatus::Complete);
}

class NavMeshCache : public ::testing::Test {
 protected:
  // A fatal assertion here keeps the test body from running, so the tests can use the mesh and
  // bytes without checking them again.
  void SetUp() override {
    NavMeshResult result = NavMeshBuilder::Build(navtest::WallScene());
    ASSERT_TRUE(result) << result.error;
    mesh = std::move(result.mesh);
    bytes = mesh->Serialize();
  }
  std::unique_ptr<NavMesh> mesh;
  std::vector<std::uint8_t> bytes;
};

TEST_F(NavMeshCache, RoundTripGivesTheSameMeshAndPaths) {
  NavMeshResult loaded = NavMesh::Deserialize(bytes);
  ASSERT_TRUE(loaded) << loaded.error;
  EXPECT_EQ(loaded.mesh->Info().polygonCount, mesh->Info().polygonCount);
  EXPECT_EQ(loaded.mesh->Info().vertexCount, mesh->Info().vertexCount);
  EXPECT_EQ(loaded.mesh->Info().boundsMin, mesh->Info().boundsMin);
  // Writing the reloaded mesh out again must give identical bytes, which covers data that the Info
  // fields above do not show.
  EXPECT_EQ(loaded.mesh->Serialize(), bytes);

  NavQuery original(*mesh);
  NavQuery reloaded(*loaded.mesh);
  std::vector<Vector3> a;
  std::vector<Vector3> b;
  original.FindPath({-6, 0, 0}, {6, 0, 0}, a);
  reloaded.FindPath({-6, 0, 0}, {6, 0, 0}, b);
  EXPECT_EQ(a, b);
}

TEST_F(NavMeshCache, DamagedBytesAreRejected) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string expected;
  };
  std::vector<std::uint8_t> flipped = bytes;
  // One changed bit leaves the length as it was, so only the checksum can tell.
  flipped[flipped.size() / 2] ^= 0x40;
  // The expected text is the length complaint, not the checksum one, so the size has to be checked
  // first.
  std::vector<std::uint8_t> truncated(bytes.begin(), bytes.end() - 10);
  std::vector<std::uint8_t> foreign = bytes;
  foreign[0] = 'X';
  std::vector<std::uint8_t> future = bytes;
  // Byte 4 holds the low byte of the version, as the expected "version 99" shows. Version and
  // magic must be reported by name, not as a checksum mismatch.
  future[4] = 99;
  const Case cases[] = {
      {"empty", {}, "too short"},
      {"flipped bit", flipped, "checksum mismatch"},
      {"truncated", truncated, "does not match"},
      {"wrong magic", foreign, "wrong magic"},
      {"newer version", future, "version 99 is not supported"},
  };
  for (const Case& c : cases) {
    NavMeshResult result = NavMesh::Deserialize(c.bytes);
    EXPECT_FALSE(result) << c.name;
    EXPECT_NE(result.error.find(c.expected), std::string::npos) << c.name << ": " << result.error;
  }
}
