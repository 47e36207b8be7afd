#pragma once

#include <any>
#include <memory>

#include "game/map/EntityLogic.h"
#include "game/map/coffee/CoffeeData.h"
#include "game/player/IPlayerCoffeeCup.h"

namespace game {

// A coffee cup entity. It flies in a straight line to its attach point (reading the target
// every frame, so a walking holder is followed) and then rides on it, after all per-frame
// updates.
class CoffeeLogic : public EntityLogic, public IPlayerCoffeeCup {
 public:
  static constexpr float flySpeed = 10.0f;

  void OnShow(const std::any& userData) override;
  void OnHide(bool isShutdown, const std::any& userData) override;
  void LateUpdate(float deltaTime) override;

  // Starts a new flight from where the cup is to `attach` at flySpeed units per second.
  void SetTargetAttachTransForm(engine::Transform* attach) override;
  // Hides the cup (drunk, or dropped by its holder).
  void DeactivateCup() override;

  std::shared_ptr<CoffeeData> entityData;
};

}  // namespace game
