#pragma once

#include "game/map/EntityLogic.h"

namespace game {

// Plays the particle systems of the unlock effect once and hides the entity after its life.
class UnlockEffectLogic : public EntityLogic {
 public:
  void OnShow(const std::any& userData) override;
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

 private:
  float m_timeLeft = 0.0f;
};

}  // namespace game
