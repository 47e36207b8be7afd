#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/framework/EventPool.h"
#include "game/map/MapEntityLogicBase.h"
#include "game/map/coffee/CoffeeData.h"
#include "game/map/coffee/CoffeeMachineData.h"
#include "game/player/IPlayerGetCoffeeStation.h"

namespace engine {
class GameEventArgs;
}

namespace game {

// Brews cups on its own at the area's coffee cadence up to the area's capacity (never more than
// its counter slots) and hands the newest one, one per frame, to the player or the coffee staff
// standing at it.
class CoffeeMachineLogic : public MapEntityLogicBase, public IPlayerGetCoffeeStation {
 public:
  // With one cup and both waiting, a draw above this gives it to the player.
  static constexpr float kPlayerDrawThreshold = 0.66f;

  CoffeeMachineLogic();
  ~CoffeeMachineLogic() override;

  EntityType GetEntityType() const override { return EntityType::CoffeeMachine; }
  void OnShow(const std::any& userData) override;
  void OnHide(bool isShutdown, const std::any& userData) override;
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

  void JoinPlayerGetCoffee(PlayerEntityLogic* player) override;
  void LeavePlayerGetCoffee() override;
  void JoinStaffGetCoffee(CarryCoffeeStaffEntityLogic* staff);
  void LeaveStaffGetCoffee();
  int GetCoffeeCount() const;
  engine::Vector3 GetStaffPos() const;
  void RefreshBuffAttr();
  void OnCoffeeShow(CoffeeLogic* cup);

  std::shared_ptr<CoffeeMachineData> entityData;

 private:
  void Brew(float elapseSeconds);
  void HandOut();
  void ShowCup();
  const std::string& CupAsset();
  std::shared_ptr<CoffeeData> TakeCupRecord(int entityId, const std::string& asset);
  void OnBuffUpgrade(void* sender, const engine::GameEventArgs& e);
  void Unsubscribe();
  void CancelQueuedCups();

  engine::EventPool::HandlerId m_buffHandler = 0;
  // The area's cup asset, looked up once per area.
  std::string m_cupAsset;
  int m_cupAssetArea = -1;
  // Cup records made so far; one that no cup holds and no queued show borrows serves the next
  // cup.
  std::vector<std::shared_ptr<CoffeeData>> m_cupRecords;
};

}  // namespace game
