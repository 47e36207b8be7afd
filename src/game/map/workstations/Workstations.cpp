/*
 * Makes the workstations known to the engine, so that maps can create them by entity type and
 * scenes by component name. RegisterWorkstations pairs each entity type with its data and logic
 * classes and then registers the components. The Read functions are handed over with the component
 * names and fill a component's fields from its scene description.
 */
#include "game/map/workstations/Workstations.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/Image.h"
#include "game/map/MapEntityTypeTable.h"
#include "game/map/workstations/AdvItemMachineLogic.h"
#include "game/map/workstations/GuideMoneyPile.h"
#include "game/map/workstations/ItemHandlerLogic.h"
#include "game/map/workstations/MachineMaxTip.h"
#include "game/map/workstations/NorItemMachineLogic.h"
#include "game/map/workstations/TrolleyLogic.h"
#include "game/map/workstations/TrolleyTrigger.h"
#include "game/map/workstations/VendingLogic.h"
#include "game/map/workstations/VendingTrigger.h"

namespace game {

namespace {

// {"type": "TrolleyTrigger", "totalTime": 1.5, "progressImg": {"ref": ..},
//  "onPlayAdPlayerPos": {"ref": ..}, "tfPlayAd": {"ref": ..}, "tfNoAd": {"ref": ..}}
void ReadTrolleyTrigger(TrolleyTrigger& c, engine::FieldReader& r) {
  // trolleyLogic is not among the fields read; TrolleyLogic::OnShow sets it when the trolley
  // appears.
  r.ReadOptional("totalTime", c.totalTime);
  r.RefOptional("progressImg", c.progressImg);
  r.RefOptional("onPlayAdPlayerPos", c.onPlayAdPlayerPos);
  r.RefOptional("tfPlayAd", c.tfPlayAd);
  r.RefOptional("tfNoAd", c.tfNoAd);
}

// {"type": "VendingTrigger", "areaIndex": 1, "totalTime": 1.5, "progressImg": {"ref": ..}}
void ReadVendingTrigger(VendingTrigger& c, engine::FieldReader& r) {
  // The one field here read as required, since it decides which area's upgrade form opens.
  r.Read("areaIndex", c.areaIndex);
  r.ReadOptional("totalTime", c.totalTime);
  r.RefOptional("progressImg", c.progressImg);
}

// {"type": "GuideMoneyPile", "itemGap": [0.6, 0.2, -0.28], "putCountSize": [3, 5, 4],
//  "giveMoneyCount": 1}  (all optional)
void ReadGuideMoneyPile(GuideMoneyPile& c, engine::FieldReader& r) {
  r.ReadOptional("itemGap", c.itemGap);
  r.ReadOptional("putCountSize", c.putCountSize);
  r.ReadOptional("giveMoneyCount", c.giveMoneyCount);
}

}  // namespace

// Each logic must be paired with its own data class: TrolleyLogic and VendingLogic cast their data
// to that class in OnShow, and a failed cast leaves them idle.
void RegisterWorkstations(engine::ComponentRegistry& registry) {
  MapEntityTypeTable::Register<NorItemMachineData, NorItemMachineLogic>(EntityType::NorItemMachine);
  MapEntityTypeTable::Register<AdvItemMachineData, AdvItemMachineLogic>(EntityType::AdvItemMachine);
  MapEntityTypeTable::Register<ItemHandlerData, ItemHandlerLogic>(EntityType::ItemHandler);
  MapEntityTypeTable::Register<VendingData, VendingLogic>(EntityType::Vending);
  MapEntityTypeTable::Register<TrolleyData, TrolleyLogic>(EntityType::Trolley);
  RegisterWorkstationComponents(registry);
}

void RegisterWorkstationComponents(engine::ComponentRegistry& registry) {
  // One name stands for the whole group: if it is found, the rest are taken as registered too.
  // This lets the function be called again, or on its own, for the same registry, provided the
  // components below stay registered together.
  if (registry.Find("MachineMaxTip")) return;
  registry.Register<MachineMaxTip>("MachineMaxTip");
  // The names must equal the "type" strings in the scene descriptions. MachineMaxTip is registered
  // without a reader, so it takes no fields from there.
  registry.Register<TrolleyTrigger>("TrolleyTrigger", ReadTrolleyTrigger);
  registry.Register<VendingTrigger>("VendingTrigger", ReadVendingTrigger);
  registry.Register<GuideMoneyPile>("GuideMoneyPile", ReadGuideMoneyPile);
}

void RegisterWorkstations() {
  RegisterWorkstations(engine::ComponentRegistry::Default());
}

}  // namespace game
