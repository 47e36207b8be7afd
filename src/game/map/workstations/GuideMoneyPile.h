#pragma once

#include <array>
#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"
#include "game/map/IGuideStartListener.h"
#include "game/map/workstations/MoneyPayout.h"
#include "game/map/workstations/PlayerItemTaker.h"
#include "game/player/IPlayerGuideMoneyPile.h"

namespace game {

class EntityItemsRenderer;

// The tutorial's pile of starting money: laid out when the NewBie guide starts, paid out to the
// player standing in it like any money pile, and reporting when it runs dry.
class GuideMoneyPile : public engine::Component,
                       public IPlayerGuideMoneyPile,
                       public IGuideStartListener {
 public:
  // How the starting money is split into bundles.
  struct Bundles {
    int singleMoneyItemValue = 0;
    int count = 0;
    int moneyOverflowValue = 0;
  };
  // `initMoney` over `cellCount` cells, less what the player has already earned.
  static Bundles ComputeBundles(int initMoney, int companyValue, int cellCount);

  GuideMoneyPile();
  ~GuideMoneyPile() override;

  engine::Vector3 itemGap{0.6f, 0.2f, -0.28f};
  std::array<int, 3> putCountSize{3, 5, 4};
  int giveMoneyCount = 1;

  std::unique_ptr<EntityItemsRenderer> entityItemsRenderer;
  engine::Vector3 itemOutPutPlacePos{0.0f};
  int singleMoneyItemValue = 0;
  bool bHasPlayerEntityLogic = false;
  engine::ObjectRef<PlayerEntityLogic> playerEntityLogic;
  // giveMoneyCD, the running giveMoneyCount and moneyOverflowValue.
  MoneyPayout payout;

  // Lays out the bundles (InitMoney from DTPlayer, the earned total from NormalDataMgr).
  void Init();
  void Init(int initMoney, int companyValue);
  void OnGuideStart() override { Init(); }

  void SetPlayerEntityLogic(PlayerEntityLogic* player) override;
  // The taker standing in the pile (the player's, or any other); null clears it.
  void SetItemTaker(IItemTaker* taker) { m_taker = taker; }

  void Update(float deltaTime) override;

 private:
  PlayerItemTaker m_playerTaker;
  engine::ObjectRef<IItemTaker> m_taker;
  float m_pickUpInterval = 0.0f;
};

}  // namespace game
