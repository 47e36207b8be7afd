#pragma once

namespace engine {

class ComponentRegistry;

// Registers the render module's component types ("MeshRenderer", "Camera", "SpriteRenderer") with
// their scene-file field readers. False when a name was already taken (logged by the registry).
bool RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace engine
