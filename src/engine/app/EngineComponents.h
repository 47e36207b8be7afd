#pragma once

namespace engine {

class ComponentRegistry;

// Registers every engine component type that scene and prefab files may name, once per
// registry (later calls for the same registry do nothing). The application calls it with the
// default registry at start-up, before the game registers its own types.
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace engine
