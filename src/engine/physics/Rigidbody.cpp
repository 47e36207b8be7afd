/*
 * Keeps a body's settings in m_desc whether or not the body is in a physics world, so they outlast
 * each enable and disable. OnEnable hands the component to the current PhysicsSystem; OnDisable,
 * OnDestroy and the destructor each ask that system to take it out again. In between, m_system
 * decides where a call goes: mass, kinematic, gravity and constraint changes are stored and also
 * forwarded to the live body, while velocities are read from and written to the world instead of
 * the local fields.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {

struct ConstraintName {
  std::string_view name;
  uint32_t bits;
};

// Searched from the top by ConstraintFromName; the match is exact, including case.
constexpr ConstraintName kConstraintNames[] = {
    {"None", kConstraintNone},
    {"FreezePositionX", kFreezePositionX},
    {"FreezePositionY", kFreezePositionY},
    {"FreezePositionZ", kFreezePositionZ},
    {"FreezeRotationX", kFreezeRotationX},
    {"FreezeRotationY", kFreezeRotationY},
    {"FreezeRotationZ", kFreezeRotationZ},
    {"FreezePosition", kFreezePosition},
    {"FreezeRotation", kFreezeRotation},
    {"FreezeAll", kFreezeAll},
};

bool FiniteNotNegative(float v) {
  return std::isfinite(v) && v >= 0.0f;
}

}  // namespace

Rigidbody::~Rigidbody() {
  if (m_system) m_system->RemoveBody(*this);
}

// "None" is a known name with no bits set, so callers must test the optional itself and not its
// value to tell it from an unknown name.
std::optional<uint32_t> Rigidbody::ConstraintFromName(std::string_view name) {
  for (const ConstraintName& c : kConstraintNames)
    if (c.name == name) return c.bits;
  return std::nullopt;
}

void Rigidbody::SetMass(float mass) {
  // Written as a negated comparison so that NaN is refused too; infinity passes that half and is
  // caught by isfinite.
  if (!(mass > 0.0f) || !std::isfinite(mass)) {
    Log::EngineError("Rigidbody::SetMass: mass {} must be positive and finite", mass);
    return;
  }
  m_desc.mass = mass;
  if (m_system) m_system->World().SetMass(m_handle, mass);
}

void Rigidbody::SetKinematic(bool kinematic) {
  m_desc.isKinematic = kinematic;
  if (m_system) m_system->World().SetKinematic(m_handle, kinematic);
}

void Rigidbody::SetUseGravity(bool useGravity) {
  m_desc.useGravity = useGravity;
  if (m_system) m_system->World().SetUseGravity(m_handle, useGravity);
}

void Rigidbody::SetDrag(float drag) {
  if (!FiniteNotNegative(drag)) {
    Log::EngineError("Rigidbody::SetDrag: drag {} must be finite and not negative", drag);
    return;
  }
  m_desc.linearDamping = drag;
}

void Rigidbody::SetAngularDrag(float angularDrag) {
  if (!FiniteNotNegative(angularDrag)) {
    Log::EngineError("Rigidbody::SetAngularDrag: drag {} must be finite and not negative",
                     angularDrag);
    return;
  }
  m_desc.angularDamping = angularDrag;
}

void Rigidbody::SetConstraints(uint32_t constraints) {
  // Bits outside kFreezeAll are dropped first, so m_desc and the world receive the same mask.
  m_desc.constraints = constraints & kFreezeAll;
  if (m_system) m_system->World().SetConstraints(m_handle, m_desc.constraints);
}

Vector3 Rigidbody::velocity() const {
  return m_system ? m_system->World().GetLinearVelocity(m_handle) : m_velocity;
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
  if (m_system) {
    // m_velocity is left untouched here, since the world holds the current value.
    m_system->World().SetLinearVelocity(m_handle, velocity);
  } else if (std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z)) {
    m_velocity = velocity;
  }
}

Vector3 Rigidbody::angularVelocity() const {
  return m_system ? m_system->World().GetAngularVelocity(m_handle) : m_angularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vector3& velocity) {
  if (m_system) {
    m_system->World().SetAngularVelocity(m_handle, velocity);
  } else if (std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z)) {
    m_angularVelocity = velocity;
  }
}

// Without a current system the component stays out of the world and its setters go on filling
// m_desc.
void Rigidbody::OnEnable() {
  if (PhysicsSystem* system = PhysicsSystem::Instance()) system->AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (m_system) m_system->RemoveBody(*this);
}

void Rigidbody::OnDestroy() {
  if (m_system) m_system->RemoveBody(*this);
}

}  // namespace engine
