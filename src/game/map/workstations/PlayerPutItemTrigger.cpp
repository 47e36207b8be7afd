/*
 * Puts a marker component on a drop volume and passes the player's items on to the receiver behind
 * it. A record pushed here is either handed to the receiver or released to the pool.
 */
#include "game/map/workstations/PlayerPutItemTrigger.h"

#include "engine/framework/ReferencePool.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/map/MapEntityLogicBase.h"
#include "game/player/AreaItemRenderData.h"

namespace game {

PlayerPutItemTrigger* PlayerPutItemTrigger::Attach(engine::Transform* volume,
                                                   MapEntityLogicBase* owner,
                                                   IPlayerPutItemReceiver* receiver) {
  engine::GameObject* object = volume->gameObject();
  auto* trigger = object->GetComponent<PlayerPutItemTrigger>();
  // Added only when absent, so attaching again rebinds the same marker to the new owner and
  // receiver.
  if (!trigger) trigger = object->AddComponent<PlayerPutItemTrigger>();
  trigger->entityLogic = owner;
  trigger->receiver = receiver;
  return trigger;
}

ConfigPB::ItemType PlayerPutItemTrigger::PlayerPutItemType() const {
  // Without a receiver there is no station to ask, so ItemMax is returned instead.
  return receiver ? receiver->PlayerPutItemType() : ConfigPB::ItemMax;
}

void PlayerPutItemTrigger::PushPlayerItem(AreaItemRenderData* record) {
  if (receiver) {
    receiver->PushPlayerItem(record);
  } else if (record) {
    // No owner: the item cannot be kept anywhere; give the record back to its pool.
    engine::ReferencePool::Release(record);
  }
}

}  // namespace game
