#pragma once

#include <vector>

#include "PbDataTable.pb.h"
#include "engine/core/Math.h"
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
  std::vector<IMakerStaff*> arrMakerStaffLogic;
  // The seat objects (children of MakerStaffPosParent), in seat order.
  std::vector<engine::Transform*> arrMakerStaffSeat;
  int singleMoneyValue = 1;
  // giveMoneyCD, giveMoneyCount and moneyOverflowValue.
  MoneyPayout payout;
  bool bHasPlayerEntityLogic = false;
  PlayerEntityLogic* playerEntityLogic = nullptr;
  IItemTaker* playerTaker = nullptr;
  engine::Vector3 mainGbPos{0.0f};
  engine::Transform* tsNoInItemTip = nullptr;
  engine::Transform* tsWorkEffect = nullptr;
};

}  // namespace game
