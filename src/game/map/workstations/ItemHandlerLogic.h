#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"
#include "game/map/MapEntityLogicBase.h"
#include "game/map/workstations/ItemHandlerData.h"
#include "game/map/workstations/PlayerItemTaker.h"
#include "game/player/IPlayerGetOutStation.h"
#include "game/player/IPlayerPutItemReceiver.h"

namespace game {

class EntityItemsRenderer;

// Takes goods of one type into an input column; seated maker staff turn each into money items
// on the money grid, which pays the player standing at the pile.
class ItemHandlerLogic : public MapEntityLogicBase,
                         public IPlayerGetOutStation,
                         public IPlayerPutItemReceiver {
 public:
  static constexpr float kDeliveryFlyTime = 0.2f;
  static constexpr float kFirstItemDelay = 0.4f;
  static constexpr float kMoneyStartScale = 0.1f;

  // Shows the maker staff member of one seat (the staff subsystem installs it): called on show
  // for each child of MakerStaffPosParent, in order, with its seat index. The staff then takes
  // its seat through RefreshMakerStaff.
  using SeatStaffShower =
      std::function<void(ItemHandlerLogic& handler, int staffIndex, engine::Transform* seat)>;
  static void SetSeatStaffShower(SeatStaffShower shower) { s_seatStaffShower = std::move(shower); }

  ItemHandlerLogic();
  ~ItemHandlerLogic() override;

  EntityType GetEntityType() const override { return EntityType::ItemHandler; }
  void OnShow(const std::any& userData) override;
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

  // Money pile volume.
  void JoinPlayerGetOut(PlayerEntityLogic* player) override;
  void LeavePlayerGetOut() override;
  void JoinItemTaker(IItemTaker* taker);

  // Drop volume.
  ConfigPB::ItemType PlayerPutItemType() const override { return GetCostItemType(); }
  void PushPlayerItem(AreaItemRenderData* record) override { PushItemRenderData(record, true); }
  // One goods item delivered by the player (true) or a carrying staff member (false).
  void PushItemRenderData(AreaItemRenderData* record, bool bIsPlayerPush);

  // A maker staff member takes its seat (index in seat order).
  void RefreshMakerStaff(IMakerStaff* staff, int index);
  int GetItemCount() const;
  int GetMoneyCount() const;
  engine::Vector3 GetMainGbPos() const {
    return entityData ? entityData->mainGbPos : engine::Vector3(0.0f);
  }
  ConfigPB::ItemType GetCostItemType() const;
  const std::vector<engine::ObjectRef<IMakerStaff>>& GetArrMakerStaffLogic() const;
  // Empties the money pile; returns its value (overflow included).
  int CollectMoney();
  // Makes `count` money items (overflow once the grid is full).
  void MakeMoney(int count);

  std::shared_ptr<ItemHandlerData> entityData;
  std::unique_ptr<EntityItemsRenderer> entityItemsRenderer;

 private:
  void WorkSeats(float elapseSeconds);
  void IdleSeats();
  void PointGuideAtNeedCoffee();

  static inline SeatStaffShower s_seatStaffShower;

  PlayerItemTaker m_playerTaker;
  float m_pickUpInterval = 0.0f;
  float m_moneyCreateTime = 0.0f;
};

}  // namespace game
