/*
 * Produces items onto a grid by countdown and hands them out, at most one per frame, to the
 * player's taker or to a staff member. OnShow fills the pick-up points, output cells and timings
 * that the per-frame steps read, and stops early when the record or its position info is missing.
 * Each update first makes, then gives, then advances the item renderer. Staff join a point, report
 * their arrival before they can be served, and leave to free the point.
 */
#include "game/map/workstations/NorItemMachineLogic.h"

#include <glm/geometric.hpp>
#include <utility>

#include "engine/core/Random.h"
#include "engine/scene/Transform.h"
#include "game/datatable/DTPlayer.h"
#include "game/map/MapEntityMark.h"
#include "game/map/workstations/ICarryStaffTaker.h"
#include "game/map/workstations/PlayerGetItemTrigger.h"
#include "game/map/workstations/WorkstationGrid.h"
#include "game/map/workstations/WorkstationScene.h"
#include "game/player/EntityItemsRenderer.h"
#include "game/player/PlayerEntityLogic.h"

namespace game {

NorItemMachineLogic::NorItemMachineLogic() = default;
NorItemMachineLogic::~NorItemMachineLogic() = default;

void NorItemMachineLogic::OnShow(const std::any& userData) {
  MapEntityLogicBase::OnShow(userData);
  entityData = std::dynamic_pointer_cast<NorItemMachineData>(m_entityData);
  if (!entityData || !entityData->posInfo) return;
  NorItemMachineData& d = *entityData;
  entityItemsRenderer = std::make_unique<EntityItemsRenderer>(AreaId());
  const int speed = DTPlayer::Instance()->GetInt(DTPlayer::DTPlayerValueKey::NorItemCreateFlySpeed);
  // Stored as seconds per unit of distance, so Make can multiply: a speed of 5 gives 0.2, and a
  // flight of 3 units takes 0.6 seconds. A speed of zero gives a flight time of zero instead of a
  // division by zero.
  d.flySpeed = speed != 0 ? 1.0f / static_cast<float>(speed) : 0.0f;

  engine::Transform* staffParent =
      WorkstationScene::Require(d, TransType::ItemMachineGetOutPosParent);
  d.listStaffPosInfo.clear();
  for (int i = 0; i < staffParent->childCount(); ++i) {
    // The height of the marker is dropped, so staff get a target at y = 0.
    const engine::Vector3 p = staffParent->GetChild(i)->position();
    d.listStaffPosInfo.push_back({engine::Vector3(p.x, 0.0f, p.z), nullptr, false});
  }
  d.tsFullTip = WorkstationScene::Require(d, TransType::FullOutTip);
  WorkstationScene::SetShown(d.tsFullTip, false);

  const engine::Vector3 dir = d.markInfo->GetDir(DirType::ItemOutPos);
  WorkstationGrid::BuildMachineGrid(
      WorkstationGrid::ReadOutXYZ(*d.posInfo),
      WorkstationScene::Require(d, TransType::ItemOutPUtPlacePos)->position(),
      d.markInfo->outPutPosGap, dir, dir.z >= 0.0f, d.arrOutPutPos);
  // Must follow the grid build, because Capacity is the number of cells in arrOutPutPos.
  entityItemsRenderer->ReserveItems(Capacity());
  d.outPutStartPos = WorkstationScene::Require(d, TransType::ItemOutPutStartPos)->position();
  // The configured value is in thousandths of a second: 1500 becomes 1.5, the unit of
  // elapseSeconds.
  d.createItemIntervalTime = static_cast<float>(d.posInfo->pitchspeed()) * 0.001f;
  PlayerGetItemTrigger::Attach(WorkstationScene::Require(d, TransType::PlayerGetItemTrigger), this,
                               this);
}

void NorItemMachineLogic::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  MapEntityLogicBase::OnUpdate(elapseSeconds, realElapseSeconds);
  if (!entityData || !entityItemsRenderer) return;
  Make(elapseSeconds);
  Give();
  entityItemsRenderer->UpdateItemRenderData(elapseSeconds);
}

void NorItemMachineLogic::Make(float elapseSeconds) {
  NorItemMachineData& d = *entityData;
  const int n = GetItemCount();
  const int capacity = Capacity();
  if (d.nextCreateItemCd < 0.0f && n < capacity) {
    // Adding the interval instead of assigning it keeps the overshoot: at -0.02 with an interval
    // of 2 the next countdown starts at 1.98.
    d.nextCreateItemCd += d.createItemIntervalTime;
    // Items leave from the top, so the current count is also the index of the next free cell; the
    // capacity check above keeps it in range.
    const ItemPosRotInfo& cell = d.arrOutPutPos[n];
    AreaItemRenderData* record = WorkstationScene::NewItem(AreaId(), ConfigPB::NorItem,
                                                           ItemPosRotInfo(d.outPutStartPos), cell);
    record->flyAllTime = glm::distance(d.outPutStartPos, cell.pos) * d.flySpeed;
    entityItemsRenderer->PushItemRenderData(record);
  } else if (n != capacity) {
    d.nextCreateItemCd -= elapseSeconds;
  } else if (!WorkstationScene::IsShown(d.tsFullTip)) {
    // Full: the countdown stays where it is until an item is taken.
    WorkstationScene::SetShown(d.tsFullTip, true);
  }
}

