#pragma once

#include <memory>

#include "game/map/EntityLogic.h"

namespace game {

class UnlockEffectData;

// The burst shown where a position was just unlocked: places itself at its record's world
// position, starts every particle system below it, plays the unlock chime and counts its play
// time. Once the effect has played for playTotalTime it is hidden, so effects do not pile up
// over a long run.
class UnlockEffectLogic : public EntityLogic {
 public:
  static constexpr int kSoundId = 107;

  void OnShow(const std::any& userData) override;
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

  const std::shared_ptr<UnlockEffectData>& entityData() const { return m_entityData; }

 private:
  std::shared_ptr<UnlockEffectData> m_entityData;
};

}  // namespace game
