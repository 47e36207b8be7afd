#pragma once

namespace engine {
class ComponentRegistry;
namespace bt {
class TaskFactory;
}
}  // namespace engine

namespace game {

// Start-up registration of the hired staff, their stations and the coffee loop:
//  - map position types: Hr (HrLogic), Manger (MangerLogic), CoffeeMachine, CoffeeUpgrade,
//    CarryCoffeeStaffPos and AdvItemMachineCarryStaffPos;
//  - scene components: "HrBuffTrigger" and "MangerBuffTrigger" ({"areaIndex": n}),
//    "SecurityGuardTrigger" ({"gbDialog": {"ref": ..}}), "CoffeeUpgradeTrigger" ({"totalTime":
//    s, "progressImg": {"ref": ..}}), "SecurityGuardData", "SecurityGuardLogic", "LeaderData",
//    "LeaderLogic", "StaffContactSensor" (no fields);
//  - the staff's behaviour-tree tasks, by their class names.
// Call once before the map is built; repeated calls change nothing.
class HiredStaff {
 public:
  static void Register();
  static void RegisterMapTypes();
  static void RegisterComponents(engine::ComponentRegistry& registry);
  static void RegisterTasks(engine::bt::TaskFactory& factory);
};

}  // namespace game
