/*
 * Checks that registering the workstations ties each entity type to a maker of its own record
 * class and makes their components findable by name. A second test steps the shared tweens by hand
 * to check that the full tip grows afresh whenever it is shown.
 */
#include <gtest/gtest.h>

#include <memory>

#include "WorkstationWorld.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "game/map/MapEntityTypeTable.h"
#include "game/map/workstations/AdvItemMachineData.h"
#include "game/map/workstations/ItemHandlerData.h"
#include "game/map/workstations/MachineMaxTip.h"
#include "game/map/workstations/TrolleyData.h"
#include "game/map/workstations/VendingData.h"
#include "game/map/workstations/Workstations.h"
#include "game/procedure/GameEntry.h"

namespace {

using game::EntityType;
using game::MapEntityTypeTable;

// Calls the maker with no mark and an empty row, so it works only while building a record reads
// neither. The dynamic cast gives null for another record class, which makes the result false.
template <typename TData>
bool MakesRecord(EntityType type) {
  ConfigPB::AreaPos row;
  auto data = MapEntityTypeTable::Get(type).makeData(-1, "asset", nullptr, &row);
  return std::dynamic_pointer_cast<TData>(data) != nullptr;
}

TEST(RegistrationTest, EachWorkstationTypeBuildsItsOwnRecord) {
  engine::ComponentRegistry registry;
  game::RegisterWorkstations(registry);
  game::RegisterWorkstations(registry);  // a second call changes nothing
  EXPECT_TRUE(MakesRecord<game::NorItemMachineData>(EntityType::NorItemMachine));
  EXPECT_TRUE(MakesRecord<game::AdvItemMachineData>(EntityType::AdvItemMachine));
  EXPECT_TRUE(MakesRecord<game::ItemHandlerData>(EntityType::ItemHandler));
  EXPECT_TRUE(MakesRecord<game::VendingData>(EntityType::Vending));
  EXPECT_TRUE(MakesRecord<game::TrolleyData>(EntityType::Trolley));
  // Shows that the helper can also say no, so the passes above are not empty.
  EXPECT_FALSE(MakesRecord<game::AdvItemMachineData>(EntityType::NorItemMachine));
  for (const char* name : {"MachineMaxTip", "TrolleyTrigger", "VendingTrigger", "GuideMoneyPile"})
    EXPECT_NE(registry.Find(name), nullptr) << name;
  // The type table is static and outlives this test, unlike the local registry, so the entries are
  // taken out again for the tests that run after it.
  for (EntityType type : {EntityType::NorItemMachine, EntityType::AdvItemMachine,
                          EntityType::ItemHandler, EntityType::Vending, EntityType::Trolley})
    MapEntityTypeTable::Unregister(type);
}

TEST(MachineMaxTipTest, GrowsFromNothingEachTimeItIsShown) {
  worktest::WorkstationWorld world;
  engine::GameObject* tip = world.NewObject("FullOutTip");
  tip->SetActive(false);
  tip->AddComponent<game::MachineMaxTip>();
  // The second round matters: the scale ended at 1, and showing the tip again must put it back to
  // 0.
  for (int round = 0; round < 2; ++round) {
    tip->SetActive(true);
    EXPECT_EQ(tip->transform()->localScale(), engine::Vector3(0.0f));
    game::GameEntry::Tween().Update(0.25f, 0.25f);
    const float half = tip->transform()->localScale().x;
    EXPECT_GT(half, 0.0f);
    EXPECT_LT(half, 1.0f);
    // Brings the total to 0.55 s, by which time the growth has finished; at 0.25 s it was still
    // part way.
    game::GameEntry::Tween().Update(0.3f, 0.3f);
    EXPECT_FLOAT_EQ(tip->transform()->localScale().x, 1.0f);
    tip->SetActive(false);
  }
}

}  // namespace
