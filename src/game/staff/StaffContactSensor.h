#pragma once

#include "engine/scene/Component.h"

namespace game {

// Counts the physics contacts of its object (trigger entries and collisions), so a resting
// staff member's tree can tell it was touched.
class StaffContactSensor : public engine::Component {
 public:
  int contactCount() const { return m_contacts; }

  void OnTriggerEnter(engine::Collider* other) override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  int m_contacts = 0;
};

}  // namespace game
