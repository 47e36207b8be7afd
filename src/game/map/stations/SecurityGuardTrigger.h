#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace engine {
class GameObject;
}

namespace game {

// The security guard's speech bubble: hidden at first; shown while the player stands by the
// guard as long as the advanced part of area 1 is still locked.
class SecurityGuardTrigger : public engine::Component {
 public:
  static constexpr int kGuardedArea = 1;

  engine::ObjectRef<engine::GameObject> gbDialog;

  void Start() override;
  // The registry shows every object of an open position; the bubble stays hidden unless the
  // player stands by.
  void Update(float deltaTime) override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

 private:
  void ShowDialog(bool shown);

  bool m_playerInside = false;
};

}  // namespace game
