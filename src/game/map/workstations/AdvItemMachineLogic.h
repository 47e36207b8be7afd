#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"
#include "game/map/MapEntityLogicBase.h"
#include "game/map/workstations/AdvItemMachineData.h"
#include "game/map/workstations/PlayerItemTaker.h"
#include "game/player/IPlayerGetOutStation.h"
#include "game/player/IPlayerPutItemReceiver.h"

namespace game {

class EntityItemsRenderer;

// A machine that consumes normal items handed into its input pile and, for every
// PitchCostCount consumed, makes one advanced item onto its output grid for the player.
class AdvItemMachineLogic : public MapEntityLogicBase,
                            public IPlayerGetOutStation,
                            public IPlayerPutItemReceiver {
 public:
  static constexpr float kHandInFlyTime = 0.2f;
  static constexpr float kConsumeFlyTime = 0.1f;
  static constexpr float kSettleDelay = 0.05f;

  AdvItemMachineLogic();
  ~AdvItemMachineLogic() override;

  EntityType GetEntityType() const override { return EntityType::AdvItemMachine; }
  void OnShow(const std::any& userData) override;
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

  // Pick-up volume of the output pile.
  void JoinPlayerGetOut(PlayerEntityLogic* player) override;
  void LeavePlayerGetOut() override;
  bool ShowsPlayerCapacity() const override { return true; }
  void JoinItemTaker(IItemTaker* taker);

  // Drop volume: takes normal items into the input pile.
  ConfigPB::ItemType PlayerPutItemType() const override { return ConfigPB::NorItem; }
  void PushPlayerItem(AreaItemRenderData* record) override { PushInItemRenderData(record); }
  // Hand-in of one normal item (player or carrying staff); beyond 64 waiting it is lost.
  void PushInItemRenderData(AreaItemRenderData* record);
  // Where staff drop items in.
  engine::Vector3 GetPutInPos() const;

  int GetInItemCount() const;
  int GetOutItemCount() const;
  int Capacity() const {
    return entityData ? static_cast<int>(entityData->arrOutPutPos.size()) : 0;
  }

  std::shared_ptr<AdvItemMachineData> entityData;
  std::unique_ptr<EntityItemsRenderer> entityInItemsRenderer;
  std::unique_ptr<EntityItemsRenderer> entityOutItemsRenderer;
  engine::ObjectRef<engine::Transform> tsMapMianGb;
  engine::Vector3 outPutStartPos{0.0f};
  float currShakeSpeed = 0.5235988f;
  float shakeZMin = -0.017453294f;
  float shakeZMax = 0.017453294f;
  bool bRotLeft = true;

 private:
  void Settle(float elapseSeconds);
  void Consume(float elapseSeconds);
  void Create();
  void Give();
  void Shake(float elapseSeconds);
  void StopShake();
  void ApplyBodyAngles();

  PlayerItemTaker m_playerTaker;
  engine::ObjectRef<engine::Transform> m_putInParent;
};

}  // namespace game
