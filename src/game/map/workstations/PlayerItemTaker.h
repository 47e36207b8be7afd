#pragma once

#include "engine/scene/ObjectRef.h"
#include "game/map/workstations/IItemTaker.h"

namespace game {

class PlayerEntityLogic;

// The player character seen as a taker of a workstation's items. Trackable: the data of the
// workstation that owns it refers to it.
class PlayerItemTaker : public engine::Trackable, public IItemTaker {
 public:
  explicit PlayerItemTaker(PlayerEntityLogic* player = nullptr);
  void Set(PlayerEntityLogic* player);
  PlayerEntityLogic* Player() const { return m_player.get(); }

  bool CheckAddItemRenderData(ConfigPB::ItemType itemType) const override;
  void AddItemRenderData(AreaItemRenderData* record, int moneyValue) override;
  void AddOverflowMoney(int value) override;

 private:
  engine::ObjectRef<PlayerEntityLogic> m_player;
};

}  // namespace game
