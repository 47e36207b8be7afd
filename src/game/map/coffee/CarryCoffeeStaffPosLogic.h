#pragma once

#include <any>
#include <memory>

#include "game/map/MapEntityLogicBase.h"
#include "game/map/coffee/CarryCoffeeStaffPosData.h"

namespace game {

// The coffee staff post: when shown it puts one coffee-carrying staff member on the map at its
// birth point.
class CarryCoffeeStaffPosLogic : public MapEntityLogicBase {
 public:
  EntityType GetEntityType() const override { return EntityType::CarryCoffeeStaffPos; }
  void OnShow(const std::any& userData) override;

  std::shared_ptr<CarryCoffeeStaffPosData> entityData;
};

}  // namespace game
