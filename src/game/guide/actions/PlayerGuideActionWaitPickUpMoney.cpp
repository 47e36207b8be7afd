/*
 * Holds the graph until the money is collected, which either a balance check in OnStart or a later
 * event can establish. Both set the same flag, and OnUpdate polls it.
 */
#include "game/guide/actions/PlayerGuideActionWaitPickUpMoney.h"

#include "engine/bt/PortBinder.h"
#include "engine/framework/EventPool.h"
#include "game/datatable/DTPlayer.h"
#include "game/map/workstations/GuideMoneyPileEmptyEvent.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"

namespace game {

void PlayerGuideActionWaitPickUpMoney::DeclarePorts(engine::bt::PortBinder& p) {
  (void)p;
}

void PlayerGuideActionWaitPickUpMoney::OnStart() {
  PlayerDataMgr* data = PlayerDataMgr::Instance();
  DTPlayer* table = DTPlayer::Instance();
  // Covers a pile emptied before this task began, whose event will not come again. If either
  // manager is missing, only the event can end the wait.
  if (data && table &&
      data->NormalDataMgr().GetCompanyValue() >=
          table->GetInt(DTPlayer::DTPlayerValueKey::InitMoney))
    bPickUp = true;
  m_events = GameEntry::Services().event;
  if (m_events)
    m_events->Subscribe(GuideMoneyPileEmptyEvent::EventId, this,
                        &PlayerGuideActionWaitPickUpMoney::OnEvent);
}

void PlayerGuideActionWaitPickUpMoney::OnEvent(void*, const GuideMoneyPileEmptyEvent&) {
  bPickUp = true;
}

engine::bt::TaskStatus PlayerGuideActionWaitPickUpMoney::OnUpdate() {
  return bPickUp ? engine::bt::TaskStatus::Success : engine::bt::TaskStatus::Running;
}

void PlayerGuideActionWaitPickUpMoney::OnEnd() {
  // The saved pointer is compared before it is used, so a pool that is no longer the current
  // service is not called.
  if (m_events && m_events == GameEntry::Services().event)
    m_events->Unsubscribe(GuideMoneyPileEmptyEvent::EventId, this,
                          &PlayerGuideActionWaitPickUpMoney::OnEvent);
  m_events = nullptr;
}

PlayerGuideActionWaitPickUpMoney::~PlayerGuideActionWaitPickUpMoney() {
  OnEnd();
}

}  // namespace game
