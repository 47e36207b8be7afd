#pragma once

#include <any>
#include <cstdint>
#include <memory>

#include "engine/core/Math.h"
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

 private:
  // Where the cup was last put while riding: the attach point's world pose, the cup's local
  // values that gave and its parent's world version then. While all of them still hold,
  // putting it there again would change nothing.
  struct Ride {
    const engine::Transform* attach = nullptr;
    engine::Vector3 attachPos{0.0f};
    engine::Quaternion attachRot{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Vector3 localPos{0.0f};
    engine::Quaternion localRot{1.0f, 0.0f, 0.0f, 0.0f};
    const engine::Transform* parent = nullptr;
    uint32_t parentVersion = 0;
    bool valid = false;
  };
  void RideOn(const engine::Transform& attach);

  Ride m_ride;
};

}  // namespace game
