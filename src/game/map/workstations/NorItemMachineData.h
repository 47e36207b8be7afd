#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"
#include "game/map/MapEntityDataBase.h"
#include "game/player/ItemPosRotInfo.h"

namespace engine {
class Transform;
}

namespace game {

class ICarryStaffTaker;
class IItemTaker;
class PlayerEntityLogic;

// State of a shown normal item machine.
class NorItemMachineData : public MapEntityDataBase {
 public:
  // A pick-up point for carrying staff.
  struct StaffPosInfo {
    engine::Vector3 pos{0.0f};
    engine::ObjectRef<ICarryStaffTaker> staffLogic;
    bool bArrive = false;
  };

  using MapEntityDataBase::MapEntityDataBase;

  engine::Vector3 outPutStartPos{0.0f};
  std::vector<ItemPosRotInfo> arrOutPutPos;
  float nextCreateItemCd = 0.0f;
  float createItemIntervalTime = 0.0f;
  engine::ObjectRef<engine::Transform> tsFullTip;
  float flySpeed = 0.0f;
  std::vector<StaffPosInfo> listStaffPosInfo;
  engine::ObjectRef<PlayerEntityLogic> playerEntityLogic;
  // Who takes from the pile at the pick-up volume: the player's taker while it stands there.
  engine::ObjectRef<IItemTaker> playerTaker;
};

}  // namespace game
