#pragma once

#include <any>
#include <memory>

#include "PbDataTable.pb.h"
#include "engine/core/Math.h"
#include "engine/framework/EventPool.h"
#include "engine/scene/ObjectRef.h"
#include "game/map/EntityLogic.h"
#include "game/map/workstations/ICarryStaffTaker.h"
#include "game/staff/CarryItemStaffEntityData.h"

namespace engine {
class GameEventArgs;
namespace bt {
class BehaviorTree;
}
}  // namespace engine

namespace game {

class AdvItemMachineLogic;
class EntityItemsRenderer;
class ItemHandlerLogic;
class NorItemMachineLogic;

// A hired carrying staff member: its tree walks it to a normal machine, which hands it goods
// onto the stack it carries in front of it (columns of 40, neighbours turned 10 degrees
// alternately), then to an item handler or an advanced machine, where it hands them in one per
// put interval.
class CarryItemStaffEntityLogic : public EntityLogic, public ICarryStaffTaker {
 public:
  static constexpr float rotLight = 0.17453294f;
  static constexpr float rotRight = -0.17453294f;
  static constexpr int kColumnHeight = 40;
  static constexpr const char* kItemAttach = "ItemAttach";

  CarryItemStaffEntityLogic();
  ~CarryItemStaffEntityLogic() override;

  void OnShow(const std::any& userData) override;
  void OnHide(bool isShutdown, const std::any& userData) override;
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

  int AreaIndex() const { return entityData ? entityData->AreaIndex : 0; }
  // ICarryStaffTaker (the normal machine).
  bool CheckAddItemRenderData() const override;
  void AddItemRenderData(AreaItemRenderData* record) override;

  bool CheckEmpty(ConfigPB::ItemType itemType) const;
  bool CheckFull() const;
  int CarriedCount(ConfigPB::ItemType itemType) const;
  // One hand-over step of `seconds`: at most one item per put interval to a handler or an
  // advanced machine; other targets get nothing.
  void PutItemRenderDataToTarget(EntityLogic* targetEL, float seconds);
  void PutItemRenderDataToItenHandler(ItemHandlerLogic* handler);
  void PutItemRenderDataToAdvItemMachine(AdvItemMachineLogic* machine);
  void RefreshBuffAttr();
  // Claims a pick-up point on the machine, giving back any point claimed before (a walk the
  // tree stopped never reached its machine). The zero vector when every point is taken.
  engine::Vector3 ClaimPickUpPoint(NorItemMachineLogic* machine);
  // Gives back the claimed point, if any.
  void ReleasePickUpPoint();
  NorItemMachineLogic* ClaimedMachine() const { return m_claimedMachine; }

  // Carrying staff shown right now (the sim's report).
  static int ShownCount() { return s_shownCount; }

  std::shared_ptr<CarryItemStaffEntityData> entityData;
  std::unique_ptr<EntityItemsRenderer> entityItemsRenderer;
  engine::ObjectRef<engine::bt::BehaviorTree> behaviorTree;

 private:
  void ReadTableValues();
  void OnBuffUpgrade(void* sender, const engine::GameEventArgs& e);
  void Unsubscribe();
  AreaItemRenderData* PopTopNorItem();
  // Hands the stack the staff's facing, worked out again only when the rotation changed.
  void RefreshStackFacing();

  engine::EventPool::HandlerId m_buffHandler = 0;
  // The world rotation the facing below was worked out from.
  engine::Quaternion m_facingFrom{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Vector2 m_facingDir{0.0f};
  engine::Vector3 m_facingRot{0.0f};
  bool m_hasFacing = false;
  engine::ObjectRef<NorItemMachineLogic> m_claimedMachine;
  bool m_counted = false;
  static inline int s_shownCount = 0;
};

}  // namespace game
