#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers CameraFollow and SimpleBillboard with their scene fields (see their headers). Safe
// to call more than once.
void RegisterCameraComponents(engine::ComponentRegistry& registry);
void RegisterCameraComponents();

}  // namespace game
