/*
 * Waits for a touch by comparing the contact count of a sensor on the same object with the count
 * noted when the rest began.
 */
#include "game/staff/tasks/ActionRest.h"

#include "engine/bt/PortBinder.h"
#include "engine/scene/GameObject.h"
#include "game/staff/StaffContactSensor.h"

namespace game {

void ActionRest::DeclarePorts(engine::bt::PortBinder&) {}

void ActionRest::OnAwake() {
  engine::GameObject* object = gameObject();
  if (!object) return;
  auto* sensor = object->GetComponent<StaffContactSensor>();
  // A sensor already on the object is reused, so contacts are counted in one place.
  if (!sensor) sensor = object->AddComponent<StaffContactSensor>();
  m_sensor = sensor;
}

void ActionRest::OnStart() {
  // Contacts from before this rest are thereby left out.
  m_contactsAtStart = m_sensor ? m_sensor->contactCount() : 0;
}

engine::bt::TaskStatus ActionRest::OnUpdate() {
  const bool touched = m_sensor && m_sensor->contactCount() != m_contactsAtStart;
  return touched ? engine::bt::TaskStatus::Success : engine::bt::TaskStatus::Running;
}

}  // namespace game
