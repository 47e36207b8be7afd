/*
 * Turns normal items into advanced ones through two renderers, one for the input pile and one for
 * the output. A hand-in joins the pile; Consume takes one item per interval, counts it and starts
 * the settle delay. When that runs out, Settle lowers the pile and calls Create, which lays an
 * advanced item if one is due, and Give passes finished items to the taker. The counters and
 * delays in entityData link these steps across frames, so OnShow must have filled it first.
 */
#include "game/map/workstations/AdvItemMachineLogic.h"

#include <glm/geometric.hpp>

#include "engine/framework/ReferencePool.h"
#include "engine/scene/Transform.h"
#include "game/datatable/DTItem.h"
#include "game/datatable/DTPlayer.h"
#include "game/map/MapEntityMark.h"
#include "game/map/workstations/PlayerGetItemTrigger.h"
#include "game/map/workstations/PlayerPutItemTrigger.h"
#include "game/map/workstations/WorkstationGrid.h"
#include "game/map/workstations/WorkstationScene.h"
#include "game/player/EntityItemsRenderer.h"
#include "game/player/PlayerEntityLogic.h"

namespace game {

AdvItemMachineLogic::AdvItemMachineLogic() = default;
AdvItemMachineLogic::~AdvItemMachineLogic() = default;

void AdvItemMachineLogic::OnShow(const std::any& userData) {
  MapEntityLogicBase::OnShow(userData);
  entityData = std::dynamic_pointer_cast<AdvItemMachineData>(m_entityData);
  if (!entityData || !entityData->posInfo) return;
  AdvItemMachineData& d = *entityData;
  entityInItemsRenderer = std::make_unique<EntityItemsRenderer>(AreaId());
  entityInItemsRenderer->bShake = true;
  entityOutItemsRenderer = std::make_unique<EntityItemsRenderer>(AreaId());
  // The table value is in thousandths of a second: 1500 gives 1.5 s between consumed items.
  d.costIntervalTime = static_cast<float>(d.posInfo->pitchspeed()) * 0.001f;
  d.outNeedCostCount = d.posInfo->pitchcostcount();
  const int speed =
      DTPlayer::Instance()->GetInt(DTPlayer::DTPlayerValueKey::AdvItemToPlayerFlySpeed);
  // Time per unit of distance, so Create can multiply: speed 6 over a distance of 3 gives 0.5 s. A
  // speed of 0 gives no flight time instead of a division by zero.
  d.flySpeed = speed != 0 ? 1.0f / static_cast<float>(speed) : 0.0f;
  PlayerPutItemTrigger::Attach(WorkstationScene::Require(d, TransType::PlayerPutItemTrigger), this,
                               this);
  PlayerGetItemTrigger::Attach(WorkstationScene::Require(d, TransType::PlayerGetItemTrigger), this,
                               this);
  tsMapMianGb = WorkstationScene::Require(d, TransType::EntityMainViewGB);
  const ConfigPB::Item& item = DTItem::Instance()->GetItem(AreaId(), ConfigPB::NorItem);
  d.norItemHeight = item.size_size() > 2 ? item.size(2) : 0.0f;
  d.maxNorItemCount = 64;
  d.tsNoInItemTip = WorkstationScene::Require(d, TransType::NoInItemTip);
  d.tsFullTip = WorkstationScene::Require(d, TransType::FullOutTip);
  WorkstationScene::SetShown(d.tsFullTip, false);
  entityInItemsRenderer->attachTransform = WorkstationScene::Require(d, TransType::ItemInPos);
  m_putInParent = WorkstationScene::Find(d, TransType::ItemMachineGetOutPosParent);
  WorkstationGrid::BuildMachineGrid(
      WorkstationGrid::ReadOutXYZ(*d.posInfo),
      WorkstationScene::Require(d, TransType::ItemOutPUtPlacePos)->position(),
      d.markInfo->outPutPosGap, d.markInfo->GetDir(DirType::ItemOutPos), false, d.arrOutPutPos);
  entityInItemsRenderer->ReserveItems(d.maxNorItemCount);
  // Capacity is the number of grid cells, so this must follow BuildMachineGrid.
  entityOutItemsRenderer->ReserveItems(Capacity());
  outPutStartPos = WorkstationScene::Require(d, TransType::ItemOutPutStartPos)->position();
}

void AdvItemMachineLogic::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  MapEntityLogicBase::OnUpdate(elapseSeconds, realElapseSeconds);
  if (!entityData || !entityInItemsRenderer) return;
  // Settle runs before Consume so that a fresh delay is not shortened in the same frame, and
  // outside the capacity test so that a pending drop finishes even when the output is full.
  Settle(elapseSeconds);
  if (GetOutItemCount() < Capacity()) Consume(elapseSeconds);
  entityInItemsRenderer->UpdateItemRenderData(elapseSeconds);
  entityOutItemsRenderer->UpdateItemRenderData(elapseSeconds);
  Give();
}

