/*
 * Binds keys to C++ types so that staff objects can be created from data: an EntityType value for
 * map positions, a string for scene components and behaviour-tree tasks. Register runs the three
 * steps in turn on the default component registry and task factory, while the component and task
 * steps can also be called alone with another registry. No staff object is created here; some
 * components also get a reader that copies scene fields into the new object. The component and
 * task steps first look for one known key and return if it is present.
 */
#include "game/staff/HiredStaff.h"

#include "engine/bt/TaskFactory.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/Image.h"
#include "game/map/MapEntityTypeTable.h"
#include "game/map/coffee/AdvItemMachineCarryStaffPosLogic.h"
#include "game/map/coffee/CarryCoffeeStaffPosLogic.h"
#include "game/map/coffee/CoffeeMachineLogic.h"
#include "game/map/coffee/CoffeeUpgradeLogic.h"
#include "game/map/coffee/CoffeeUpgradeTrigger.h"
#include "game/map/stations/HrBuffTrigger.h"
#include "game/map/stations/HrLogic.h"
#include "game/map/stations/LeaderData.h"
#include "game/map/stations/LeaderLogic.h"
#include "game/map/stations/MangerBuffTrigger.h"
#include "game/map/stations/MangerLogic.h"
#include "game/map/stations/SecurityGuardData.h"
#include "game/map/stations/SecurityGuardLogic.h"
#include "game/map/stations/SecurityGuardTrigger.h"
#include "game/staff/StaffContactSensor.h"
#include "game/staff/tasks/ActionPutAdvItem.h"
#include "game/staff/tasks/ActionPutCoffee.h"
#include "game/staff/tasks/ActionPutNorItem.h"
#include "game/staff/tasks/ActionRest.h"
#include "game/staff/tasks/MoveToTarget.h"
#include "game/staff/tasks/StaffActionFindAdvItemMachine.h"
#include "game/staff/tasks/StaffActionFindCoffeeMachine.h"
#include "game/staff/tasks/StaffActionFindItemHandler.h"
#include "game/staff/tasks/StaffActionFindItemMachine.h"
#include "game/staff/tasks/StaffActionFindNeedCoffeeMaker.h"
#include "game/staff/tasks/StaffActionGetCoffee.h"
#include "game/staff/tasks/StaffActionGetNorItem.h"
#include "game/staff/tasks/StaffActionPlayAnimation.h"
#include "game/staff/tasks/StaffActionRefreshBoolValue.h"
#include "game/staff/tasks/StaffActionShowDialog.h"
#include "game/staff/tasks/StaffActionWhileCarryCoffeeNotFull.h"
#include "game/staff/tasks/StaffActionWhileCarryHasCoffee.h"

