/*
 * Keeps the upgrade point's record at hand in its own type once shown.
 */
#include "game/map/coffee/CoffeeUpgradeLogic.h"

namespace game {

void CoffeeUpgradeLogic::OnShow(const std::any& userData) {
  MapEntityLogicBase::OnShow(userData);
  entityData = std::dynamic_pointer_cast<CoffeeUpgradeData>(m_entityData);
}

}  // namespace game
