#pragma once

#include "game/map/MapEntityDataBase.h"

namespace game {

// Record of the position; nothing beyond the mark and the AreaPos row.
class CarryCoffeeStaffPosData : public MapEntityDataBase {
 public:
  using MapEntityDataBase::MapEntityDataBase;
};

}  // namespace game
