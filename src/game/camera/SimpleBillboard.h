#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace engine {
class Camera;
}

namespace game {

// Keeps a world-space label readable: after all per-frame updates its world Euler angles become
// (-camera pitch, 180, 0), tilting with the main camera and keeping a fixed yaw.
// Scene fields: none ({ "type": "SimpleBillboard" }).
class SimpleBillboard : public engine::Component {
 public:
  static constexpr float kFixedYaw = 180.0f;

  // The main camera, found when the component starts (and again while none is found).
  engine::ObjectRef<engine::Camera> mCamera;

  void Start() override;
  void LateUpdate(float deltaTime) override;
};

}  // namespace game
