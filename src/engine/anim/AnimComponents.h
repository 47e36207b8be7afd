#pragma once

namespace engine {

class ComponentRegistry;

// Registers the animation module's component types ("Animator", "ParticleSystem") with their
// scene-file field readers. False when a name was already taken (logged by the registry).
bool RegisterAnimComponents(ComponentRegistry& registry);

}  // namespace engine
