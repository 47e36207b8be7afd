/*
 * Produces money notes at a fixed interval, stacks them on a grid and pays them out to a player.
 * OnShow reads the timing, builds the cells and subscribes to upgrade events; RefreshBuff keeps
 * the note value and its text in step with the area's active upgrade. Each OnUpdate makes a note
 * if one is due, then runs the payout, then advances the drawn items. Once the grid is full,
 * production continues as plain value in payout.moneyOverflowValue. The event subscription ends in
 * OnRecycle or, at the latest, in the destructor.
 */
#include "game/map/workstations/VendingLogic.h"

#include <algorithm>

#include "engine/core/Format.h"
#include "engine/framework/EventPool.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Text.h"
#include "game/datatable/DTPlayer.h"
#include "game/map/MapEntityMark.h"
#include "game/map/workstations/MoneyPileVisit.h"
#include "game/map/workstations/PlayerGetItemTrigger.h"
#include "game/map/workstations/WorkstationGrid.h"
#include "game/map/workstations/WorkstationScene.h"
#include "game/player/EntityItemsRenderer.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/playerdata/BuffDataMgr.h"
#include "game/playerdata/PlayerDataBuffUpgradeEvent.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"

namespace game {

VendingLogic::VendingLogic() = default;
// The subscription names this object as its target, so it must not outlive it.
VendingLogic::~VendingLogic() {
  Unsubscribe();
}

std::string VendingLogic::ValueText(int value) {
  return engine::Format(kValueFormat, value);
}

void VendingLogic::OnShow(const std::any& userData) {
  MapEntityLogicBase::OnShow(userData);
  entityData = std::dynamic_pointer_cast<VendingData>(m_entityData);
  if (!entityData || !entityData->posInfo) return;
  VendingData& d = *entityData;
  entityItemsRenderer = std::make_unique<EntityItemsRenderer>(AreaId());
  m_pickUpInterval = DTPlayer::Instance()->GetTime(DTPlayer::DTPlayerValueKey::PickUpMoneyInterval);
  m_moneyCreateTime = DTPlayer::Instance()->GetTime(DTPlayer::DTPlayerValueKey::MoneyCreateAniTime);
  d.moneyCreatePos = WorkstationScene::Require(d, TransType::ItemOutPutStartPos)->position();
  // The table value is in thousandths of a second: 1500 becomes 1.5, the unit of elapseSeconds.
  d.outPutInterval = static_cast<float>(d.posInfo->pitchspeed()) * 0.001f;
  WorkstationScene::SetShown(WorkstationScene::Find(d, TransType::BuffTrigger), true);
  if (engine::Transform* valueTs = WorkstationScene::Find(d, TransType::VendingNowValue)) {
    d.text = valueTs->gameObject()->GetComponent<engine::Text>();
  }
  // Runs after the text lookup above, since it also writes the value into d.text.
  RefreshBuff();
  PlayerGetItemTrigger::Attach(WorkstationScene::Require(d, TransType::PlayerGetItemTrigger), this,
                               this);
  WorkstationGrid::BuildRandomMoneyGrid(
      WorkstationGrid::ReadOutXYZ(*d.posInfo),
      WorkstationScene::Require(d, TransType::ItemOutPUtPlacePos)->position(),
      d.markInfo->outPutPosGap, d.arrOutPutPos);
  entityItemsRenderer->ReserveItems(static_cast<int>(d.arrOutPutPos.size()));
  // The flag keeps a repeated OnShow without a recycle in between from subscribing twice.
  if (!m_subscribed) {
    GameEntry::Event().Subscribe(PlayerDataBuffUpgradeEvent::EventId, this,
                                 &VendingLogic::OnPlayerDataBuffUpgrade);
    m_subscribed = true;
  }
}

void VendingLogic::OnRecycle() {
  MapEntityLogicBase::OnRecycle();
  Unsubscribe();
}

// Can be called repeatedly, as OnRecycle and the destructor both do: the flag is cleared first and
// a second call returns at once. The event service is tested because it may already be gone at
// shutdown.
void VendingLogic::Unsubscribe() {
  if (!m_subscribed) return;
  m_subscribed = false;
  if (GameEntry::Services().event) {
    GameEntry::Event().Unsubscribe(PlayerDataBuffUpgradeEvent::EventId, this,
                                   &VendingLogic::OnPlayerDataBuffUpgrade);
  }
}

void VendingLogic::RefreshBuff() {
  if (!entityData) return;
  // Without player data the value stays as it was, 1 in fresh data, and the text still shows it.
  if (PlayerDataMgr* data = PlayerDataMgr::Instance()) {
    entityData->singleMoneyValue =
        data->BuffDataMgr().GetCurrActiveBuff(AreaId(), ConfigPB::BuffEffectVending).buffvalue();
  }
  if (entityData->text) entityData->text->SetText(ValueText(entityData->singleMoneyValue));
}

void VendingLogic::OnPlayerDataBuffUpgrade(void* /*sender*/,
                                           const PlayerDataBuffUpgradeEvent& /*e*/) {
  RefreshBuff();
}

void VendingLogic::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  MapEntityLogicBase::OnUpdate(elapseSeconds, realElapseSeconds);
  if (!entityData || !entityItemsRenderer) return;
  // Making comes before the payout tick, so a note finished in this frame already lies in the
  // renderer when the payout runs. Make stores no value in the note; the tick gets the value
  // current now, so it follows upgrades.
  Make(elapseSeconds);
  entityData->payout.Tick(elapseSeconds, m_pickUpInterval, *entityItemsRenderer,
                          entityData->playerTaker, entityData->singleMoneyValue);
  entityItemsRenderer->UpdateItemRenderData(elapseSeconds);
}

