#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "game/map/MapEntityLogicBase.h"
#include "game/map/workstations/NorItemMachineData.h"
#include "game/map/workstations/PlayerItemTaker.h"
#include "game/player/IPlayerGetOutStation.h"

namespace game {

class EntityItemsRenderer;

// A machine that makes normal items on its own at a fixed cadence onto its output grid; the
// player and carrying staff at its pick-up points take them from the top.
class NorItemMachineLogic : public MapEntityLogicBase, public IPlayerGetOutStation {
 public:
  // Above this draw the player wins the last item over a staff member.
  static constexpr float kPlayerDrawThreshold = 0.66f;

  NorItemMachineLogic();
  ~NorItemMachineLogic() override;

  EntityType GetEntityType() const override { return EntityType::NorItemMachine; }
  void OnShow(const std::any& userData) override;
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

  void JoinPlayerGetOut(PlayerEntityLogic* player) override;
  void LeavePlayerGetOut() override;
  bool ShowsPlayerCapacity() const override { return true; }
  // The taker standing at the pick-up volume (the player's, or any other); null clears it.
  void JoinItemTaker(IItemTaker* taker);

  // Carrying staff pick-up points.
  engine::Vector3 JoinStaffGetOut(ICarryStaffTaker* staff);
  void SetStaffArrive(ICarryStaffTaker* staff);
  void LeaveStaffGetOut(ICarryStaffTaker* staff);
  bool CanJoinStaffGetOut() const;

  int GetItemCount() const;
  int Capacity() const {
    return entityData ? static_cast<int>(entityData->arrOutPutPos.size()) : 0;
  }

  std::shared_ptr<NorItemMachineData> entityData;
  std::unique_ptr<EntityItemsRenderer> entityItemsRenderer;

 private:
  void Make(float elapseSeconds);
  void Give();
  NorItemMachineData::StaffPosInfo* FindReadyStaff();

  PlayerItemTaker m_playerTaker;
};

}  // namespace game
