/*
 * Turns the two map enumerations into text by using the enum value as an index into a constant
 * table. Values outside the table are formatted into a per-thread buffer that both functions
 * share.
 */
#include <array>
#include <string>

#include "game/map/EntityType.h"
#include "game/map/TransType.h"

namespace game {
namespace {

// Entries must follow the order of EntityType. A surplus name fails to compile, but a short list
// would leave null pointers at the end.
constexpr std::array<const char*, kEntityTypeCount> kEntityTypeNames = {
    "NorItemMachine",
    "AdvItemMachine",
    "ItemHandler",
    "Rest",
    "Hr",
    "Manger",
    "Vending",
    "CoffeeMachine",
    "CoffeeUpgrade",
    "SmallAreaUnlock",
    "BigAreaUnlock",
    "SecurityGuard",
    "Leader",
    "CarryCoffeeStaffPos",
    "AdvItemMachineCarryStaffPos",
    "Trolley"};

constexpr std::array<const char*, static_cast<int>(TransType::Max)> kTransTypeNames = {
    "UnlockUi",
    "ItemInPos",
    "ItemOutPutStartPos",
    "ItemOutPUtPlacePos",
    "PlayerGetItemTrigger",
    "PlayerPutItemTrigger",
    "EntityMainViewGB",
    "MakerStaffPosParent",
    "CoffeeCreatePos",
    "CoffeePlacePosParent",
    "RestPosParent",
    "ItemMachineGetOutPosParent",
    "NoBevStaffPos",
    "CarryStaffBirthPos",
    "FullOutTip",
    "NoInItemTip",
    "BuffTrigger",
    "TrolleyCollectConfirmUi",
    "CoffeeStaffGetPos",
    "ItemHandlerWorkEffect",
    "VendingNowValue"};

// Overwritten by the next out-of-range lookup of either function on the same thread, so a caller
// that keeps such a name must copy it.
thread_local std::string s_unknown;

}  // namespace

const char* EntityTypeName(EntityType type) {
  const int v = static_cast<int>(type);
  if (v >= 0 && v < kEntityTypeCount) return kEntityTypeNames[v];
  s_unknown = "EntityType(" + std::to_string(v) + ")";
  return s_unknown.c_str();
}

const char* TransTypeName(TransType type) {
  const int v = static_cast<int>(type);
  if (v >= 0 && v < static_cast<int>(TransType::Max)) return kTransTypeNames[v];
  s_unknown = "TransType(" + std::to_string(v) + ")";
  return s_unknown.c_str();
}

}  // namespace game
