#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the staff's scene components: "MakerStaffTrigger" and "MakerStaffMark" (no fields).
// Safe to call more than once per registry.
void RegisterStaffComponents(engine::ComponentRegistry& registry);
void RegisterStaffComponents();  // the default registry

}  // namespace game
