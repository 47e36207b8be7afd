#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"
#include "game/player/IPlayerPutItemReceiver.h"

namespace engine {
class Transform;
}

namespace game {

class MapEntityLogicBase;

// Marks a workstation's drop volume: the player hands its items to the owner through it.
class PlayerPutItemTrigger : public engine::Component, public IPlayerPutItemReceiver {
 public:
  static PlayerPutItemTrigger* Attach(engine::Transform* volume, MapEntityLogicBase* owner,
                                      IPlayerPutItemReceiver* receiver);

  ConfigPB::ItemType PlayerPutItemType() const override;
  void PushPlayerItem(AreaItemRenderData* record) override;

  engine::ObjectRef<MapEntityLogicBase> entityLogic;
  engine::ObjectRef<IPlayerPutItemReceiver> receiver;
};

}  // namespace game
