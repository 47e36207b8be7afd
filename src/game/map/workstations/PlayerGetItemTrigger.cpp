/*
 * Puts a marker component on a pick-up volume and forwards the player's joining and leaving to the
 * station behind it. Once the station reference is empty, both calls do nothing.
 */
#include "game/map/workstations/PlayerGetItemTrigger.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/map/MapEntityLogicBase.h"

namespace game {

PlayerGetItemTrigger* PlayerGetItemTrigger::Attach(engine::Transform* volume,
                                                   MapEntityLogicBase* owner,
                                                   IPlayerGetOutStation* station) {
  engine::GameObject* object = volume->gameObject();
  auto* trigger = object->GetComponent<PlayerGetItemTrigger>();
  // Reusing an existing marker keeps one per object when a workstation is shown again; the owner
  // and station are then overwritten.
  if (!trigger) trigger = object->AddComponent<PlayerGetItemTrigger>();
  trigger->entityLogic = owner;
  trigger->station = station;
  return trigger;
}

void PlayerGetItemTrigger::JoinPlayerGetOut(PlayerEntityLogic* player) {
  if (station) station->JoinPlayerGetOut(player);
}

void PlayerGetItemTrigger::LeavePlayerGetOut() {
  if (station) station->LeavePlayerGetOut();
}

bool PlayerGetItemTrigger::ShowsPlayerCapacity() const {
  return station && station->ShowsPlayerCapacity();
}

}  // namespace game