// Makes at most one note per call. The caller must have checked entityData and the renderer, which
// are used here without a test.
void VendingLogic::Make(float elapseSeconds) {
  VendingData& d = *entityData;
  if (d.outPutCD < 0.0f) return;
  d.outPutCD -= elapseSeconds;
  if (d.outPutCD >= 0.0f) return;
  // Adding the interval instead of assigning it carries the overshoot along and keeps the cadence
  // steady: with 0.01 left, a frame of 0.03 and an interval of 2, the countdown goes to -0.02 and
  // then 1.98.
  d.outPutCD += d.outPutInterval;
  // A frame longer than the interval would leave the countdown below zero, where it no longer
  // runs: restart it instead, so production never stalls.
  if (d.outPutCD < 0.0f) d.outPutCD = 0.0f;
  const int m = GetMoneyCount();
  // The number of notes lying there is also the index of the next cell, so a count equal to the
  // grid size means no cell is left. The note's worth is then added to the overflow instead of
  // being lost.
  if (m >= static_cast<int>(d.arrOutPutPos.size())) {
    d.payout.moneyOverflowValue += d.singleMoneyValue;
    return;
  }
  const ItemPosRotInfo& cell = d.arrOutPutPos[m];
  ItemPosRotInfo start(d.moneyCreatePos);
  start.scale = kMoneyStartScale;
  AreaItemRenderData* record = WorkstationScene::NewItem(AreaId(), ConfigPB::Money, start, cell);
  record->bBezierFly = true;
  // The curve's middle point lies halfway in x and z and 0.5 above the higher end: from height 1.0
  // to a cell at 0.4 it is at 1.5.
  record->middlePos =
      engine::Vector3((start.pos.x + cell.pos.x) * 0.5f, std::max(start.pos.y, cell.pos.y) + 0.5f,
                      (start.pos.z + cell.pos.z) * 0.5f);
  record->flyAllTime = m_moneyCreateTime;
  entityItemsRenderer->PushItemRenderData(record);
}

int VendingLogic::GetMoneyCount() const {
  return entityItemsRenderer ? entityItemsRenderer->GetItemRenderCount(ConfigPB::Money) : 0;
}

void VendingLogic::JoinPlayerGetOut(PlayerEntityLogic* player) {
  JoinMoneyPile(entityData.get(), m_playerTaker, player);
}

void VendingLogic::LeavePlayerGetOut() {
  LeaveMoneyPile(entityData.get(), m_playerTaker);
}

void VendingLogic::JoinItemTaker(IItemTaker* taker) {
  if (entityData) entityData->playerTaker = taker;
}

}  // namespace game
