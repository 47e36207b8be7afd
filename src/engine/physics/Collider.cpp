#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsSystem.h"

namespace engine {

Collider::~Collider() {
  // Normally gone by OnDestroy already; this covers a component freed without teardown, whose
  // half-destroyed self must not be handed to Exit hooks.
  if (m_system) m_system->RemoveCollider(*this, false);
}

void Collider::SetTrigger(bool trigger) {
  if (m_isTrigger == trigger) return;
  m_isTrigger = trigger;
  if (m_system && IsInWorld()) m_system->ChangeTrigger(*this);
}

void Collider::SetCenter(const Vector3& center) {
  if (m_center == center) return;
  m_center = center;
  ShapeChanged();
}

void Collider::ShapeChanged() {
  if (m_system && IsInWorld()) m_system->RebuildCollider(*this);
}

void Collider::OnEnable() {
  if (PhysicsSystem* system = PhysicsSystem::Instance()) system->AddCollider(*this);
}

void Collider::OnDisable() {
  if (m_system) m_system->RemoveCollider(*this);
}

void Collider::OnDestroy() {
  if (m_system) m_system->RemoveCollider(*this);
}

}  // namespace engine
