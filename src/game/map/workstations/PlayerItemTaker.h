#pragma once

#include "game/map/workstations/IItemTaker.h"

namespace game {

class PlayerEntityLogic;

// The player character seen as a taker of a workstation's items (non-owning).
class PlayerItemTaker : public IItemTaker {
 public:
  explicit PlayerItemTaker(PlayerEntityLogic* player = nullptr) : m_player(player) {}
  void Set(PlayerEntityLogic* player) { m_player = player; }
  PlayerEntityLogic* Player() const { return m_player; }

  bool CheckAddItemRenderData(ConfigPB::ItemType itemType) const override;
  void AddItemRenderData(AreaItemRenderData* record, int moneyValue) override;
  void AddOverflowMoney(int value) override;

 private:
  PlayerEntityLogic* m_player;
};

}  // namespace game
