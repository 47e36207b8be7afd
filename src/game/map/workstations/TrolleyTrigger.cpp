/*
 * Fills a progress image while the player stands in the volume, then lets the trolley collect,
 * after a rewarded ad or at once for owners of no-ads. OnTriggerStay counts currTime up to
 * totalTime and OnTriggerExit resets it. bHasCanPlayAd gates that count; it is refreshed in Start,
 * periodically in Update, on the ad-available event and after an ad's answer. The answer comes
 * through a callback, so isPlayingAd blocks a second request meanwhile and m_alive guards against
 * a trigger that has since been destroyed.
 */
#include "game/map/workstations/TrolleyTrigger.h"

#include "engine/core/Time.h"
#include "engine/framework/EventPool.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "game/ads/AdMgr.h"
#include "game/ads/AdRewardedVideoAvailableEvent.h"
#include "game/map/workstations/TrolleyLogic.h"
#include "game/map/workstations/WorkstationScene.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"

namespace game {

namespace {

bool OwnsNoAds() {
  PlayerDataMgr* data = PlayerDataMgr::Instance();
  return data && data->NormalDataMgr().IsNoAds();
}

PlayerEntityLogic* PlayerOf(engine::Collider* other) {
  return other ? other->gameObject()->GetComponentInParent<PlayerEntityLogic>() : nullptr;
}

}  // namespace

// The ad callback holds its own share of this flag, so it can still read it after the trigger is
// gone and return without touching any member.
TrolleyTrigger::~TrolleyTrigger() {
  *m_alive = false;
}

void TrolleyTrigger::Start() {
  SetFill(0.0f);
  currTime = 0.0f;
  WorkstationScene::SetShown(tfPlayAd, true);
  WorkstationScene::SetShown(tfNoAd, false);
  RefreshAdAvailable();
  if (!m_subscribed && GameEntry::Services().event) {
    GameEntry::Event().Subscribe(AdRewardedVideoAvailableEvent::EventId, this,
                                 &TrolleyTrigger::OnAdRewardedVideoAvailable);
    m_subscribed = true;
  }
}

void TrolleyTrigger::OnDestroy() {
  if (m_subscribed && GameEntry::Services().event) {
    GameEntry::Event().Unsubscribe(AdRewardedVideoAvailableEvent::EventId, this,
                                   &TrolleyTrigger::OnAdRewardedVideoAvailable);
  }
  m_subscribed = false;
}

void TrolleyTrigger::RefreshAdAvailable() {
  if (OwnsNoAds()) {
    // Owners of no-ads need no ad, so the point stays usable whatever AdMgr reports.
    bHasCanPlayAd = true;
  } else {
    bHasCanPlayAd = AdMgr::instance && AdMgr::instance->IsRewardedVideoAvailable();
  }
  WorkstationScene::SetShown(tfNoAd, !bHasCanPlayAd);
  WorkstationScene::SetShown(tfPlayAd, bHasCanPlayAd);
}

void TrolleyTrigger::OnAdRewardedVideoAvailable(void* /*sender*/,
                                                const AdRewardedVideoAvailableEvent& /*e*/) {
  if (!OwnsNoAds()) RefreshAdAvailable();
}

void TrolleyTrigger::Update(float deltaTime) {
  checkTime_RefreshAd += deltaTime;
  // The poll reads the entitlement afresh, so a change to it shows here without any event.
  if (checkTime_RefreshAd > kRefreshInterval) {
    checkTime_RefreshAd = 0.0f;
    RefreshAdAvailable();
  }
  if (!bHasCanPlayAd && tfNoAd) {
    WorkstationScene::SetShown(tfNoAd, true);
    engine::Vector3 angles = tfNoAd->localEulerAngles();
    angles.z += kNoAdSpinDegreesPerSecond * deltaTime;
    tfNoAd->SetLocalEulerAngles(angles);
  }
}

void TrolleyTrigger::OnTriggerStay(engine::Collider* other) {
  PlayerEntityLogic* player = PlayerOf(other);
  // currTime stays at totalTime once the wait is complete, so this test allows one request per
  // visit; leaving the volume rearms it.
  if (!player || !bHasCanPlayAd || isPlayingAd || currTime >= totalTime) return;
  currTime += engine::Time::fixedDeltaTime();
  SetFill(totalTime > 0.0f ? currTime / totalTime : 1.0f);
  if (currTime < totalTime) return;
  if (onPlayAdPlayerPos) {
    // The player is placed on the marker's x and z but at height 0, before the ad or the
    // collection begins.
    const engine::Vector3 p = onPlayAdPlayerPos->position();
    player->RefreshPos(engine::Vector3(p.x, 0.0f, p.z));
  }
  if (OwnsNoAds()) {
    OnSuccess();
    return;
  }
  if (!AdMgr::instance) return;
  // Set before the call: if the answer came inside it, a later assignment would overwrite the
  // callback's reset and leave the trigger blocked.
  isPlayingAd = true;
  std::shared_ptr<bool> alive = m_alive;
  AdMgr::instance->PlayAdReward(eAdName::ColloctGold, [this, alive](bool success) {
    if (!*alive) return;
    if (success) OnSuccess();
    RefreshAdAvailable();
    isPlayingAd = false;
  });
}

void TrolleyTrigger::OnTriggerExit(engine::Collider* other) {
  if (!PlayerOf(other)) return;
  currTime = 0.0f;
  SetFill(0.0f);
}

// Leaves currTime alone, so a player who remains in the volume does not start a second collection.
void TrolleyTrigger::OnSuccess() {
  isPlayingAd = false;
  SetFill(0.0f);
  if (trolleyLogic) trolleyLogic->CollectMoney();
}

void TrolleyTrigger::SetFill(float amount) {
  if (progressImg) progressImg->SetFillAmount(amount);
}

}  // namespace game