namespace game {

void HiredStaff::Register() {
  RegisterMapTypes();
  RegisterComponents(engine::ComponentRegistry::Default());
  RegisterTasks(engine::bt::TaskFactory::Default());
}

void HiredStaff::RegisterMapTypes() {
  // Each entry ties one EntityType to the data type that describes the position and the logic type
  // that runs it. The logic works on that data, so the two template arguments have to be changed
  // together.
  MapEntityTypeTable::Register<HrData, HrLogic>(EntityType::Hr);
  // Manger is registered with the plain base data instead of a data type of its own.
  MapEntityTypeTable::Register<MapEntityDataBase, MangerLogic>(EntityType::Manger);
  MapEntityTypeTable::Register<CoffeeMachineData, CoffeeMachineLogic>(EntityType::CoffeeMachine);
  MapEntityTypeTable::Register<CoffeeUpgradeData, CoffeeUpgradeLogic>(EntityType::CoffeeUpgrade);
  MapEntityTypeTable::Register<CarryCoffeeStaffPosData, CarryCoffeeStaffPosLogic>(
      EntityType::CarryCoffeeStaffPos);
  MapEntityTypeTable::Register<AdvItemMachineCarryStaffPosData, AdvItemMachineCarryStaffPosLogic>(
      EntityType::AdvItemMachineCarryStaffPos);
}

void HiredStaff::RegisterComponents(engine::ComponentRegistry& registry) {
  // One name stands for the whole list: when it is found, none of the components below is
  // registered. Keep this name in the list, or a second call on the same registry would no longer
  // be noticed.
  if (registry.Find("HrBuffTrigger")) return;
  registry.Register<HrBuffTrigger>(
      "HrBuffTrigger", [](HrBuffTrigger& c, engine::FieldReader& r) { r.Read("areaIndex", c.areaIndex); });
  registry.Register<MangerBuffTrigger>(
      "MangerBuffTrigger",
      [](MangerBuffTrigger& c, engine::FieldReader& r) { r.Read("areaIndex", c.areaIndex); });
  // The dialog is read with RefOptional, unlike areaIndex above, so a scene may leave it out.
  registry.Register<SecurityGuardTrigger>(
      "SecurityGuardTrigger",
      [](SecurityGuardTrigger& c, engine::FieldReader& r) { r.RefOptional("gbDialog", c.gbDialog); });
  registry.Register<CoffeeUpgradeTrigger>(
      "CoffeeUpgradeTrigger", [](CoffeeUpgradeTrigger& c, engine::FieldReader& r) {
        r.ReadOptional("totalTime", c.totalTime);
        r.RefOptional("progressImg", c.progressImg);
      });
  // These five have no reader, so no scene field reaches them through this registry. Giving one of
  // them a field also means adding a reader like those above.
  registry.Register<SecurityGuardData>("SecurityGuardData");
  registry.Register<SecurityGuardLogic>("SecurityGuardLogic");
  registry.Register<LeaderData>("LeaderData");
  registry.Register<LeaderLogic>("LeaderLogic");
  registry.Register<StaffContactSensor>("StaffContactSensor");
}

void HiredStaff::RegisterTasks(engine::bt::TaskFactory& factory) {
  // The same kind of check as for the components: MoveToTarget, sixth in the list, answers for all
  // the tasks. A factory that already holds it gets none of the others from this call.
  if (factory.Has("MoveToTarget")) return;
  // The strings are keys in their own right, not derived from the types. When a class is renamed,
  // changing its string too would cut off behaviour trees that still use the old name.
  factory.Register<StaffActionFindItemMachine>("StaffActionFindItemMachine");
  factory.Register<StaffActionFindItemHandler>("StaffActionFindItemHandler");
  factory.Register<StaffActionFindAdvItemMachine>("StaffActionFindAdvItemMachine");
  factory.Register<StaffActionFindCoffeeMachine>("StaffActionFindCoffeeMachine");
  factory.Register<StaffActionFindNeedCoffeeMaker>("StaffActionFindNeedCoffeeMaker");
  factory.Register<MoveToTarget>("MoveToTarget");
  factory.Register<StaffActionGetNorItem>("StaffActionGetNorItem");
  factory.Register<ActionPutNorItem>("ActionPutNorItem");
  factory.Register<ActionPutAdvItem>("ActionPutAdvItem");
  factory.Register<StaffActionGetCoffee>("StaffActionGetCoffee");
  factory.Register<ActionPutCoffee>("ActionPutCoffee");
  factory.Register<StaffActionWhileCarryCoffeeNotFull>("StaffActionWhileCarryCoffeeNotFull");
  factory.Register<StaffActionWhileCarryHasCoffee>("StaffActionWhileCarryHasCoffee");
  factory.Register<StaffActionPlayAnimation>("StaffActionPlayAnimation");
  factory.Register<StaffActionRefreshBoolValue>("StaffActionRefreshBoolValue");
  factory.Register<ActionRest>("ActionRest");
  factory.Register<StaffActionShowDialog>("StaffActionShowDialog");
}

}  // namespace game
