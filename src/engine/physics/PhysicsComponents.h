#pragma once

#include "engine/scene/ComponentRegistry.h"

namespace engine {

// Registers the physics component types with their scene-file fields (all optional):
//   "BoxCollider"      size [x, y, z], center [x, y, z], isTrigger, enabled
//   "SphereCollider"   radius, center, isTrigger, enabled
//   "CapsuleCollider"  radius, height, center, isTrigger, enabled
//   "Rigidbody"        mass, isKinematic, useGravity, drag, angularDrag,
//                      constraints ["FreezePositionY", "FreezeRotation", ...], enabled
// False when a name was already taken (logged by the registry).
bool RegisterPhysicsComponents(ComponentRegistry& registry = ComponentRegistry::Default());

}  // namespace engine
