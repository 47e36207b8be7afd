#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"
#include "game/map/MapEntityDataBase.h"

namespace game {

class CarryItemStaffEntityLogic;

// State of a shown HR station: where its staff are born and the staff it has hired whose show
// has completed.
class HrData : public MapEntityDataBase {
 public:
  using MapEntityDataBase::MapEntityDataBase;

  engine::Vector3 carryStaffBirthPos{0.0f};
  std::vector<engine::ObjectRef<CarryItemStaffEntityLogic>> listCurrStaff;
};

}  // namespace game
