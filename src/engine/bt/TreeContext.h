#pragma once

namespace engine {
class GameObject;
}

namespace engine::bt {

class Blackboard;

// What every node of one tree shares: the object the tree runs on, its blackboard and the
// delta time of the tick in progress.
struct TreeContext {
  GameObject* owner = nullptr;
  Blackboard* blackboard = nullptr;
  float deltaTime = 0.0f;
};

}  // namespace engine::bt
