#pragma once

#include <any>
#include <memory>

#include "game/map/MapEntityLogicBase.h"
#include "game/map/coffee/AdvItemMachineCarryStaffPosData.h"

namespace game {

// The advanced carrier post: when shown it puts one carrying staff member of its area on the
// map (the area's advanced carrying staff asset, whose tree feeds advanced machines).
class AdvItemMachineCarryStaffPosLogic : public MapEntityLogicBase {
 public:
  EntityType GetEntityType() const override { return EntityType::AdvItemMachineCarryStaffPos; }
  void OnShow(const std::any& userData) override;

  std::shared_ptr<AdvItemMachineCarryStaffPosData> entityData;
};

}  // namespace game
