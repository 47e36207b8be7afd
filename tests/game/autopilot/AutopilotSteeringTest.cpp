#include "game/autopilot/AutopilotSteering.h"

#include <gtest/gtest.h>

#include <vector>

namespace game {
namespace {

using engine::Vector2;
using engine::Vector3;

struct DirectionCase {
  const char* name;
  Vector3 from;
  Vector3 corner;
  Vector2 stick;  // x: world x, y: world z
};

class SteeringDirection : public testing::TestWithParam<DirectionCase> {};

TEST_P(SteeringDirection, PointsTheStickAtTheCornerOnTheGround) {
  const DirectionCase& c = GetParam();
  const Vector2 dir = AutopilotSteering::DirectionTo(c.from, c.corner);
  EXPECT_NEAR(dir.x, c.stick.x, 1e-5f);
  EXPECT_NEAR(dir.y, c.stick.y, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Corners, SteeringDirection,
    testing::Values(DirectionCase{"east", {0, 0, 0}, {5, 0, 0}, {1, 0}},
                    DirectionCase{"north_is_world_z", {1, 0, 1}, {1, 0, 4}, {0, 1}},
                    DirectionCase{
                        "south_west", {2, 0, 2}, {-1, 0, -1}, {-0.70710678f, -0.70710678f}},
                    // Height differences (steps, the mesh's offset) do not tilt the stick.
                    DirectionCase{"height_ignored", {0, 0, 0}, {0, 3, -2}, {0, -1}},
                    DirectionCase{"far_is_still_unit", {0, 0, 0}, {300, 0, 400}, {0.6f, 0.8f}},
                    DirectionCase{"on_the_corner", {2, 0, 2}, {2, 1, 2}, {0, 0}}),
    [](const testing::TestParamInfo<DirectionCase>& info) { return info.param.name; });

TEST(AutopilotSteering, HeadsForTheFirstCornerNotYetReached) {
  AutopilotSteering steering;
  steering.SetPath({{0, 0, 0}, {4, 0, 0}, {4, 0, 6}});
  // The first corner is where the player stands: skipped; next is due east.
  Vector2 dir = steering.Steer({0.1f, 0, 0});
  EXPECT_NEAR(dir.x, 1.0f, 1e-4f);
  EXPECT_NEAR(dir.y, 0.0f, 1e-2f);
  EXPECT_EQ(steering.RemainingCorners(), 2u);
  // Within the corner radius of the second corner: turn towards the third (north).
  dir = steering.Steer({4.0f - 0.5f * AutopilotSteering::kCornerRadius, 0, 0});
  EXPECT_NEAR(dir.x, 0.0f, 0.05f);
  EXPECT_NEAR(dir.y, 1.0f, 1e-3f);
  EXPECT_EQ(steering.RemainingCorners(), 1u);
  // Just outside the radius of a corner it still steers at that corner.
  dir = steering.Steer({4.0f, 0, 6.0f - 2.0f * AutopilotSteering::kCornerRadius});
  EXPECT_NEAR(dir.y, 1.0f, 1e-4f);
  // At the last corner the path is done and the stick is let go.
  dir = steering.Steer({4.0f, 0, 6.0f});
  EXPECT_EQ(dir, Vector2(0.0f));
  EXPECT_FALSE(steering.HasPath());
}

TEST(AutopilotSteering, NewPathReplacesTheOldOneAndClearStops) {
  AutopilotSteering steering;
  steering.SetPath({{10, 0, 0}});
  steering.SetPath({{0, 0, -3}});
  const Vector2 dir = steering.Steer({0, 0, 0});
  EXPECT_NEAR(dir.y, -1.0f, 1e-5f);
  steering.Clear();
  EXPECT_FALSE(steering.HasPath());
  EXPECT_EQ(steering.Steer({0, 0, 0}), Vector2(0.0f));
}

}  // namespace
}  // namespace game
