#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the scene components of the staff stations and the coffee upgrade point:
// "HrBuffTrigger" and "MangerBuffTrigger" ({"areaIndex": n}), "SecurityGuardTrigger"
// ({"gbDialog": {"ref": ..}}), "CoffeeUpgradeTrigger" ({"totalTime": s, "progressImg":
// {"ref": ..}}), and "SecurityGuardData", "SecurityGuardLogic", "LeaderData", "LeaderLogic"
// (no fields). Safe to call more than once per registry.
void RegisterStationComponents(engine::ComponentRegistry& registry);

}  // namespace game
