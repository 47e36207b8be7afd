#pragma once

namespace game {

// What drives the main camera: following the character, a tutorial flight away from it, or the
// flight back that ends in following again.
enum class CameraState : int {
  FollowPlayer = 0,
  MoveToTarget = 1,
  MoveToPlayer = 2,
};

}  // namespace game
