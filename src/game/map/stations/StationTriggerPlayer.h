#pragma once

namespace engine {
class Collider;
}

namespace game {

// Station upgrade points answer the player character only (staff walking by open nothing).
class StationTriggerPlayer {
 public:
  static bool IsPlayer(engine::Collider* other);
};

}  // namespace game