void AdvItemMachineLogic::PushInItemRenderData(AreaItemRenderData* record) {
  if (!record) return;
  if (!entityData || !entityInItemsRenderer) {
    engine::ReferencePool::Release(record);
    return;
  }
  AdvItemMachineData& d = *entityData;
  const int n = GetInItemCount();
  if (n == 0) WorkstationScene::SetShown(d.tsNoInItemTip, false);
  if (n < d.maxNorItemCount) {
    bRotLeft = !bRotLeft;
  } else {
    record->bFlyEndDel = true;  // the input pile is full: this one flies in and is lost
  }
  ItemPosRotInfo target = record->targetFlyPosRot;
  target.scale = 1.0f;
  target.rot = engine::Vector3(
      0.0f, bRotLeft ? MapEntityLogicBase::rotLeft : MapEntityLogicBase::rotRight, 0.0f);
  WorkstationScene::FlyFromCurrent(*record, target, kHandInFlyTime);
  // While a settle-down is pending the pile still stands one item higher.
  const float pending = d.nextDownCd > 0.0f ? d.norItemHeight : 0.0f;
  // With height 0.2 and 3 items waiting, the new one sits at 0.6, or at 0.8 while a drop is
  // pending; Settle then brings it down to 0.6.
  record->relativePos =
      engine::Vector3(0.0f, d.norItemHeight * static_cast<float>(n) + pending, 0.0f);
  entityInItemsRenderer->PushItemRenderData(record);
}

void AdvItemMachineLogic::Settle(float elapseSeconds) {
  AdvItemMachineData& d = *entityData;
  if (d.nextDownCd <= 0.0f) return;
  d.nextDownCd -= elapseSeconds;
  if (d.nextDownCd <= 0.0f) {
    entityInItemsRenderer->AddTypeRelativePosYOffset(ConfigPB::NorItem, -d.norItemHeight);
    Create();
  }
}

void AdvItemMachineLogic::Consume(float elapseSeconds) {
  AdvItemMachineData& d = *entityData;
  if (GetInItemCount() <= 0) return;
  Shake(elapseSeconds);
  // Once below zero, the countdown has the interval added to it, not set, so late frames don't
  // slow the rate: 0.5 on a rest of -0.01 leaves 0.49. At most one item goes per frame, and the
  // countdown stands still while the input is empty or the output full.
  if (d.currCostCd >= 0.0f) {
    d.currCostCd -= elapseSeconds;
    return;
  }
  d.currCostCd += d.costIntervalTime;
  AreaItemRenderData* record = entityInItemsRenderer->PopItemRenderData(ConfigPB::NorItem, false);
  if (record) {
    WorkstationScene::FlyFromCurrent(*record, ItemPosRotInfo(outPutStartPos), kConsumeFlyTime);
    record->bFlyEndDel = true;
    // It flies on in the output renderer but is still a normal item, so GetOutItemCount doesn't
    // count it.
    entityOutItemsRenderer->PushItemRenderData(record);
  }
  // With outNeedCostCount 3 the count goes 1, 2, and the third item resets it and makes an output
  // due; at 1 or less every item does so.
  if (d.currCostCount + 1 >= d.outNeedCostCount) {
    d.currCostCount = 0;
    d.bCanCreateOut = true;
  } else {
    ++d.currCostCount;
  }
  d.nextDownCd = kSettleDelay;
  if (GetInItemCount() == 0) WorkstationScene::SetShown(d.tsNoInItemTip, true);
}

