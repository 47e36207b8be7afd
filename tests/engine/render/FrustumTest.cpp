#include "engine/render/Frustum.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Bounds;
using engine::Vector3;

struct BoxCase {
  const char* name;
  bool orthographic;
  Vector3 centre;
  Vector3 size;
  bool seen;
};

void PrintTo(const BoxCase& c, std::ostream* os) {
  *os << c.name;
}

// A camera at the origin looking along +z, 200 x 100 pixels: with a 90 degree view the edges at
// distance d are x = +-2d, y = +-d (a box from z 9 to 11 is seen up to x 22, y 11); orthographic of size 5 they are x = +-10, y = +-5.
// Clip planes 0.3 and 1000 (the defaults).
const BoxCase kBoxes[] = {
    {"in_the_middle", false, {0, 0, 10}, {1, 1, 1}, true},
    {"right_of_the_edge", false, {24, 0, 10}, {2, 2, 2}, false},
    {"across_the_right_edge", false, {20.5f, 0, 10}, {2, 2, 2}, true},
    {"above_the_top_edge", false, {0, 13, 10}, {2, 2, 2}, false},
    {"across_the_bottom_edge", false, {0, -10.5f, 10}, {2, 2, 2}, true},
    {"behind_the_camera", false, {0, 0, -5}, {2, 2, 2}, false},
    {"around_the_camera", false, {0, 0, 0}, {4, 4, 4}, true},
    {"beyond_the_far_plane", false, {0, 0, 1010}, {2, 2, 2}, false},
    {"across_the_far_plane", false, {0, 0, 999}, {4, 4, 4}, true},
    {"wide_floor_under_the_view", false, {0, -9, 50}, {500, 0.1f, 500}, true},
    {"ortho_in", true, {9, 4, 300}, {1, 1, 1}, true},
    {"ortho_beside", true, {12, 0, 10}, {2, 2, 2}, false},
    {"ortho_no_perspective", true, {15, 0, 900}, {2, 2, 2}, false},
};

class FrustumBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(FrustumBoxTest, SaysWhetherABoxCanBeSeen) {
  const BoxCase& c = GetParam();
  engine::Scene scene{"frustum"};
  auto* camera = scene.CreateGameObject("Camera")->AddComponent<engine::Camera>();
  ASSERT_TRUE(camera->SetPixelSize(200, 100));
  ASSERT_TRUE(camera->SetFieldOfView(90.0f));
  ASSERT_TRUE(camera->SetOrthographicSize(5.0f));
  camera->orthographic = c.orthographic;
  const engine::Frustum frustum(camera->projectionMatrix() * camera->worldToCameraMatrix());
  EXPECT_EQ(frustum.Intersects(Bounds(c.centre, c.size)), c.seen);
}

INSTANTIATE_TEST_SUITE_P(Boxes, FrustumBoxTest, ::testing::ValuesIn(kBoxes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrustumTest, AnUnsetFrustumCullsNothing) {
  EXPECT_TRUE(engine::Frustum().Intersects(Bounds(Vector3(1e6f), Vector3(1.0f))));
}

}  // namespace
