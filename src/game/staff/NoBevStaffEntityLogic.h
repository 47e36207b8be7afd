#pragma once

#include <any>
#include <memory>

#include "game/map/EntityLogic.h"
#include "game/staff/NoBevStaffEntityData.h"

namespace game {

// A staff figure without behaviour: when shown it takes the position and rotation of its
// record's attach point.
class NoBevStaffEntityLogic : public EntityLogic {
 public:
  void OnShow(const std::any& userData) override;

  std::shared_ptr<NoBevStaffEntityData> entityData;
};

}  // namespace game
