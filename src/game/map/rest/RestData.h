#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"
#include "game/map/MapEntityDataBase.h"

namespace game {

class MakerStaffEntityLogic;

// A shown rest place: one seat per child of its RestPosParent sub-point, in child order.
class RestData : public MapEntityDataBase {
 public:
  // One seat: where a lazy maker staff member sits and how it faces there.
  struct RestPosInfo {
    engine::Vector3 pos{0.0f};
    engine::Vector3 eulerAngles{0.0f};  // world rotation, degrees
    // The staff seated there or on its way; null while the seat is free.
    engine::ObjectRef<MakerStaffEntityLogic> currMakerStaff;
  };

  using MapEntityDataBase::MapEntityDataBase;

  std::vector<RestPosInfo> listPosInfo;
};

}  // namespace game
