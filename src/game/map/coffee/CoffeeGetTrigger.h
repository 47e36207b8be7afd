#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"
#include "game/player/IPlayerGetCoffeeStation.h"

namespace engine {
class Transform;
}

namespace game {

class CoffeeMachineLogic;

// Marks a coffee machine's pick-up volume: the player finds it on the volume's object and joins
// and leaves the machine through it.
class CoffeeGetTrigger : public engine::Component, public IPlayerGetCoffeeStation {
 public:
  // Adds the marker to the object of `volume` (or reuses the one there) for `machine`.
  static CoffeeGetTrigger* Attach(engine::Transform* volume, CoffeeMachineLogic* machine);

  void JoinPlayerGetCoffee(PlayerEntityLogic* player) override;
  void LeavePlayerGetCoffee() override;

  engine::ObjectRef<CoffeeMachineLogic> machine;
};

}  // namespace game
