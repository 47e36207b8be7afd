#pragma once

#include "engine/bt/Node.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace engine::bt {

class Blackboard;

// Base of the leaf tasks the game writes. Protocol:
//   OnAwake   once per task instance, before the tree's first tick;
//   OnStart   each time the task is entered (the tick after it ended, or its first);
//   OnUpdate  every tick while it runs: Running, or Success / Failure to end;
//   OnEnd     once when it ends: after a Success or Failure, and when the tree aborts it
//             (a parent halting it, the tree being stopped, disabled or destroyed).
// Fields that tree files set are ports (see Port.h), declared in DeclarePorts.
class Task : public Node {
 public:
  virtual void OnAwake() {}
  virtual void OnStart() {}
  virtual TaskStatus OnUpdate() = 0;
  virtual void OnEnd() {}

  // Called by the tree before its first tick.
  void Awake();

 protected:
  // The object the tree runs on (null for a tree ticked outside a scene).
  GameObject* gameObject() const { return context().owner; }
  Transform* transform() const;
  Blackboard& blackboard() const { return *context().blackboard; }
  // The delta time of the frame being ticked (seconds, scaled).
  float deltaTime() const { return context().deltaTime; }

 private:
  TaskStatus Execute() final;
  void OnHalt() final;

  bool m_awoken = false;
};

}  // namespace engine::bt
