/*
 * Answers the type held by the record's mark, or Max without a record or mark.
 */
#include "game/map/PlaceholderEntityLogic.h"

#include "game/map/MapEntityMark.h"

namespace game {

EntityType PlaceholderEntityLogic::GetEntityType() const {
  return m_entityData && m_entityData->markInfo ? m_entityData->markInfo->entityType
                                                : EntityType::Max;
}

}  // namespace game
