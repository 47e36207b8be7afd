/*
 * Checks how a camera maps points between world, viewport and screen, which settings it refuses,
 * and which camera is the main one. The pose tests run a table of cameras through a fixture and
 * send points to the screen and back, while the later tests compare against numbers worked out by
 * hand. The main-camera tests read state that outlives a single scene, so they rely on earlier
 * scenes having taken their cameras out of the list.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace {

using engine::Camera;
using engine::GameObject;
using engine::Ray;
using engine::Scene;
using engine::Vector3;

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance, const char* what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

struct PoseCase {
  const char* name;
  Vector3 position;
  Vector3 euler;
  bool orthographic;
  float fov;
  int width, height;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside PoseCase;
// failures then show the name of the case.
void PrintTo(const PoseCase& c, std::ostream* os) {
  *os << c.name;
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
const PoseCase kPoses[] = {
    {"identity", {0, 0, 0}, {0, 0, 0}, false, 60, 1280, 720},
    {"follow_camera", {2, 12, -9}, {50, 20, 0}, false, 40, 1080, 1920},
    {"rolled", {-5, 3, 4}, {10, 200, 30}, false, 75, 800, 600},
    {"top_down_ortho", {0, 40, 0}, {90, 0, 0}, true, 60, 1024, 1024},
    {"tilted_ortho", {3, 5, -2}, {30, 45, 0}, true, 60, 1920, 1080},
};

class CameraPoseTest : public ::testing::TestWithParam<PoseCase> {
 protected:
  // A fatal failure here keeps the test body from running, so a refused setting is not mistaken
  // for a projection error. Both the field of view and the orthographic size are set for every
  // pose; the orthographic flag decides which one matters.
  void SetUp() override {
    const PoseCase& c = GetParam();
    GameObject* object = scene.CreateGameObject("Camera");
    object->transform()->SetPosition(c.position);
    object->transform()->SetEulerAngles(c.euler);
    camera = object->AddComponent<Camera>();
    camera->orthographic = c.orthographic;
    ASSERT_TRUE(camera->SetFieldOfView(c.fov));
    ASSERT_TRUE(camera->SetOrthographicSize(8.0f));
    ASSERT_TRUE(camera->SetPixelSize(c.width, c.height));
  }

  Scene scene{"camera"};
  Camera* camera = nullptr;
};

TEST_P(CameraPoseTest, ScreenAndWorldRoundTrip) {
  const engine::Transform& t = *camera->transform();
  for (const Vector3 local : {Vector3(0, 0, 10), Vector3(1.5f, -2, 7), Vector3(-3, 1, 25)}) {
    // A point in front of the camera (given in its own axes).
    const Vector3 world = t.position() + t.rotation() * local;
    const Vector3 screen = camera->WorldToScreenPoint(world);
    EXPECT_NEAR(screen.z, local.z, 1e-3f) << "z is the distance along forward";
    ExpectNear(camera->ScreenToWorldPoint(screen), world, 2e-3f, "screen -> world");
    const Vector3 viewport = camera->WorldToViewportPoint(world);
    ExpectNear(camera->ViewportToScreenPoint(viewport), screen, 1e-2f, "viewport -> screen");
    ExpectNear(camera->ViewportToWorldPoint(viewport), world, 2e-3f, "viewport -> world");

    const Ray ray = camera->ScreenPointToRay(screen);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    // The direction has unit length, so the dot product is the distance along the ray to the spot
    // nearest the point. If the ray missed the point, GetPoint(along) would land beside it and the
    // next check would fail.
    const float along = glm::dot(world - ray.origin, ray.direction);
    ExpectNear(ray.GetPoint(along), world, 5e-3f, "the ray passes through the point");
    // The distance is measured along forward, not along the ray: away from the centre of a
    // perspective view, a ray's origin is farther from the camera than the near distance.
    EXPECT_NEAR(glm::dot(ray.origin - t.position(), t.forward()), camera->nearClipPlane(), 1e-4f)
        << "rays start on the near plane";
  }
  // The forward axis lands in the middle of the screen.
  const Vector3 centre = camera->WorldToScreenPoint(t.position() + t.forward() * 5.0f);
  EXPECT_NEAR(centre.x, camera->pixelWidth() * 0.5f, 1e-2f);
  EXPECT_NEAR(centre.y, camera->pixelHeight() * 0.5f, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Poses, CameraPoseTest, ::testing::ValuesIn(kPoses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CameraTest, PerspectiveEdgesAndOrthographicExtent) {
  Scene scene;
  auto* camera = scene.CreateGameObject("Camera")->AddComponent<Camera>();
  ASSERT_TRUE(camera->SetPixelSize(200, 100));
  ASSERT_TRUE(camera->SetFieldOfView(90.0f));
  // At distance 10 a 90 degree view is 20 high and, at aspect 2, 40 wide.
  const Vector3 topRight = camera->WorldToScreenPoint({20, 10, 10});
  EXPECT_NEAR(topRight.x, 200.0f, 1e-3f);
  EXPECT_NEAR(topRight.y, 100.0f, 1e-3f);
  // The view reaches from x -20 to 20 at this depth, so -10 lies a quarter of the way across: (-10
  // + 20) / 40 = 0.25.
  const Vector3 left = camera->WorldToViewportPoint({-10, 0, 10});
  EXPECT_NEAR(left.x, 0.25f, 1e-5f);
  const Vector3 behind = camera->WorldToScreenPoint({0, 0, -4});
  EXPECT_NEAR(behind.z, -4.0f, 1e-5f) << "points behind report a negative distance";

  camera->orthographic = true;
  // Size 5 is half the height of the view; aspect 2 makes half the width 10. The corner (10, 5)
  // must therefore map to (1, 1) at both depths.
  ASSERT_TRUE(camera->SetOrthographicSize(5.0f));
  for (float depth : {1.0f, 50.0f}) {
    const Vector3 corner = camera->WorldToViewportPoint({10, 5, depth});
    EXPECT_NEAR(corner.x, 1.0f, 1e-5f) << "no perspective";
    EXPECT_NEAR(corner.y, 1.0f, 1e-5f);
  }
  const Ray ray = camera->ViewportPointToRay({0, 0, 0});
  ExpectNear(ray.direction, Vector3(0, 0, 1), 1e-6f, "parallel rays");
  ExpectNear(ray.origin, Vector3(-10, -5, camera->nearClipPlane()), 1e-5f, "corner ray origin");
}

TEST(CameraTest, RefusesBadSettings) {
  // This camera belongs to no object or scene. The refused values sit on or past the limits, and
  // the last four checks show that the defaults survived them.
  Camera camera;
  EXPECT_FALSE(camera.SetFieldOfView(0.0f));
  EXPECT_FALSE(camera.SetFieldOfView(180.0f));
  EXPECT_FALSE(camera.SetClipPlanes(0.0f, 10.0f));
  EXPECT_FALSE(camera.SetClipPlanes(5.0f, 5.0f));
  EXPECT_FALSE(camera.SetOrthographicSize(-1.0f));
  EXPECT_FALSE(camera.SetPixelSize(0, 100));
  EXPECT_FLOAT_EQ(camera.fieldOfView(), 60.0f);
  EXPECT_FLOAT_EQ(camera.nearClipPlane(), 0.3f);
  EXPECT_FLOAT_EQ(camera.farClipPlane(), 1000.0f);
  EXPECT_FLOAT_EQ(camera.aspect(), 1280.0f / 720.0f);
}

TEST(CameraTest, MainIsTheFirstEnabledCameraTaggedMain) {
  Scene scene;
  EXPECT_EQ(Camera::main(), nullptr);
  auto* minimap = scene.CreateGameObject("Minimap")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), nullptr) << "not tagged";
  GameObject* firstObject = scene.CreateGameObject("First");
  auto* first = firstObject->AddComponent<Camera>();
  first->SetMainTagged(true);
  auto* second = scene.CreateGameObject("Second")->AddComponent<Camera>();
  second->SetMainTagged(true);
  EXPECT_EQ(Camera::main(), first);
  // The list also holds the untagged minimap; the tag matters only to main().
  EXPECT_EQ(Camera::allCameras().size(), 3u);

  firstObject->SetActive(false);
  EXPECT_EQ(Camera::main(), second);
  // Coming back puts the first camera at the end, so the order is now minimap, second, first.
  firstObject->SetActive(true);
  EXPECT_EQ(Camera::main(), second) << "re-enabled cameras queue behind";
  second->SetEnabled(false);
  EXPECT_EQ(Camera::main(), first);
  // Tagging does not move a camera in the order. The minimap was enabled first and has stayed so,
  // so it wins as soon as it has the tag.
  minimap->SetMainTagged(true);
  EXPECT_EQ(Camera::main(), minimap) << "enabled before the others";
  Scene::Destroy(minimap->gameObject());
  scene.ProcessDestroyed();
  EXPECT_EQ(Camera::main(), first);
}

TEST(CameraTest, MainClearsWithTheScene) {
  {
    // The inner block destroys the scene before the checks; a camera still listed after that would
    // be a dangling pointer.
    Scene scene;
    scene.CreateGameObject("Main")->AddComponent<Camera>()->SetMainTagged(true);
    EXPECT_NE(Camera::main(), nullptr);
  }
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_TRUE(Camera::allCameras().empty());
}

}  // namespace
