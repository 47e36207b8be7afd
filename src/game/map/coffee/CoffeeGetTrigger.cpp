/*
 * Forwards a player's joining and leaving from the pick-up volume's object to the machine, and
 * does nothing when no machine is set.
 */
#include "game/map/coffee/CoffeeGetTrigger.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/map/coffee/CoffeeMachineLogic.h"

namespace game {

CoffeeGetTrigger* CoffeeGetTrigger::Attach(engine::Transform* volume, CoffeeMachineLogic* machine) {
  engine::GameObject* object = volume->gameObject();
  auto* trigger = object->GetComponent<CoffeeGetTrigger>();
  // A volume that already carries the marker is only pointed at the new machine, so repeated calls
  // never stack markers.
  if (!trigger) trigger = object->AddComponent<CoffeeGetTrigger>();
  trigger->machine = machine;
  return trigger;
}

void CoffeeGetTrigger::JoinPlayerGetCoffee(PlayerEntityLogic* player) {
  if (machine) machine->JoinPlayerGetCoffee(player);
}

void CoffeeGetTrigger::LeavePlayerGetCoffee() {
  if (machine) machine->LeavePlayerGetCoffee();
}

}  // namespace game
