#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"
#include "game/player/IPlayerGetOutStation.h"

namespace engine {
class Transform;
}

namespace game {

class MapEntityLogicBase;

// Marks a workstation's pick-up volume: the player finds it on the volume's object and joins
// and leaves the owning workstation through it.
class PlayerGetItemTrigger : public engine::Component, public IPlayerGetOutStation {
 public:
  // Adds the marker to the object of `volume` (or reuses the one there) for `owner`.
  static PlayerGetItemTrigger* Attach(engine::Transform* volume, MapEntityLogicBase* owner,
                                      IPlayerGetOutStation* station);

  void JoinPlayerGetOut(PlayerEntityLogic* player) override;
  void LeavePlayerGetOut() override;
  bool ShowsPlayerCapacity() const override;

  engine::ObjectRef<MapEntityLogicBase> entityLogic;
  engine::ObjectRef<IPlayerGetOutStation> station;
};

}  // namespace game
