/*
 * Numbers the sub-points of a position mark and declares the lookup from a value to its name.
 */
#pragma once

namespace game {

// Named sub-points of a position mark.
enum class TransType : int {
  UnlockUi = 0,
  ItemInPos = 1,
  ItemOutPutStartPos = 2,
  ItemOutPUtPlacePos = 3,
  PlayerGetItemTrigger = 4,
  PlayerPutItemTrigger = 5,
  EntityMainViewGB = 6,
  MakerStaffPosParent = 7,
  CoffeeCreatePos = 8,
  CoffeePlacePosParent = 9,
  RestPosParent = 10,
  ItemMachineGetOutPosParent = 11,
  NoBevStaffPos = 12,
  CarryStaffBirthPos = 13,
  FullOutTip = 14,
  NoInItemTip = 15,
  BuffTrigger = 16,
  TrolleyCollectConfirmUi = 17,
  CoffeeStaffGetPos = 18,
  ItemHandlerWorkEffect = 19,
  VendingNowValue = 20,
  // Values 0 to 20 are taken, so Max equals their count and has to grow with each addition.
  Max = 21,
};

const char* TransTypeName(TransType type);

}  // namespace game