void AdvItemMachineLogic::Create() {
  AdvItemMachineData& d = *entityData;
  const int n = GetOutItemCount();
  const int capacity = Capacity();
  bool created = false;
  if (d.bCanCreateOut && n < capacity) {
    d.bCanCreateOut = false;
    // The count is also the index of the next cell: with 3 items out, the new one goes to cell 3.
    const ItemPosRotInfo& cell = d.arrOutPutPos[n];
    AreaItemRenderData* record = WorkstationScene::NewItem(AreaId(), ConfigPB::AdvItem,
                                                           ItemPosRotInfo(outPutStartPos), cell);
    record->flyAllTime = glm::distance(outPutStartPos, cell.pos) * d.flySpeed;
    entityOutItemsRenderer->PushItemRenderData(record);
    created = true;
  }
  // Rest the body when the output is full: the due item found no room, or this one filled it.
  if (d.bCanCreateOut || (created && n + 1 >= capacity)) StopShake();
}

// Hands over at most one item per frame; the taker's own check sets the pace. The freed cell also
// lets Consume run again.
void AdvItemMachineLogic::Give() {
  AdvItemMachineData& d = *entityData;
  if (GetOutItemCount() <= 0 || !d.playerTaker ||
      !d.playerTaker->CheckAddItemRenderData(ConfigPB::AdvItem)) {
    return;
  }
  d.playerTaker->AddItemRenderData(
      entityOutItemsRenderer->PopItemRenderData(ConfigPB::AdvItem, true), 0);
  WorkstationScene::SetShown(d.tsFullTip, false);
}

void AdvItemMachineLogic::Shake(float elapseSeconds) {
  float& z = entityInItemsRenderer->rot.z;
  z += currShakeSpeed * elapseSeconds;
  // The sign test turns the swing only on its way outward; without it, a step past the limit could
  // flip the speed every frame. At the default speed one sweep takes 0.0349 / 0.5236, about 0.067
  // s.
  if ((z > shakeZMax && currShakeSpeed > 0.0f) || (z < shakeZMin && currShakeSpeed < 0.0f)) {
    currShakeSpeed = -currShakeSpeed;
  }
  ApplyBodyAngles();
}

void AdvItemMachineLogic::StopShake() {
  WorkstationScene::SetShown(entityData->tsFullTip, true);
  entityInItemsRenderer->rot.z = 0.0f;
  ApplyBodyAngles();
}

void AdvItemMachineLogic::ApplyBodyAngles() {
  if (tsMapMianGb) tsMapMianGb->SetLocalEulerAngles(entityInItemsRenderer->rot * 180.0f);
}

void AdvItemMachineLogic::JoinPlayerGetOut(PlayerEntityLogic* player) {
  // The taker stored in entityData points to this member, so it stays valid while the machine
  // lives.
  m_playerTaker.Set(player);
  if (entityData) entityData->playerEntityLogic = player;
  JoinItemTaker(player ? &m_playerTaker : nullptr);
}

void AdvItemMachineLogic::LeavePlayerGetOut() {
  m_playerTaker.Set(nullptr);
  if (entityData) entityData->playerEntityLogic = nullptr;
  JoinItemTaker(nullptr);
}

void AdvItemMachineLogic::JoinItemTaker(IItemTaker* taker) {
  if (entityData) entityData->playerTaker = taker;
}

engine::Vector3 AdvItemMachineLogic::GetPutInPos() const {
  return m_putInParent ? m_putInParent->position() : engine::Vector3(0.0f);
}

int AdvItemMachineLogic::GetInItemCount() const {
  return entityInItemsRenderer ? entityInItemsRenderer->GetItemRenderCount(ConfigPB::NorItem) : 0;
}

int AdvItemMachineLogic::GetOutItemCount() const {
  return entityOutItemsRenderer ? entityOutItemsRenderer->GetItemRenderCount(ConfigPB::AdvItem) : 0;
}

}  // namespace game
