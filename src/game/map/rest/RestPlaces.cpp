/*
 * Binds the rest place's data and logic types to its entity type.
 */
#include "game/map/rest/RestPlaces.h"

#include "game/map/MapEntityTypeTable.h"
#include "game/map/rest/RestLogic.h"

namespace game {

void RegisterRestPlace() {
  MapEntityTypeTable::Register<RestData, RestLogic>(EntityType::Rest);
}

}  // namespace game
