/*
 * Holds what a shown vending machine works with between frames: its production countdown, note
 * cells and value, payout counters and the taker being paid. VendingLogic::OnShow fills the layout
 * and timing.
 */
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"
#include "game/map/MapEntityDataBase.h"
#include "game/map/workstations/MoneyPayout.h"
#include "game/player/ItemPosRotInfo.h"

namespace engine {
class Text;
}

namespace game {

class IItemTaker;
class PlayerEntityLogic;

// State of a shown vending machine.
class VendingData : public MapEntityDataBase {
 public:
  using MapEntityDataBase::MapEntityDataBase;

  engine::Vector3 moneyCreatePos{0.0f};
  std::vector<ItemPosRotInfo> arrOutPutPos;
  // Seconds until the next note; starting at 0, it yields one on the first frame with elapsed
  // time.
  float outPutCD = 0.0f;
  float outPutInterval = 0.0f;
  int singleMoneyValue = 1;
  engine::ObjectRef<engine::Text> text;
  // giveMoneyCD, giveMoneyCount and moneyOverflowValue.
  MoneyPayout payout;
  bool bHasPlayerEntityLogic = false;
  engine::ObjectRef<PlayerEntityLogic> playerEntityLogic;
  engine::ObjectRef<IItemTaker> playerTaker;
};

}  // namespace game