// Finds the first point whose staff member has arrived and can take another item, or returns null.
// The result points into listStaffPosInfo, so it must be used before the list changes. With points
// A, B, C and A ready, the order becomes C, B, A.
NorItemMachineData::StaffPosInfo* NorItemMachineLogic::FindReadyStaff() {
  auto& points = entityData->listStaffPosInfo;
  for (size_t i = 0; i < points.size(); ++i) {
    if (points[i].staffLogic && points[i].bArrive &&
        points[i].staffLogic->CheckAddItemRenderData()) {
      // Moving the served point to the back lets the other staff be found first next time.
      std::swap(points[i], points.back());
      return &points.back();
    }
  }
  return nullptr;
}

void NorItemMachineLogic::Give() {
  NorItemMachineData& d = *entityData;
  const int n = GetItemCount();
  if (n <= 0) return;
  const bool playerCan = d.playerTaker && d.playerTaker->CheckAddItemRenderData(ConfigPB::NorItem);
  NorItemMachineData::StaffPosInfo* staff = FindReadyStaff();
  if (!playerCan && !staff) return;
  bool toPlayer = playerCan;
  // Only the last item is contested: a draw of 0.7 gives it to the player, 0.5 to the staff
  // member. With more items left, a player who can take one goes first.
  if (playerCan && staff && n == 1) toPlayer = engine::Random::value() > kPlayerDrawThreshold;
  // One item is about to leave, so the pile is no longer full; Make shows the tip again once the
  // grid has refilled.
  WorkstationScene::SetShown(d.tsFullTip, false);
  AreaItemRenderData* record = entityItemsRenderer->PopItemRenderData(ConfigPB::NorItem, true);
  if (toPlayer) {
    d.playerTaker->AddItemRenderData(record, 0);
  } else {
    staff->staffLogic->AddItemRenderData(record);
  }
}

void NorItemMachineLogic::JoinPlayerGetOut(PlayerEntityLogic* player) {
  m_playerTaker.Set(player);
  entityData->playerEntityLogic = player;
  JoinItemTaker(player ? &m_playerTaker : nullptr);
}

// Clears the taker's player and both references in the record, so Give stops serving the player
// from its next call.
void NorItemMachineLogic::LeavePlayerGetOut() {
  m_playerTaker.Set(nullptr);
  if (entityData) entityData->playerEntityLogic = nullptr;
  JoinItemTaker(nullptr);
}

void NorItemMachineLogic::JoinItemTaker(IItemTaker* taker) {
  if (entityData) entityData->playerTaker = taker;
}

// Reserves the first free point and returns where to stand. A zero vector means that nothing was
// reserved, but a point could also lie there, so ask CanJoinStaffGetOut first.
engine::Vector3 NorItemMachineLogic::JoinStaffGetOut(ICarryStaffTaker* staff) {
  if (!entityData) return engine::Vector3(0.0f);
  for (auto& point : entityData->listStaffPosInfo) {
    if (!point.staffLogic) {
      point.staffLogic = staff;
      // Arrival is reported separately through SetStaffArrive; until then FindReadyStaff skips
      // this point.
      point.bArrive = false;
      return point.pos;
    }
  }
  return engine::Vector3(0.0f);
}

void NorItemMachineLogic::SetStaffArrive(ICarryStaffTaker* staff) {
  if (!entityData || !staff) return;
  for (auto& point : entityData->listStaffPosInfo) {
    if (point.staffLogic == staff) point.bArrive = true;
  }
}

void NorItemMachineLogic::LeaveStaffGetOut(ICarryStaffTaker* staff) {
  if (!entityData || !staff) return;
  // Searched by staff member, not by index, since FindReadyStaff reorders the points while they
  // are occupied.
  for (auto& point : entityData->listStaffPosInfo) {
    if (point.staffLogic == staff) {
      point.staffLogic = nullptr;
      point.bArrive = false;
    }
  }
}

bool NorItemMachineLogic::CanJoinStaffGetOut() const {
  if (!entityData) return false;
  for (const auto& point : entityData->listStaffPosInfo) {
    if (!point.staffLogic) return true;
  }
  return false;
}

int NorItemMachineLogic::GetItemCount() const {
  return entityItemsRenderer ? entityItemsRenderer->GetItemRenderCount(ConfigPB::NorItem) : 0;
}

}  // namespace game
