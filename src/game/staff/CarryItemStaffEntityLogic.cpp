/*
 * Moves goods through a carried stack: a machine adds records through AddItemRenderData, and
 * PutItemRenderDataToTarget pops them from the top into a handler or an advanced machine. Two
 * cooldowns pace this, one for collecting that runs down in OnUpdate, and one for handing in that
 * runs down only while a hand-over is stepped. The renderer holds the records and is the source of
 * the carried counts. OnShow fills in table and buff values and subscribes to buff upgrades;
 * OnHide undoes the subscription, the shown count and the claimed pick-up point.
 */
#include "game/staff/CarryItemStaffEntityLogic.h"

#include <cmath>
#include <cstring>

#include "engine/bt/BehaviorTree.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/datatable/DTItem.h"
#include "game/datatable/DTPlayer.h"
#include "game/datatable/DataTableError.h"
#include "game/map/workstations/AdvItemMachineLogic.h"
#include "game/map/workstations/ItemHandlerLogic.h"
#include "game/map/workstations/NorItemMachineLogic.h"
#include "game/player/AreaItemRenderData.h"
#include "game/player/EntityItemsRenderer.h"
#include "game/playerdata/PlayerDataBuffUpgradeEvent.h"
#include "game/procedure/GameEntry.h"
#include "game/staff/StaffScene.h"

namespace game {

CarryItemStaffEntityLogic::CarryItemStaffEntityLogic() = default;

CarryItemStaffEntityLogic::~CarryItemStaffEntityLogic() {
  // Covers destruction without a preceding OnHide: the subscription holds this object's address
  // and must not outlive it.
  Unsubscribe();
}

void CarryItemStaffEntityLogic::OnShow(const std::any& userData) {
  EntityLogic::OnShow(userData);
  entityData = std::dynamic_pointer_cast<CarryItemStaffEntityData>(m_EntityData);
  if (!entityData) {
    engine::Log::Error("carrying staff {}: the show data is not a CarryItemStaffEntityData", Id());
    return;
  }
  // The walk task switches the agent on; until then it must not fight the placement.
  if (auto* agent = GetComponent<engine::NavMeshAgent>()) agent->SetEnabled(false);
  if (!m_counted) ++s_shownCount;
  m_counted = true;
  behaviorTree = StaffScene::StartTree(transform(), this);
  ReadTableValues();
  // Runs before the stack is set up, so on a first show entityItemsRenderer is still null here. An
  // AreaIndex the callback writes to entityData is still picked up by the lines below.
  if (entityData->OnShowComplete) entityData->OnShowComplete(this);
  // The renderer is kept from one show to the next, so items left from an earlier show have to be
  // cleared.
  if (!entityItemsRenderer) entityItemsRenderer = std::make_unique<EntityItemsRenderer>(0);
  entityItemsRenderer->ClearItemTypeStackRenderData();
  entityItemsRenderer->areaIndex = entityData->AreaIndex;
  entityItemsRenderer->bFixedDir = false;  // the stack turns with the staff
  entityItemsRenderer->attachTransform = StaffScene::FindDeep(transform(), kItemAttach);
  if (!entityItemsRenderer->attachTransform)
    engine::Log::Error("carrying staff {}: no \"{}\" child", Id(), kItemAttach);
  if (const DTItem* items = DTItem::Instance()) {
    try {
      const ConfigPB::Item& item = items->GetItem(entityData->AreaIndex, ConfigPB::NorItem);
      // Needs at least three numbers: the first becomes the column spacing and the third the
      // height step. With fewer, the sizes stay as they were.
      if (item.size_size() > 2) {
        entityData->itemSizeX = item.size(0);
        entityData->itemSizeY = item.size(2);
      }
    } catch (const DataTableError& e) {
      engine::Log::Error("carrying staff {}: {}", Id(), e.what());
    }
  }
  // Comes after the renderer is made, because it also reserves the stack's room there.
  RefreshBuffAttr();
  // A handler id of 0 means not subscribed, so a repeated show does not subscribe twice.
  if (GameEntry::Services().event && m_buffHandler == 0)
    m_buffHandler = GameEntry::Event().Subscribe(PlayerDataBuffUpgradeEvent::EventId, this,
                                                 &CarryItemStaffEntityLogic::OnBuffUpgrade);
}

void CarryItemStaffEntityLogic::ReadTableValues() {
  const DTPlayer* player = DTPlayer::Instance();
  if (!player) return;
  using Key = DTPlayer::DTPlayerValueKey;
  // The table holds milliseconds: 250 becomes 0.25 seconds. If the second lookup throws, the
  // interval read first stays in force and flySpeed keeps its old value.
  try {
    entityData->putItemInterval =
        static_cast<float>(player->GetInt(Key::StaffGiveItemSpeed)) * 0.001f;
    const int speed = player->GetInt(Key::NorItemToCarryFlySpeed);
    // Turns units per second into seconds per unit: 20 gives 0.05. Zero or a negative speed gives
    // 0, which makes the flight time 0 instead of dividing by zero.
    entityData->flySpeed = speed > 0 ? 1.0f / static_cast<float>(speed) : 0.0f;
  } catch (const DataTableError& e) {
    engine::Log::Error("carrying staff {}: {}", Id(), e.what());
  }
}

void CarryItemStaffEntityLogic::OnHide(bool isShutdown, const std::any& userData) {
  Unsubscribe();
  if (m_counted) --s_shownCount;
  m_counted = false;
  // The tree is stopped before the pick-up point is given back, so that it does not go on to claim
  // another.
  if (behaviorTree) behaviorTree->DisableBehavior();
  ReleasePickUpPoint();
  EntityLogic::OnHide(isShutdown, userData);
}

void CarryItemStaffEntityLogic::Unsubscribe() {
  if (m_buffHandler == 0) return;
  if (GameEntry::Services().event)
    GameEntry::Event().Unsubscribe(PlayerDataBuffUpgradeEvent::EventId, m_buffHandler);
  m_buffHandler = 0;
}

void CarryItemStaffEntityLogic::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  EntityLogic::OnUpdate(elapseSeconds, realElapseSeconds);
  if (!entityData || !entityItemsRenderer) return;
  // May end slightly below zero, and the next pick-up adds its interval to that remainder: 0.02
  // left minus a 0.03 step is -0.01, so an interval of 0.1 then leaves 0.09. The average rate thus
  // does not depend on the frame length.
  if (entityData->CollectItemCD > 0.0f) entityData->CollectItemCD -= elapseSeconds;
  RefreshStackFacing();
  entityItemsRenderer->OnUpdate(elapseSeconds, realElapseSeconds);
}

