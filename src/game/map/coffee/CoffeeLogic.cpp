#include "game/map/coffee/CoffeeLogic.h"

#include "engine/core/Log.h"
#include "engine/framework/EntityManager.h"
#include "engine/scene/Transform.h"
#include "game/procedure/GameEntry.h"

namespace game {

void CoffeeLogic::OnShow(const std::any& userData) {
  EntityLogic::OnShow(userData);
  entityData = std::dynamic_pointer_cast<CoffeeData>(m_EntityData);
  if (!entityData) {
    engine::Log::Error("coffee cup {}: the show data is not a CoffeeData", Id());
    return;
  }
  transform()->SetPosition(entityData->Position());
  if (entityData->OnCoffeeShow) entityData->OnCoffeeShow(this);
}

void CoffeeLogic::OnHide(bool isShutdown, const std::any& userData) {
  if (entityData) entityData->OnCoffeeShow = nullptr;
  EntityLogic::OnHide(isShutdown, userData);
}

void CoffeeLogic::LateUpdate(float deltaTime) {
  if (!entityData || !Available()) return;
  CoffeeData& d = *entityData;
  engine::Transform* attach = d.attachTransForm;
  if (!attach) return;
  if (d.attachEnd) {
    transform()->SetPositionAndRotation(attach->position(), attach->rotation());
    return;
  }
  d.currFlyTime += deltaTime;
  if (d.currFlyTime >= d.allFlytime) {
    d.attachEnd = true;
    transform()->SetPosition(attach->position());
    return;
  }
  const float t = d.allFlytime > 0.0f ? d.currFlyTime / d.allFlytime : 1.0f;
  transform()->SetPosition(d.startPos + (attach->position() - d.startPos) * t);
}

void CoffeeLogic::SetTargetAttachTransForm(engine::Transform* attach) {
  if (!entityData) return;
  CoffeeData& d = *entityData;
  d.startPos = transform()->position();
  d.attachTransForm = attach;
  d.currFlyTime = 0.0f;
  d.allFlytime = attach ? glm::distance(d.startPos, attach->position()) / flySpeed : 0.0f;
  d.attachEnd = false;
}

void CoffeeLogic::DeactivateCup() {
  if (!Available() || !GameEntry::Services().entity) return;
  GameEntry::Entity().HideEntity(this);
}

}  // namespace game
