#pragma once

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

// What OnCollisionEnter tells a component about a contact that just began: the other side.
// The physics world reports contacts per collider pair, without contact geometry.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the body the other collider moves with; null when static
  GameObject* gameObject = nullptr;  // the other collider's object
};

}  // namespace engine
