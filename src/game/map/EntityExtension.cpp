/*
 * Forwards a hide request to the framework's entity manager and ignores a null entity.
 */
#include "game/map/EntityExtension.h"

#include "engine/framework/EntityManager.h"
#include "game/map/EntityLogic.h"
#include "game/procedure/GameEntry.h"

namespace game {

void EntityExtension::HideEntity(EntityLogic* entity) {
  if (entity) GameEntry::Entity().HideEntity(entity);
}

}  // namespace game
