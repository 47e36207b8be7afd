/*
 * Keeps a running count that is never reset; readers compare two readings.
 */
#include "game/staff/StaffContactSensor.h"

namespace game {

void StaffContactSensor::OnTriggerEnter(engine::Collider*) {
  ++m_contacts;
}

void StaffContactSensor::OnCollisionEnter(const engine::Collision&) {
  ++m_contacts;
}

}  // namespace game
