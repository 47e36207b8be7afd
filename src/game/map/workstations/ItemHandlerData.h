#pragma once

#include <vector>

#include "PbDataTable.pb.h"
#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"
#include "game/map/MapEntityDataBase.h"
#include "game/map/workstations/MoneyPayout.h"
#include "game/player/ItemPosRotInfo.h"

namespace engine {
class Transform;
}

namespace game {

class IItemTaker;
class IMakerStaff;
class PlayerEntityLogic;

// State of a shown item handler: its input column, money grid, seats and pay-out.
class ItemHandlerData : public MapEntityDataBase {
 public:
  static constexpr int kInCellCount = 64;

  using MapEntityDataBase::MapEntityDataBase;

  std::vector<ItemPosRotInfo> arrInItemPos;
  std::vector<ItemPosRotInfo> arrOutPutPos;
  float bFirstItemFlyTime = 2.0f;
  int OneOutPutCount = 0;
  ConfigPB::ItemType costItemType = ConfigPB::NorItem;
  std::vector<engine::ObjectRef<IMakerStaff>> arrMakerStaffLogic;
  // The seat objects (children of MakerStaffPosParent), in seat order.
  std::vector<engine::ObjectRef<engine::Transform>> arrMakerStaffSeat;
  int singleMoneyValue = 1;
  // giveMoneyCD, giveMoneyCount and moneyOverflowValue.
  MoneyPayout payout;
  bool bHasPlayerEntityLogic = false;
  engine::ObjectRef<PlayerEntityLogic> playerEntityLogic;
  engine::ObjectRef<IItemTaker> playerTaker;
  engine::Vector3 mainGbPos{0.0f};
  engine::ObjectRef<engine::Transform> tsNoInItemTip;
  engine::ObjectRef<engine::Transform> tsWorkEffect;
};

}  // namespace game
