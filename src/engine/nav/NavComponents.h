#pragma once

#include "engine/scene/ComponentRegistry.h"

namespace engine {

// Registers the navigation component types with their scene-file fields (all optional):
//   "NavFloor", "NavObstacle"   center [x, y, z], size [x, y, z] (local; default the unit cube)
//   "NavMeshAgent"              speed, acceleration, stoppingDistance, radius, height,
//                               angularSpeed (degrees per second), updateRotation, enabled
// False when a name was already taken (logged by the registry).
bool RegisterNavComponents(ComponentRegistry& registry = ComponentRegistry::Default());

}  // namespace engine
