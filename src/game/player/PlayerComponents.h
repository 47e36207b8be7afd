#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the player's scene components (PlayerMark, JoyStick) for scene and prefab files.
// Repeated calls leave the registry as it is.
void RegisterPlayerComponents(engine::ComponentRegistry& registry);
void RegisterPlayerComponents();  // the default registry

}  // namespace game
