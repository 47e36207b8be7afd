/*
 * Reads the area and position ids from the table row of the shown record. The cast gives null for
 * a record of another type, and the ids then fall back to -1 and 0.
 */
#include "game/map/MapEntityLogicBase.h"

namespace game {

int MapEntityLogicBase::AreaId() const {
  return m_entityData && m_entityData->posInfo ? m_entityData->posInfo->areaid() : -1;
}

int MapEntityLogicBase::PosId() const {
  return m_entityData && m_entityData->posInfo ? m_entityData->posInfo->posid() : 0;
}

void MapEntityLogicBase::OnShow(const std::any& userData) {
  EntityLogic::OnShow(userData);
  m_entityData = std::dynamic_pointer_cast<MapEntityDataBase>(m_EntityData);
}

}  // namespace game
