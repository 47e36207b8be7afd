#include "game/camera/SimpleBillboard.h"

#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"

namespace game {

void SimpleBillboard::Start() {
  mCamera = engine::Camera::main();
}

void SimpleBillboard::LateUpdate(float) {
  // A label shown before the camera exists finds it on a later frame.
  if (!mCamera) mCamera = engine::Camera::main();
  engine::Camera* camera = mCamera.get();
  if (!camera) return;
  const float pitch = camera->transform()->eulerAngles().x;
  transform()->SetEulerAngles(engine::Vector3(-pitch, kFixedYaw, 0.0f));
}

}  // namespace game
