#pragma once

namespace engine {
class Transform;
}

namespace game {

// A coffee cup entity the player carries on its plate (the coffee machine's CoffeeLogic).
class IPlayerCoffeeCup {
 public:
  virtual ~IPlayerCoffeeCup() = default;
  // The cup follows this place on the plate from now on.
  virtual void SetTargetAttachTransForm(engine::Transform* attach) = 0;
  // The cup is dropped (the player changed area): it hides itself.
  virtual void DeactivateCup() = 0;
};

}  // namespace game
