/*
 * Turns delivered goods into money at staffed seats. PushItemRenderData stacks an item in the
 * input column, WorkSeats lets each ready staff member use one up, MakeMoney lays bundles on the
 * grid or books overflow, and payout serves the taker at the pile. One renderer holds goods and
 * money together, told apart by item type, and each type's count is also the index of its next
 * cell. OnShow must set the cost type, cells and seats before deliveries or updates can work.
 */
#include "game/map/workstations/ItemHandlerLogic.h"

#include <algorithm>

#include "engine/framework/EventPool.h"
#include "engine/framework/ReferencePool.h"
#include "engine/scene/Transform.h"
#include "game/datatable/DTItem.h"
#include "game/datatable/DTPlayer.h"
#include "game/map/GuideGbMark.h"
#include "game/map/MapEntityMark.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/workstations/IMakerStaff.h"
#include "game/map/workstations/MakerStaffNeedCoffeeEvent.h"
#include "game/map/workstations/MoneyPileVisit.h"
#include "game/map/workstations/PlayerGetItemTrigger.h"
#include "game/map/workstations/PlayerPutItemTrigger.h"
#include "game/map/workstations/WorkstationGrid.h"
#include "game/map/workstations/WorkstationScene.h"
#include "game/player/EntityItemsRenderer.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/procedure/GameEntry.h"

namespace game {

ItemHandlerLogic::ItemHandlerLogic() = default;
ItemHandlerLogic::~ItemHandlerLogic() = default;

void ItemHandlerLogic::OnShow(const std::any& userData) {
  MapEntityLogicBase::OnShow(userData);
  entityData = std::dynamic_pointer_cast<ItemHandlerData>(m_entityData);
  if (!entityData || !entityData->posInfo) return;
  ItemHandlerData& d = *entityData;
  entityItemsRenderer = std::make_unique<EntityItemsRenderer>(AreaId());
  d.costItemType = d.posInfo->pitchcosttype();
  d.OneOutPutCount = d.posInfo->pitchpropcount();
  d.singleMoneyValue = d.posInfo->pitchmoneysinglevalue();
  m_pickUpInterval = DTPlayer::Instance()->GetTime(DTPlayer::DTPlayerValueKey::PickUpMoneyInterval);
  m_moneyCreateTime = DTPlayer::Instance()->GetTime(DTPlayer::DTPlayerValueKey::MoneyCreateAniTime);

  PlayerPutItemTrigger::Attach(WorkstationScene::Require(d, TransType::PlayerPutItemTrigger), this,
                               this);
  PlayerGetItemTrigger::Attach(WorkstationScene::Require(d, TransType::PlayerGetItemTrigger), this,
                               this);

  // Input column: one cell per stacked item, tilting left and right in turn.
  engine::Transform* inPos = WorkstationScene::Require(d, TransType::ItemInPos);
  const engine::Vector3 q = inPos->position();
  // Cell rotations are in radians, so the angle in degrees is converted.
  const float yaw =
      engine::Transform::ToEulerAngles(inPos->rotation()).y * WorkstationGrid::kPi / 180.0f;
  const ConfigPB::Item& item = DTItem::Instance()->GetItem(AreaId(), d.costItemType);
  const float h = item.size_size() > 2 ? item.size(2) : 0.0f;
  d.arrInItemPos.assign(ItemHandlerData::kInCellCount, ItemPosRotInfo());
  for (int j = 0; j < ItemHandlerData::kInCellCount; ++j) {
    d.arrInItemPos[j].pos = engine::Vector3(q.x, q.y + h * static_cast<float>(j), q.z);
    d.arrInItemPos[j].rot.y = yaw + (j % 2 == 0 ? -WorkstationGrid::kTilt : WorkstationGrid::kTilt);
  }
  d.mainGbPos = WorkstationScene::Require(d, TransType::EntityMainViewGB)->position();
  d.tsNoInItemTip = WorkstationScene::Require(d, TransType::NoInItemTip);
  // The first update with an empty column shows the tip again through IdleSeats.
  WorkstationScene::SetShown(d.tsNoInItemTip, false);
  d.tsWorkEffect = WorkstationScene::Find(d, TransType::ItemHandlerWorkEffect);
  WorkstationScene::SetShown(d.tsWorkEffect, false);

  WorkstationGrid::BuildRandomMoneyGrid(
      WorkstationGrid::ReadOutXYZ(*d.posInfo),
      WorkstationScene::Require(d, TransType::ItemOutPUtPlacePos)->position(),
      d.markInfo->outPutPosGap, d.arrOutPutPos);
  entityItemsRenderer->ReserveItems(ItemHandlerData::kInCellCount +
                                    static_cast<int>(d.arrOutPutPos.size()));

  // The seats; each maker staff member fills its slot when it is shown.
  d.arrMakerStaffSeat.clear();
  if (engine::Transform* seats = WorkstationScene::Find(d, TransType::MakerStaffPosParent)) {
    for (int i = 0; i < seats->childCount(); ++i) d.arrMakerStaffSeat.push_back(seats->GetChild(i));
  }
  // The empty slots must exist before the hook below runs: it may seat staff at once through
  // RefreshMakerStaff, and assigning afterwards would wipe them out.
  d.arrMakerStaffLogic.assign(d.arrMakerStaffSeat.size(), nullptr);
  if (s_seatStaffShower) {
    for (int i = 0; i < static_cast<int>(d.arrMakerStaffSeat.size()); ++i)
      s_seatStaffShower(*this, i, d.arrMakerStaffSeat[i]);
  }
}

void ItemHandlerLogic::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  MapEntityLogicBase::OnUpdate(elapseSeconds, realElapseSeconds);
  if (!entityData || !entityItemsRenderer) return;
  ItemHandlerData& d = *entityData;
  // Read once: when a seat uses the last item, the idle branch follows on the next frame.
  const int n = GetItemCount();
  // Seats wait until the delay is below zero, tested before this frame's time is taken off. A
  // delay of 0.25 with frames of 0.1 goes 0.15, 0.05, -0.05, and work starts in the fourth frame.
  if (n > 0 && d.bFirstItemFlyTime < 0.0f) WorkSeats(elapseSeconds);
  if (d.bFirstItemFlyTime >= 0.0f) d.bFirstItemFlyTime -= elapseSeconds;
  if (n == 0) IdleSeats();
  d.payout.Tick(elapseSeconds, m_pickUpInterval, *entityItemsRenderer, d.playerTaker,
                d.singleMoneyValue);
  entityItemsRenderer->UpdateItemRenderData(elapseSeconds);
}

