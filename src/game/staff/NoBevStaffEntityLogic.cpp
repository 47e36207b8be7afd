/*
 * Poses a figure once, when it is shown; it does not follow the attach point afterwards.
 */
#include "game/staff/NoBevStaffEntityLogic.h"

#include "engine/core/Log.h"
#include "engine/scene/Transform.h"

namespace game {

void NoBevStaffEntityLogic::OnShow(const std::any& userData) {
  EntityLogic::OnShow(userData);
  entityData = std::dynamic_pointer_cast<NoBevStaffEntityData>(m_EntityData);
  if (!entityData) {
    engine::Log::Error("staff figure {}: the show data is not a NoBevStaffEntityData", Id());
    return;
  }
  // A record without an attach point leaves the figure's transform as it was.
  if (engine::Transform* attach = entityData->attachTs)
    transform()->SetPositionAndRotation(attach->position(), attach->rotation());
}

}  // namespace game
