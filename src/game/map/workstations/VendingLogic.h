#pragma once

#include <memory>
#include <string>

#include "game/map/MapEntityLogicBase.h"
#include "game/map/workstations/PlayerItemTaker.h"
#include "game/map/workstations/VendingData.h"
#include "game/player/IPlayerGetOutStation.h"

namespace game {

class EntityItemsRenderer;
class PlayerDataBuffUpgradeEvent;

// Makes money on its own at a fixed cadence; the value of each item is the area's vending
// upgrade, shown on its value text.
class VendingLogic : public MapEntityLogicBase, public IPlayerGetOutStation {
 public:
  static constexpr const char* kValueFormat = "${0}";
  static constexpr float kMoneyStartScale = 0.1f;

  VendingLogic();
  ~VendingLogic() override;

  EntityType GetEntityType() const override { return EntityType::Vending; }
  void OnShow(const std::any& userData) override;
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
  void OnRecycle() override;

  void JoinPlayerGetOut(PlayerEntityLogic* player) override;
  void LeavePlayerGetOut() override;
  void JoinItemTaker(IItemTaker* taker);

  // Re-reads the money value from the active vending upgrade and refreshes the text.
  void RefreshBuff();
  void OnPlayerDataBuffUpgrade(void* sender, const PlayerDataBuffUpgradeEvent& e);
  int GetMoneyCount() const;
  // The value text as shown ("${0}" with the money value).
  static std::string ValueText(int value);

  std::shared_ptr<VendingData> entityData;
  std::unique_ptr<EntityItemsRenderer> entityItemsRenderer;

 private:
  void Make(float elapseSeconds);
  void Unsubscribe();

  PlayerItemTaker m_playerTaker;
  float m_pickUpInterval = 0.0f;
  float m_moneyCreateTime = 0.0f;
  bool m_subscribed = false;
};

}  // namespace game
