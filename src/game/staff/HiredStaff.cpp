#include "game/staff/HiredStaff.h"

#include "engine/bt/TaskFactory.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/map/MapEntityTypeTable.h"
#include "game/map/coffee/AdvItemMachineCarryStaffPosLogic.h"
#include "game/map/coffee/CarryCoffeeStaffPosLogic.h"
#include "game/map/coffee/CoffeeMachineLogic.h"
#include "game/map/coffee/CoffeeUpgradeLogic.h"
#include "game/map/stations/HrLogic.h"
#include "game/map/stations/MangerLogic.h"
#include "game/map/stations/StationComponents.h"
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
  MapEntityTypeTable::Register<HrData, HrLogic>(EntityType::Hr);
  MapEntityTypeTable::Register<MapEntityDataBase, MangerLogic>(EntityType::Manger);
  MapEntityTypeTable::Register<CoffeeMachineData, CoffeeMachineLogic>(EntityType::CoffeeMachine);
  MapEntityTypeTable::Register<CoffeeUpgradeData, CoffeeUpgradeLogic>(EntityType::CoffeeUpgrade);
  MapEntityTypeTable::Register<CarryCoffeeStaffPosData, CarryCoffeeStaffPosLogic>(
      EntityType::CarryCoffeeStaffPos);
  MapEntityTypeTable::Register<AdvItemMachineCarryStaffPosData, AdvItemMachineCarryStaffPosLogic>(
      EntityType::AdvItemMachineCarryStaffPos);
}

void HiredStaff::RegisterComponents(engine::ComponentRegistry& registry) {
  RegisterStationComponents(registry);
  if (!registry.Find("StaffContactSensor"))
    registry.Register<StaffContactSensor>("StaffContactSensor");
}

void HiredStaff::RegisterTasks(engine::bt::TaskFactory& factory) {
  if (factory.Has("MoveToTarget")) return;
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