void ItemHandlerLogic::WorkSeats(float elapseSeconds) {
  ItemHandlerData& d = *entityData;
  for (IMakerStaff* staff : d.arrMakerStaffLogic) {
    // Counted again for each seat, since the one before may have taken the last item. Stopping
    // before TryMake matters, as a success there adds a make interval to the countdown: with 2
    // items and 3 ready staff, the third is left untouched.
    if (GetItemCount() <= 0) break;
    if (staff && staff->TryMake(elapseSeconds)) {
      entityItemsRenderer->DelItemRenderData(d.costItemType, true);
      MakeMoney(d.OneOutPutCount);
    }
  }
}

void ItemHandlerLogic::IdleSeats() {
  ItemHandlerData& d = *entityData;
  WorkstationScene::SetShown(d.tsNoInItemTip, true);
  WorkstationScene::SetShown(d.tsWorkEffect, false);
  for (IMakerStaff* staff : d.arrMakerStaffLogic) {
    // Only working staff whose countdown has run out are told that the goods are gone; the others
    // are checked again next frame while the column stays empty.
    if (staff && staff->GetWorkerState() == WorkerState::Working && staff->MakeCd() <= 0.0f) {
      staff->RefreshHasItem(false, false);
    }
  }
}

void ItemHandlerLogic::MakeMoney(int count) {
  ItemHandlerData& d = *entityData;
  for (int i = 0; i < count; ++i) {
    // Counted anew for each bundle, because every push fills a cell. With 30 cells, 29 filled and
    // 3 bundles of value 5 due, one is laid and 10 goes to overflow, so the worth of bundles
    // without a cell is kept.
    const int m = GetMoneyCount();
    if (m >= static_cast<int>(d.arrOutPutPos.size())) {
      d.payout.moneyOverflowValue += d.singleMoneyValue;
      continue;
    }
    const ItemPosRotInfo& cell = d.arrOutPutPos[m];
    ItemPosRotInfo start(cell.pos);
    start.scale = kMoneyStartScale;  // the stack grows it into view
    AreaItemRenderData* record = WorkstationScene::NewItem(AreaId(), ConfigPB::Money, start, cell);
    record->flyAllTime = m_moneyCreateTime;
    entityItemsRenderer->PushItemRenderData(record);
  }
}

