/*
 * Checks that a label with SimpleBillboard takes its tilt from the main camera while its world yaw
 * stays at 180 and its roll at 0. Each case loads a small scene, turns the camera, runs the frame
 * loop and reads the label's world angles. The starting rotations of the label and its parent must
 * leave no trace in the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "../player/PlayerWorld.h"
#include "engine/framework/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/camera/CameraComponents.h"
#include "game/camera/SimpleBillboard.h"
#include "game/procedure/GameEntry.h"

namespace {

using engine::Vector3;

// The expected pitch is the camera's pitch with its sign turned: 50 gives -50, and -20 gives 20.
struct BillboardCase {
  const char* name;
  Vector3 cameraEuler;
  float labelPitch;  // signed degrees; the yaw is 180 and the roll 0 every time
};

class SimpleBillboardFacing : public testing::TestWithParam<BillboardCase> {};

// Brings an angle into the range above -180 up to and including 180, so equal directions compare
// as equal: 310 becomes -50 and -190 becomes 170.
float SignedAngle(float degrees) {
  degrees = std::fmod(degrees, 360.0f);
  if (degrees > 180.0f) degrees -= 360.0f;
  if (degrees <= -180.0f) degrees += 360.0f;
  return degrees;
}

// A main camera and a label under a turned parent, in the player world's frame loop.
TEST_P(SimpleBillboardFacing, TiltsWithTheCameraAndKeepsAFixedYaw) {
  const BillboardCase& c = GetParam();
  playertest::PlayerWorld world;
  game::RegisterCameraComponents();
  // The parent's yaw of 70 and the label's own rotation are there so that a billboard setting only
  // local angles, or doing nothing, would fail.
  const char* text = R"({"objects": [
    {"name": "Main Camera", "components": [{"type": "Camera", "main": true}]},
    {"name": "Desk", "transform": {"rotation": [0, 70, 0]}, "children": [
      {"name": "Label", "transform": {"rotation": [10, 20, 30]},
       "components": [{"type": "SimpleBillboard"}]}]}]})";
  engine::PrefabLoadResult loaded = engine::Prefab::Parse(text, "labels.json");
  ASSERT_TRUE(loaded.ok()) << loaded.error.ToString();
  engine::Scene& scene = game::GameEntry::Scene().PersistentScene();
  ASSERT_TRUE(scene.Populate(*loaded.prefab));
  engine::Camera* camera = scene.Find("Main Camera")->GetComponent<engine::Camera>();
  engine::GameObject* label = scene.Find("Desk/Label");
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(label, nullptr);

  camera->transform()->SetEulerAngles(c.cameraEuler);
  world.RunFrames(2);
  // The test never assigns mCamera, so the component must have found the main camera itself.
  EXPECT_EQ(label->GetComponent<game::SimpleBillboard>()->mCamera.get(), camera);
  const Vector3 euler = label->transform()->eulerAngles();
  // The difference is wrapped, not the raw angle: a pitch reported as 310 against an expected -50
  // differs by 360, which counts as 0.
  EXPECT_NEAR(SignedAngle(euler.x - c.labelPitch), 0.0f, 1e-2f);
  EXPECT_NEAR(SignedAngle(euler.y - 180.0f), 0.0f, 1e-2f);
  EXPECT_NEAR(SignedAngle(euler.z), 0.0f, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimpleBillboardFacing,
    testing::Values(BillboardCase{"LookingDown", Vector3(50.0f, 0.0f, 0.0f), -50.0f},
                    BillboardCase{"TurnedRound", Vector3(40.0f, 180.0f, 0.0f), -40.0f},
                    BillboardCase{"LookingUp", Vector3(-20.0f, 30.0f, 0.0f), 20.0f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
