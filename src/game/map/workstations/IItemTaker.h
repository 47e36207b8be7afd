#pragma once

#include "PbDataTable.pb.h"

namespace game {

class AreaItemRenderData;

// Whoever takes items or money from a workstation's pile while standing at it: the player (see
// PlayerItemTaker) and, for goods only, a carrying staff member.
class IItemTaker {
 public:
  virtual ~IItemTaker() = default;
  // False while the taker's collect countdown runs or it cannot carry more of the type.
  virtual bool CheckAddItemRenderData(ConfigPB::ItemType itemType) const = 0;
  // Takes a record the workstation has popped; a money record credits `moneyValue` gold.
  virtual void AddItemRenderData(AreaItemRenderData* record, int moneyValue) = 0;
  // Gold without an item (money made while a pile was full).
  virtual void AddOverflowMoney(int value) = 0;
};

}  // namespace game
