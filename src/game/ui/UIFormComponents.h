#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the game's form types for layouts and scenes: "UGuiForm", "UGuiFormLua",
// "HelperUpgrades", "GameHireEvent", "ButtonLogEvent", "UIMemberMark", "UIRootMark", "Minimap",
// "MinimapCamera" and "JoyStickPointer". Names already registered are left alone.
void RegisterUIFormComponents(engine::ComponentRegistry& registry);
void RegisterUIFormComponents();

}  // namespace game
