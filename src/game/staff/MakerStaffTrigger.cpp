/*
 * Passes the player's contact on to the linked staff member; with none linked, nothing needs
 * coffee, waking does nothing and a handed cup is deactivated.
 */
#include "game/staff/MakerStaffTrigger.h"

#include "game/player/IPlayerCoffeeCup.h"
#include "game/staff/MakerStaffEntityLogic.h"

namespace game {

bool MakerStaffTrigger::NeedsCoffee() const {
  return makerStaffEntityLogic &&
         makerStaffEntityLogic->GetWorkerState() == WorkerState::NeedCoffee;
}

void MakerStaffTrigger::StopBelazy() {
  if (makerStaffEntityLogic) makerStaffEntityLogic->StopBelazy();
}

void MakerStaffTrigger::DrinkCoffee(IPlayerCoffeeCup* cup) {
  const bool taken = makerStaffEntityLogic && makerStaffEntityLogic->DrinkCoffee(cup);
  // Covers both a refusal and a missing staff link.
  if (!taken && cup) cup->DeactivateCup();
}

}  // namespace game
