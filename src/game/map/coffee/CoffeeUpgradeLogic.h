#pragma once

#include <any>
#include <memory>

#include "game/map/MapEntityLogicBase.h"
#include "game/map/coffee/CoffeeUpgradeData.h"

namespace game {

// The coffee upgrade point: no behaviour of its own; its scene's CoffeeUpgradeTrigger opens
// the coffee upgrade form.
class CoffeeUpgradeLogic : public MapEntityLogicBase {
 public:
  EntityType GetEntityType() const override { return EntityType::CoffeeUpgrade; }
  void OnShow(const std::any& userData) override;

  std::shared_ptr<CoffeeUpgradeData> entityData;
};

}  // namespace game
