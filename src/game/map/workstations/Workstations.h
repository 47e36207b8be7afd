#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers every workstation of this folder: the record and logic of NorItemMachine,
// AdvItemMachine, ItemHandler, Vending and Trolley in MapEntityTypeTable, and the scene
// components MachineMaxTip, TrolleyTrigger, VendingTrigger and GuideMoneyPile with their
// fields. Call once at start-up, before the map is built; repeated calls change nothing.
void RegisterWorkstations(engine::ComponentRegistry& registry);
void RegisterWorkstations();  // the default registry
// Only the component types the map's scene names (for tools and tests that build no map).
void RegisterWorkstationComponents(engine::ComponentRegistry& registry);

}  // namespace game
