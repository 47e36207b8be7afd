#pragma once

#include "engine/core/Math.h"
#include "game/camera/InfoType.h"

namespace game {

// One camera view: where the camera sits relative to the character and its world Euler angles
// (degrees).
struct CameraOffsetInfo {
  InfoType infoType = InfoType::Nor;
  engine::Vector3 offsetPos{0.0f};
  engine::Vector3 rot{0.0f};
};

}  // namespace game