// m_hasFacing forces the first calculation. Without it, a staff member starting at the identity
// rotation would match the default m_facingFrom and keep a zero direction.
void CarryItemStaffEntityLogic::RefreshStackFacing() {
  const engine::Quaternion rotation = transform()->rotation();
  // A staff member standing or walking straight keeps its rotation to the bit: the angles
  // worked out from it would be the same.
  if (!m_hasFacing || std::memcmp(&rotation, &m_facingFrom, sizeof(rotation)) != 0) {
    // A yaw of 90 degrees gives the direction (1, 0) and a stack rotation of minus a quarter turn,
    // in radians, about y.
    const float yaw = glm::radians(engine::Transform::ToEulerAngles(rotation).y);
    m_facingDir = engine::Vector2(std::sin(yaw), std::cos(yaw));
    m_facingRot = engine::Vector3(0.0f, -yaw, 0.0f);
    m_facingFrom = rotation;
    m_hasFacing = true;
  }
  entityItemsRenderer->RefreshDirAndAngle(m_facingDir, m_facingRot);
}

int CarryItemStaffEntityLogic::CarriedCount(ConfigPB::ItemType itemType) const {
  return entityItemsRenderer ? entityItemsRenderer->GetItemRenderCount(itemType) : 0;
}

bool CarryItemStaffEntityLogic::CheckAddItemRenderData() const {
  if (!entityData || entityData->CollectItemCD > 0.0f) return false;
  return CarriedCount(ConfigPB::NorItem) < entityData->maxCollectCount;
}

void CarryItemStaffEntityLogic::AddItemRenderData(AreaItemRenderData* record) {
  if (!record || !entityData || !entityItemsRenderer) return;
  // Read before the push, so it is the zero-based index of the new item.
  const int n = CarriedCount(ConfigPB::NorItem);
  entityItemsRenderer->PushItemRenderData(record);
  entityData->CollectItemCD += entityData->CollectItemInterval;
  record->startFlyPosRot = record->currPosRot;
  record->flyTime = 0.0f;
  record->state = AreaItemRenderData::State::Flying;
  // The first two components are offsets, the third is a turn in radians. With n = 43 and both
  // sizes 0.2, the item goes to column 1, row 3: x 0.2, y 0.6, and rotRight because 43 is odd.
  record->relativePos =
      engine::Vector3(entityData->itemSizeX * static_cast<float>(n / kColumnHeight),
                      entityData->itemSizeY * static_cast<float>(n % kColumnHeight),
                      n % 2 == 0 ? rotLight : rotRight);
  engine::Transform* anchor = entityItemsRenderer->attachTransform;
  const float anchorY = anchor ? anchor->position().y : 0.0f;
  // Only the height difference counts, not the sideways distance. With the anchor at 1.0, a stack
  // offset of 0.6 and the item at 0.4, the gap is 1.2, which at 0.05 seconds per unit takes 0.06
  // seconds.
  record->flyAllTime =
      entityData->flySpeed * std::abs(anchorY + record->relativePos.y - record->currPosRot.pos.y);
}

