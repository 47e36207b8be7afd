/*
 * Gathers money from the item handlers one area back and shows it as notes on a trolley, from
 * which it is paid out to a player. OnShow has to run first, because it creates the renderer, the
 * cells and the note value the other methods rely on. TrolleyTrigger calls CollectMoney, which
 * adds the handlers' money to payout.moneyOverflowValue; LayOutOverflow then turns whole note
 * values of that sum into drawn notes. OnUpdate runs the payout towards playerTaker and afterwards
 * advances the drawn items.
 */
#include "game/map/workstations/TrolleyLogic.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/datatable/DTPlayer.h"
#include "game/map/MapEntityMark.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/workstations/ItemHandlerLogic.h"
#include "game/map/workstations/MoneyPileVisit.h"
#include "game/map/workstations/PlayerGetItemTrigger.h"
#include "game/map/workstations/TrolleyTrigger.h"
#include "game/map/workstations/WorkstationGrid.h"
#include "game/map/workstations/WorkstationScene.h"
#include "game/player/EntityItemsRenderer.h"
#include "game/player/PlayerEntityLogic.h"

namespace game {

TrolleyLogic::TrolleyLogic() = default;
TrolleyLogic::~TrolleyLogic() = default;

void TrolleyLogic::OnShow(const std::any& userData) {
  MapEntityLogicBase::OnShow(userData);
  entityData = std::dynamic_pointer_cast<TrolleyData>(m_entityData);
  // Without posInfo this stops with entityData set but no cells built, which is why OnUpdate tests
  // the renderer as well.
  if (!entityData || !entityData->posInfo) return;
  TrolleyData& d = *entityData;
  entityItemsRenderer = std::make_unique<EntityItemsRenderer>(AreaId());
  m_pickUpInterval = DTPlayer::Instance()->GetTime(DTPlayer::DTPlayerValueKey::PickUpMoneyInterval);
  d.singleMoneyValue = d.posInfo->pitchmoneysinglevalue();
  PlayerGetItemTrigger::Attach(WorkstationScene::Require(d, TransType::PlayerGetItemTrigger), this,
                               this);
  // The confirm point is optional, unlike the sub-points fetched with Require. Its trigger learns
  // here which trolley to call.
  if (engine::Transform* confirm = WorkstationScene::Find(d, TransType::TrolleyCollectConfirmUi)) {
    if (auto* trigger = confirm->gameObject()->GetComponent<TrolleyTrigger>()) {
      trigger->trolleyLogic = this;
    }
  }
  WorkstationGrid::BuildTrolleyMoneyGrid(
      WorkstationGrid::ReadOutXYZ(*d.posInfo),
      WorkstationScene::Require(d, TransType::ItemOutPUtPlacePos)->position(),
      d.markInfo->outPutPosGap, d.markInfo->GetDir(DirType::ItemOutPos), d.arrOutPutPos);
  entityItemsRenderer->ReserveItems(static_cast<int>(d.arrOutPutPos.size()));
}

void TrolleyLogic::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  MapEntityLogicBase::OnUpdate(elapseSeconds, realElapseSeconds);
  if (!entityData || !entityItemsRenderer) return;
  entityData->payout.Tick(elapseSeconds, m_pickUpInterval, *entityItemsRenderer,
                          entityData->playerTaker, entityData->singleMoneyValue);
  entityItemsRenderer->UpdateItemRenderData(elapseSeconds);
}

void TrolleyLogic::CollectMoney() {
  m_handlers.clear();
  // Area 0 has no area before it, so the list stays empty there and only overflow already held is
  // laid out.
  if (MapEntityMgr* mgr = MapEntityMgr::Instance(); mgr && AreaId() >= 1) {
    for (EntityLogic* logic :
         mgr->GetAreaEntityTypeLogics(AreaId() - 1, false, EntityType::ItemHandler)) {
      if (auto* handler = dynamic_cast<ItemHandlerLogic*>(logic)) m_handlers.push_back(handler);
    }
  }
  CollectMoney(m_handlers);
}

void TrolleyLogic::CollectMoney(const std::vector<ItemHandlerLogic*>& handlers) {
  if (!entityData) return;
  for (ItemHandlerLogic* handler : handlers) {
    // Adds to the value still held, so a remainder from an earlier collection counts towards the
    // next notes.
    if (handler) entityData->payout.moneyOverflowValue += handler->CollectMoney();
  }
  LayOutOverflow();
}

void TrolleyLogic::LayOutOverflow() {
  TrolleyData& d = *entityData;
  int& overflow = d.payout.moneyOverflowValue;
  if (overflow <= 0 || d.singleMoneyValue <= 0) return;
  // Only whole notes that fit are laid: with an overflow of 25, a note value of 10 and 60 cells, k
  // is 2 and 5 stays; with a single cell, k is 1 and 15 stays. The test above keeps the divisor
  // from being zero. With no cells k is 0, so the renderer is not touched.
  const int k = std::min(overflow / d.singleMoneyValue, static_cast<int>(d.arrOutPutPos.size()));
  overflow -= k * d.singleMoneyValue;
  // New notes take cells 0..k-1 again; what still lies on the trolley stays; the remainder is
  // paid at the next pay-out tick.
  for (int i = 0; i < k; ++i) {
    const ItemPosRotInfo& cell = d.arrOutPutPos[i];
    AreaItemRenderData* record =
        WorkstationScene::NewItem(AreaId(), ConfigPB::Money, ItemPosRotInfo(cell.pos), cell);
    entityItemsRenderer->PushItemRenderData(record);
  }
}

int TrolleyLogic::GetMoneyCount() const {
  return entityItemsRenderer ? entityItemsRenderer->GetItemRenderCount(ConfigPB::Money) : 0;
}

void TrolleyLogic::JoinPlayerGetOut(PlayerEntityLogic* player) {
  // entityData is null until OnShow has run, so the pointer passed on can be null.
  JoinMoneyPile(entityData.get(), m_playerTaker, player);
}

void TrolleyLogic::LeavePlayerGetOut() {
  LeaveMoneyPile(entityData.get(), m_playerTaker);
}

void TrolleyLogic::JoinItemTaker(IItemTaker* taker) {
  if (entityData) entityData->playerTaker = taker;
}

}  // namespace game
