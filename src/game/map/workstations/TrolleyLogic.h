#pragma once

#include <memory>
#include <vector>

#include "game/map/MapEntityLogicBase.h"
#include "game/map/workstations/PlayerItemTaker.h"
#include "game/map/workstations/TrolleyData.h"
#include "game/player/IPlayerGetOutStation.h"

namespace game {

class EntityItemsRenderer;
class ItemHandlerLogic;

// On request collects the money lying at the item handlers of the previous area's normal part
// and lays it out on its own pile.
class TrolleyLogic : public MapEntityLogicBase, public IPlayerGetOutStation {
 public:
  TrolleyLogic();
  ~TrolleyLogic() override;

  EntityType GetEntityType() const override { return EntityType::Trolley; }
  void OnShow(const std::any& userData) override;
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

  void JoinPlayerGetOut(PlayerEntityLogic* player) override;
  void LeavePlayerGetOut() override;
  void JoinItemTaker(IItemTaker* taker);

  // Collects from the handlers of area AreaId - 1 (normal part), found through MapEntityMgr.
  void CollectMoney();
  // Collects from the given handlers and lays out what they held.
  void CollectMoney(const std::vector<ItemHandlerLogic*>& handlers);
  int GetMoneyCount() const;

  std::shared_ptr<TrolleyData> entityData;
  std::unique_ptr<EntityItemsRenderer> entityItemsRenderer;

 private:
  void LayOutOverflow();

  PlayerItemTaker m_playerTaker;
  float m_pickUpInterval = 0.0f;
  std::vector<ItemHandlerLogic*> m_handlers;  // scratch of CollectMoney
};

}  // namespace game