void ItemHandlerLogic::PushItemRenderData(AreaItemRenderData* record, bool bIsPlayerPush) {
  if (!record) return;
  if (!entityData || !entityItemsRenderer) {
    engine::ReferencePool::Release(record);
    return;
  }
  ItemHandlerData& d = *entityData;
  const int n = GetItemCount();
  // The first item onto an empty column restarts the delay, so seats don't use it before it has
  // had time to arrive.
  if (n == 0) {
    WorkstationScene::SetShown(d.tsNoInItemTip, false);
    WorkstationScene::SetShown(d.tsWorkEffect, true);
    d.bFirstItemFlyTime = kFirstItemDelay;
  }
  if (n < ItemHandlerData::kInCellCount) {
    const ItemPosRotInfo& target = d.arrInItemPos[n];
    const engine::Vector3 s = record->currPosRot.pos;
    record->bBezierFly = true;
    // The arc's middle point lies halfway between the ends and 1 above the higher one: between
    // heights 1 and 2.4 it is at 3.4.
    record->middlePos =
        engine::Vector3((s.x + target.pos.x) * 0.5f, std::max(s.y, target.pos.y) + 1.0f,
                        (s.z + target.pos.z) * 0.5f);
    WorkstationScene::FlyFromCurrent(*record, target, kDeliveryFlyTime);
  } else {
    // The column is full: the item flies onto the top and is lost.
    record->bBezierFly = false;
    record->bFlyEndDel = true;
    WorkstationScene::FlyFromCurrent(*record, d.arrInItemPos[ItemHandlerData::kInCellCount - 1],
                                     kDeliveryFlyTime);
  }
  entityItemsRenderer->PushItemRenderData(record);
  if (bIsPlayerPush) PointGuideAtNeedCoffee();
}

// Picks the first seated staff member waiting for coffee and stops there, so one push gives at
// most one mark and one event. The event is fired even when no mark could be set, and its
// entityLogic may then be null.
void ItemHandlerLogic::PointGuideAtNeedCoffee() {
  for (IMakerStaff* staff : entityData->arrMakerStaffLogic) {
    if (!staff || staff->GetWorkerState() != WorkerState::NeedCoffee) continue;
    EntityLogic* logic = staff->StaffEntityLogic();
    if (MapEntityMgr* mgr = MapEntityMgr::Instance(); mgr && logic) {
      mgr->AddGuideMarkGB(MarkType::NeedCoffeeStaff, logic->gameObject());
    }
    auto* e = engine::ReferencePool::Acquire<MakerStaffNeedCoffeeEvent>();
    e->entityLogic = logic;
    GameEntry::Event().FireNow(this, e);
    return;
  }
}

void ItemHandlerLogic::RefreshMakerStaff(IMakerStaff* staff, int index) {
  if (!entityData || index < 0) return;
  auto& seats = entityData->arrMakerStaffLogic;
  // A seat beyond the known ones grows the list: index 4 on 2 slots gives 5, with 2 and 3 null. A
  // null staff empties the slot.
  if (index >= static_cast<int>(seats.size())) seats.resize(index + 1, nullptr);
  seats[index] = staff;
}

int ItemHandlerLogic::GetItemCount() const {
  return entityItemsRenderer && entityData
             ? entityItemsRenderer->GetItemRenderCount(entityData->costItemType)
             : 0;
}

int ItemHandlerLogic::GetMoneyCount() const {
  return entityItemsRenderer ? entityItemsRenderer->GetItemRenderCount(ConfigPB::Money) : 0;
}

ConfigPB::ItemType ItemHandlerLogic::GetCostItemType() const {
  return entityData ? entityData->costItemType : ConfigPB::NorItem;
}

const std::vector<engine::ObjectRef<IMakerStaff>>& ItemHandlerLogic::GetArrMakerStaffLogic() const {
  // Static, so the returned reference stays valid when there is no data.
  static const std::vector<engine::ObjectRef<IMakerStaff>> kNone;
  return entityData ? entityData->arrMakerStaffLogic : kNone;
}

int ItemHandlerLogic::CollectMoney() {
  if (!entityData || !entityItemsRenderer) return 0;
  ItemHandlerData& d = *entityData;
  // The sum must be taken before the money is cleared: 4 bundles of 5 and an overflow of 10 return
  // 30. Nothing is credited here; that is left to the caller.
  const int value = d.payout.moneyOverflowValue + GetMoneyCount() * d.singleMoneyValue;
  d.payout.moneyOverflowValue = 0;
  entityItemsRenderer->DelItemTypeAllRenderData(ConfigPB::Money);
  return value;
}

void ItemHandlerLogic::JoinPlayerGetOut(PlayerEntityLogic* player) {
  JoinMoneyPile(entityData.get(), m_playerTaker, player);
}

void ItemHandlerLogic::LeavePlayerGetOut() {
  LeaveMoneyPile(entityData.get(), m_playerTaker);
}

void ItemHandlerLogic::JoinItemTaker(IItemTaker* taker) {
  if (entityData) entityData->playerTaker = taker;
}

}  // namespace game
