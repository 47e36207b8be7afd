#include "game/map/UnlockEffectLogic.h"

#include <vector>

#include "engine/anim/ParticleSystem.h"
#include "engine/scene/Transform.h"
#include "game/device/SoundExtension.h"
#include "game/map/EntityExtension.h"
#include "game/map/UnlockEffectData.h"

namespace game {

void UnlockEffectLogic::OnShow(const std::any& userData) {
  EntityLogic::OnShow(userData);
  m_entityData = std::dynamic_pointer_cast<UnlockEffectData>(m_EntityData);
  if (!m_entityData) return;
  m_entityData->playTime = 0.0f;
  transform()->SetPosition(m_entityData->Position());
  // Every system of the effect, the root's own and its sub-systems included.
  std::vector<engine::ParticleSystem*> systems;
  gameObject()->GetComponentsInChildren(systems);
  for (engine::ParticleSystem* system : systems) system->Play(false);
  // The burst is heard too, with the chime an area's unlock plays.
  SoundExtension::PlaySound(kSoundId);
}

void UnlockEffectLogic::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  EntityLogic::OnUpdate(elapseSeconds, realElapseSeconds);
  if (!m_entityData) return;
  m_entityData->playTime += elapseSeconds;
  if (m_entityData->playTime >= UnlockEffectData::playTotalTime) EntityExtension::HideEntity(this);
}

}  // namespace game
