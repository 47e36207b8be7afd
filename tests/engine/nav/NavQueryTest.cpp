#include "engine/nav/NavQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "NavTestScene.h"

using engine::NavBuildInput;
using engine::NavMesh;
using engine::NavPathStatus;
using engine::NavQuery;
using engine::Vector3;

namespace {

float Distance2D(const Vector3& a, const Vector3& b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

// Distance on the floor plane from `p` to the wall's footprint.
float DistanceToWall(const Vector3& p) {
  const float dx = std::max(std::abs(p.x) - navtest::kWallHalfX, 0.0f);
  const float dz = std::max(std::abs(p.z) - navtest::kWallHalfZ, 0.0f);
  return std::hypot(dx, dz);
}

// Walks each segment in small steps; true when any step lands inside the wall.
bool PathCrossesWall(const std::vector<Vector3>& corners) {
  for (std::size_t i = 1; i < corners.size(); ++i) {
    for (int step = 0; step <= 100; ++step) {
      if (navtest::InsideWall(glm::mix(corners[i - 1], corners[i], step / 100.0f))) return true;
    }
  }
  return false;
}

}  // namespace

class NavQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mesh = navtest::BuildOrNull(navtest::WallScene());
    ASSERT_NE(mesh, nullptr);
    query = std::make_unique<NavQuery>(*mesh);
  }
  std::unique_ptr<NavMesh> mesh;
  std::unique_ptr<NavQuery> query;
  std::vector<Vector3> corners;
};

TEST_F(NavQueryTest, PathAcrossTheWallGoesAroundItsEnd) {
  const Vector3 start(-6, 0, 0);
  const Vector3 end(6, 0, 0);
  ASSERT_EQ(query->FindPath(start, end, corners), NavPathStatus::Complete);
  ASSERT_GE(corners.size(), 3u);
  EXPECT_LT(Distance2D(corners.front(), start), 0.01f);
  EXPECT_LT(Distance2D(corners.back(), end), 0.01f);
  EXPECT_FALSE(PathCrossesWall(corners));
  // The turning corners round the wall's end, clear of it by about the agent radius.
  for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
    EXPECT_GT(std::abs(corners[i].z), navtest::kWallHalfZ) << "corner " << i;
    EXPECT_NEAR(DistanceToWall(corners[i]), 0.4f, 0.15f) << "corner " << i;
  }
  const float length = NavQuery::PathLength(corners);
  EXPECT_GT(length, 12.0f + 1.0f);                          // longer than straight through
  EXPECT_LT(length, 2.0f * std::hypot(6.0f, 3.5f) + 1.5f);  // but no wider detour than needed
}

TEST_F(NavQueryTest, OpenFloorPathIsTheStraightLine) {
  ASSERT_EQ(query->FindPath({-6, 0, -4}, {-2, 0, 4}, corners), NavPathStatus::Complete);
  ASSERT_EQ(corners.size(), 2u);
  EXPECT_NEAR(NavQuery::PathLength(corners), std::hypot(4.0f, 8.0f), 1e-3f);
}

TEST_F(NavQueryTest, PointsFarFromTheMeshAreReported) {
  struct Case {
    Vector3 start;
    Vector3 end;
    NavPathStatus expected;
  };
  const Case cases[] = {
      {{-30, 0, 0}, {6, 0, 0}, NavPathStatus::StartOffMesh},
      {{-6, 0, 0}, {6, 0, 30}, NavPathStatus::EndOffMesh},
      {{-6, 10, 0}, {6, 0, 0}, NavPathStatus::StartOffMesh},  // far above the floor
  };
  for (const Case& c : cases) {
    corners.assign(3, Vector3(1.0f));
    EXPECT_EQ(query->FindPath(c.start, c.end, corners), c.expected);
    EXPECT_TRUE(corners.empty());
  }
}

TEST_F(NavQueryTest, NearestPointSnapsOntoTheMeshWithinTheExtents) {
  Vector3 nearest;
  ASSERT_TRUE(query->FindNearestPoint({0, 0.5f, 0}, nearest));  // inside the wall
  EXPECT_FALSE(navtest::InsideWall(nearest));
  EXPECT_NEAR(std::abs(nearest.x), navtest::kWallHalfX + 0.4f, 0.2f);
  EXPECT_NEAR(nearest.y, 0.0f, 1e-4f);  // on the floor's surface, not a voxel above it

  EXPECT_FALSE(query->FindNearestPoint({0, 0, 8}, nearest));
  query->SetSearchExtents({5, 2, 5});
  ASSERT_TRUE(query->FindNearestPoint({0, 0, 8}, nearest));
  EXPECT_NEAR(nearest.z, 5.0f - 0.4f, 0.2f);
}

TEST(NavQuery, UnreachableEndGivesAPartialPathToTheClosestPoint) {
  // Two floors with a gap wider than anything an agent could step over.
  NavBuildInput input;
  input.floorBoxes.push_back({{-5, -0.05f, 0}, {4, 0.05f, 3}, 0.0f});
  input.floorBoxes.push_back({{5, -0.05f, 0}, {4, 0.05f, 3}, 0.0f});
  std::unique_ptr<NavMesh> mesh = navtest::BuildOrNull(input);
  ASSERT_NE(mesh, nullptr);
  NavQuery query(*mesh);
  std::vector<Vector3> corners;
  ASSERT_EQ(query.FindPath({-7, 0, 0}, {7, 0, 0}, corners), NavPathStatus::Partial);
  ASSERT_FALSE(corners.empty());
  EXPECT_NEAR(corners.back().x, -1.0f - 0.4f, 0.2f);  // the near edge of the first floor
}

TEST(NavQuery, PathLengthSumsTheSegments) {
  EXPECT_FLOAT_EQ(NavQuery::PathLength({}), 0.0f);
  const std::vector<Vector3> one = {{1, 2, 3}};
  EXPECT_FLOAT_EQ(NavQuery::PathLength(one), 0.0f);
  const std::vector<Vector3> bend = {{0, 0, 0}, {3, 0, 4}, {3, 0, 10}};
  EXPECT_FLOAT_EQ(NavQuery::PathLength(bend), 11.0f);
}
