#pragma once

namespace game {

// What stands on a map position. Values are stored in the scene file.
enum class EntityType : int {
  NorItemMachine = 0,
  AdvItemMachine = 1,
  ItemHandler = 2,
  Rest = 3,
  Hr = 4,
  Manger = 5,
  Vending = 6,
  CoffeeMachine = 7,
  CoffeeUpgrade = 8,
  SmallAreaUnlock = 9,
  BigAreaUnlock = 10,
  SecurityGuard = 11,
  Leader = 12,
  CarryCoffeeStaffPos = 13,
  AdvItemMachineCarryStaffPos = 14,
  Trolley = 15,
  Max = 16,  // count of types; never placed
};

constexpr int kEntityTypeCount = static_cast<int>(EntityType::Max);

// "NorItemMachine", ... ; "EntityType(<n>)" for values outside the enumeration.
const char* EntityTypeName(EntityType type);

}  // namespace game
