#include "game/map/UnlockEffectLogic.h"

#include "engine/anim/ParticleSystem.h"
#include "game/map/EntityExtension.h"
#include "game/map/UnlockEffectData.h"

namespace game {

void UnlockEffectLogic::OnShow(const std::any& userData) {
  EntityLogic::OnShow(userData);
  const auto data = std::dynamic_pointer_cast<UnlockEffectData>(m_EntityData);
  m_timeLeft = data ? data->lifeTime : 0.0f;
  if (auto* particles = GetComponentInChildren<engine::ParticleSystem>()) particles->Play();
}

void UnlockEffectLogic::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  EntityLogic::OnUpdate(elapseSeconds, realElapseSeconds);
  m_timeLeft -= elapseSeconds;
  if (m_timeLeft <= 0.0f) EntityExtension::HideEntity(this);
}

}  // namespace game
