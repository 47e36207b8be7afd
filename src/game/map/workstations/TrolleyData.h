/*
 * Keeps what a shown trolley works with between frames: the cells for its notes, the worth of one
 * note, the payout counters and the taker being paid.
 */
#pragma once

#include <vector>

#include "engine/scene/ObjectRef.h"
#include "game/map/MapEntityDataBase.h"
#include "game/map/workstations/MoneyPayout.h"
#include "game/player/ItemPosRotInfo.h"

namespace game {

class IItemTaker;
class PlayerEntityLogic;

// State of a shown trolley.
class TrolleyData : public MapEntityDataBase {
 public:
  using MapEntityDataBase::MapEntityDataBase;

  // TrolleyLogic::OnShow fills this; its size caps the notes laid per collection.
  std::vector<ItemPosRotInfo> arrOutPutPos;
  int singleMoneyValue = 1;
  // giveMoneyCD, giveMoneyCount and moneyOverflowValue.
  MoneyPayout payout;
  bool bHasPlayerEntityLogic = false;
  engine::ObjectRef<PlayerEntityLogic> playerEntityLogic;
  engine::ObjectRef<IItemTaker> playerTaker;
};

}  // namespace game
