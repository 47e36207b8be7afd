/*
 * Applies scene-file fields to physics components through their public setters. The registry is
 * given one reader function per type; each starts from the component's current values, checks what
 * it read and calls a setter only with values that pass. A bad value is reported through
 * FieldReader::Fail and leaves that property as it was, while the remaining fields are still read.
 */
#include "engine/physics/PhysicsComponents.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/FieldReader.h"

namespace engine {
namespace {

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void ReadEnabled(Component& c, FieldReader& r) {
  bool enabled = c.enabled();
  if (r.ReadOptional("enabled", enabled)) c.SetEnabled(enabled);
}

void ReadColliderFields(Collider& c, FieldReader& r) {
  Vector3 center = c.center();
  if (r.ReadOptional("center", center)) {
    if (!Finite(center))
      r.Fail("center", "must be finite");
    else
      c.SetCenter(center);
  }
  bool trigger = c.isTrigger();
  if (r.ReadOptional("isTrigger", trigger)) c.SetTrigger(trigger);
  ReadEnabled(c, r);
}

// Reads a length that must be positive (or, with allowZero, not negative) and finite.
bool ReadLength(FieldReader& r, const char* name, float& value, bool allowZero = false) {
  // Reads into a copy, so a rejected number never reaches the caller's variable.
  float v = value;
  if (!r.ReadOptional(name, v)) return false;
  // The finite test is needed besides the comparison, because infinity is greater than zero.
  const bool ok = std::isfinite(v) && (allowZero ? v >= 0.0f : v > 0.0f);
  if (!ok)
    return r.Fail(name,
                  allowZero ? "must be finite and not negative" : "must be positive and finite");
  value = v;
  return true;
}

void ReadBox(BoxCollider& c, FieldReader& r) {
  Vector3 size = c.size();
  if (r.ReadOptional("size", size)) {
    // One bad edge refuses the whole size: [1, 0, 2] changes nothing.
    if (!Finite(size) || !(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f))
      r.Fail("size", "every edge must be positive and finite");
    else
      c.SetSize(size);
  }
  ReadColliderFields(c, r);
}

void ReadSphere(SphereCollider& c, FieldReader& r) {
  float radius = c.radius();
  if (ReadLength(r, "radius", radius)) c.SetRadius(radius);
  ReadColliderFields(c, r);
}

void ReadCapsule(CapsuleCollider& c, FieldReader& r) {
  float radius = c.radius();
  if (ReadLength(r, "radius", radius)) c.SetRadius(radius);
  float height = c.height();
  // Zero is allowed for the height but not for the radius.
  if (ReadLength(r, "height", height, true)) c.SetHeight(height);
  ReadColliderFields(c, r);
}

void ReadConstraints(Rigidbody& c, FieldReader& r) {
  std::vector<std::string> names;
  // The Has check keeps an absent field from reaching SetConstraints with an empty list, which
  // would clear the constraints already set. A list that is present but empty does clear them.
  if (!r.ReadOptional("constraints", names) || !r.Has("constraints")) return;
  uint32_t bits = kConstraintNone;
  // Flags add up, so naming one twice has no further effect. The first unknown name abandons the
  // whole list, and names before it are not applied either.
  for (const std::string& name : names) {
    const std::optional<uint32_t> flag = Rigidbody::ConstraintFromName(name);
    if (!flag) {
      r.Fail("constraints",
             "unknown constraint '" + name +
                 "' (expected None, FreezePositionX/Y/Z, FreezeRotationX/Y/Z, FreezePosition, "
                 "FreezeRotation or FreezeAll)");
      return;
    }
    bits |= *flag;
  }
  c.SetConstraints(bits);
}

void ReadRigidbody(Rigidbody& c, FieldReader& r) {
  float mass = c.mass();
  if (ReadLength(r, "mass", mass)) c.SetMass(mass);
  bool kinematic = c.isKinematic();
  if (r.ReadOptional("isKinematic", kinematic)) c.SetKinematic(kinematic);
  bool gravity = c.useGravity();
  if (r.ReadOptional("useGravity", gravity)) c.SetUseGravity(gravity);
  float drag = c.drag();
  if (ReadLength(r, "drag", drag, true)) c.SetDrag(drag);
  float angularDrag = c.angularDrag();
  if (ReadLength(r, "angularDrag", angularDrag, true)) c.SetAngularDrag(angularDrag);
  ReadConstraints(c, r);
  ReadEnabled(c, r);
}

}  // namespace

bool RegisterPhysicsComponents(ComponentRegistry& registry) {
  // Each later Register call stands before "&& ok", so it runs even after an earlier one failed;
  // the other way round, one taken name would skip the rest.
  bool ok = registry.Register<BoxCollider>("BoxCollider", ReadBox);
  ok = registry.Register<SphereCollider>("SphereCollider", ReadSphere) && ok;
  ok = registry.Register<CapsuleCollider>("CapsuleCollider", ReadCapsule) && ok;
  ok = registry.Register<Rigidbody>("Rigidbody", ReadRigidbody) && ok;
  return ok;
}

}  // namespace engine