bool CarryItemStaffEntityLogic::CheckEmpty(ConfigPB::ItemType itemType) const {
  return CarriedCount(itemType) == 0;
}

// With a capacity of 0, an empty stack counts as full as well as empty.
bool CarryItemStaffEntityLogic::CheckFull() const {
  return entityData && CarriedCount(ConfigPB::NorItem) == entityData->maxCollectCount;
}

void CarryItemStaffEntityLogic::PutItemRenderDataToTarget(EntityLogic* targetEL, float seconds) {
  if (!entityData) return;
  entityData->putItemCD -= seconds;
  if (entityData->putItemCD > 0.0f) return;
  // Adding the interval keeps the overshoot: at -0.03 with an interval of 0.25 the next wait is
  // 0.22. The interval is spent even when the target is null or nothing is carried.
  entityData->putItemCD += entityData->putItemInterval;
  if (!targetEL) return;
  if (auto* handler = dynamic_cast<ItemHandlerLogic*>(targetEL))
    PutItemRenderDataToItenHandler(handler);
  else if (auto* machine = dynamic_cast<AdvItemMachineLogic*>(targetEL))
    PutItemRenderDataToAdvItemMachine(machine);
}

AreaItemRenderData* CarryItemStaffEntityLogic::PopTopNorItem() {
  // Also covers a missing renderer, whose count reads as 0, so the call below has one to work on.
  if (CheckEmpty(ConfigPB::NorItem)) return nullptr;
  return entityItemsRenderer->PopItemRenderData(ConfigPB::NorItem, true);
}

void CarryItemStaffEntityLogic::PutItemRenderDataToItenHandler(ItemHandlerLogic* handler) {
  // Tested before the pop, so a null target does not cost the stack an item.
  if (!handler) return;
  if (AreaItemRenderData* record = PopTopNorItem()) handler->PushItemRenderData(record, false);
}

void CarryItemStaffEntityLogic::PutItemRenderDataToAdvItemMachine(AdvItemMachineLogic* machine) {
  if (!machine) return;
  if (AreaItemRenderData* record = PopTopNorItem()) machine->PushInItemRenderData(record);
}

void CarryItemStaffEntityLogic::RefreshBuffAttr() {
  if (!entityData) return;
  entityData->maxCollectCount = StaffScene::BuffValue(
      entityData->AreaIndex, ConfigPB::BuffEffectWorkersCapacity, entityData->maxCollectCount);
  const int collect =
      StaffScene::BuffValue(entityData->AreaIndex, ConfigPB::BuffEffectWorkersCollect, -1);
  // The -1 passed above marks a missing value, and a negative result leaves the interval
  // unchanged. A value of 150 gives 0.15 seconds.
  if (collect >= 0) entityData->CollectItemInterval = static_cast<float>(collect) * 0.001f;
  if (entityItemsRenderer) entityItemsRenderer->ReserveItems(entityData->maxCollectCount);
}

engine::Vector3 CarryItemStaffEntityLogic::ClaimPickUpPoint(NorItemMachineLogic* machine) {
  ReleasePickUpPoint();
  if (!machine) return engine::Vector3(0.0f);
  // Recorded before the outcome is known, so even when no point was free a later release still
  // calls LeaveStaffGetOut on this machine.
  m_claimedMachine = machine;
  return machine->JoinStaffGetOut(this);
}

void CarryItemStaffEntityLogic::ReleasePickUpPoint() {
  if (NorItemMachineLogic* machine = m_claimedMachine) machine->LeaveStaffGetOut(this);
  // Cleared so that a second release does nothing.
  m_claimedMachine = nullptr;
}

void CarryItemStaffEntityLogic::OnBuffUpgrade(void*, const engine::GameEventArgs&) {
  // Neither sender nor arguments are looked at: any buff upgrade rereads both values for this
  // member's own area.
  RefreshBuffAttr();
}

}  // namespace game
