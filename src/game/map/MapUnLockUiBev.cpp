/*
 * Runs one unlock point from set-up to the finished unlock. Init reads the target's row and picks
 * the ad or the gold branch; from then on bIsADUnlock steers the trigger, progress and per-frame
 * code. Enter and stay callbacks act on the player alone: entering stores the spot to send the
 * player back to, and each stay step advances either the ad wait or the payment. Both branches end
 * in UnLock, which takes effect once per point. PlayerEnter must run before PlayerStay, since
 * MovePlayerOut may use the spot it stores.
 */
#include "game/map/MapUnLockUiBev.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdMgr.h"
#include "game/ads/AdRewardedVideoAvailableEvent.h"
#include "game/ads/InterstitialAdMgr.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/datatable/DTAreaPos.h"
#include "game/datatable/DTLocalization.h"
#include "game/datatable/DataTableComponent.h"
#include "game/device/Native.h"
#include "game/map/MapEntityMgr.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameEntry.h"

namespace game {
namespace {

// The map registry's unlock data comes first and the player data's is the fallback. The result is
// null when neither manager exists, so callers have to test it.
PosUnlockDataMgr* PosUnlock() {
  if (MapEntityMgr* mgr = MapEntityMgr::Instance()) return &mgr->PosUnlock();
  if (PlayerDataMgr* data = PlayerDataMgr::Instance()) return &data->PosUnlockDataMgr();
  return nullptr;
}

NormalDataMgr* Normal() {
  PlayerDataMgr* data = PlayerDataMgr::Instance();
  return data ? &data->NormalDataMgr() : nullptr;
}

bool PlayerOwnsNoAds() {
  const NormalDataMgr* normal = Normal();
  return normal && normal->IsNoAds();
}

// Without a localization table the key itself is returned, so a label still shows something.
std::string GlobalText(const std::string& key) {
  const DataTableComponent* tables = GameEntry::DataTable();
  const DTLocalization* texts = tables ? tables->DTLocalization() : nullptr;
  return texts ? texts->GetString(ConfigPB::Global, key) : key;
}

void SetUnlockUiIng(bool value) {
  if (InterstitialAdMgr* ads = InterstitialAdMgr::Instance) ads->isMapUnlockUI_ing(value);
}

void SetActive(engine::GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

PlayerEntityLogic* PlayerOf(engine::Collider* other) {
  if (!other || !other->gameObject()) return nullptr;
  return other->gameObject()->GetComponent<PlayerEntityLogic>();
}

}  // namespace

// m_self is a shared slot holding this pointer. An ad callback keeps the slot alive, and OnDestroy
// and the destructor null its content, so a late callback can tell that the point is gone.
MapUnLockUiBev::MapUnLockUiBev() : m_self(std::make_shared<MapUnLockUiBev*>(this)) {}

MapUnLockUiBev::~MapUnLockUiBev() {
  *m_self = nullptr;
}

// The largest unit is tested first and one decimal is kept: 12345 gives "12.3k". Values below
// 1000, negative ones included, are printed unchanged.
std::string MapUnLockUiBev::FormatMoney(long long money) {
  if (money > 999999999) return fmt::format("{:.1f}b", static_cast<float>(money) / 1e9f);
  if (money > 999999) return fmt::format("{:.1f}m", static_cast<float>(money) / 1e6f);
  if (money < 1000) return std::to_string(money);
  return fmt::format("{:.1f}k", static_cast<float>(money) / 1000.0f);
}

const ConfigPB::AreaPos& MapUnLockUiBev::TargetRow() const {
  return DTAreaPos::Instance()->GetAreaPos(targetPosId);
}

// --- set-up ---

void MapUnLockUiBev::Init() {
  const ConfigPB::AreaPos& row = TargetRow();
  // Fewer than two entries: the position is open from the start and needs no point.
  if (row.unlockcost_size() < 2) {
    gameObject()->SetActive(false);
    return;
  }
  gameObject()->SetActive(true);
  // The first cost entry selects the kind: 1 is an ad point, anything else a gold point whose
  // price is the second entry. The size test above guarantees that both exist.
  bIsADUnlock = row.unlockcost(0) == 1;
  if (tPosTip) {
    tPosTip->gameObject()->SetActive(!row.unlocktip().empty());
    if (!row.unlocktip().empty()) tPosTip->SetText(GlobalText(row.unlocktip()));
  }
  if (bIsADUnlock)
    InitAdPoint();
  else
    InitGoldPoint();
}

void MapUnLockUiBev::InitAdPoint() {
  if (remainingGold) remainingGold->SetText(GlobalText("FREE"));
  RefreshAdCanPlay();
  SetProgress(0.0f);
  if (goldUnLockInfo.imgCost) goldUnLockInfo.imgCost->gameObject()->SetActive(false);
  // The flag keeps a repeated Init from subscribing twice. The handler captures this, so
  // Unsubscribe has to run before the point goes away.
  if (!bRegisterAdCanPlay && GameEntry::Services().event) {
    m_adAvailableHandler = GameEntry::Event().Subscribe(
        AdRewardedVideoAvailableEvent::EventId, [this](void*, const engine::GameEventArgs&) {
          if (!PlayerOwnsNoAds()) RefreshAdCanPlay();
        });
    bRegisterAdCanPlay = true;
  }
}

void MapUnLockUiBev::InitGoldPoint() {
  SetActive(adUnLockInfo.gbPlayAd, false);
  SetActive(adUnLockInfo.gbNoAdTip, false);
  if (goldUnLockInfo.imgCost) goldUnLockInfo.imgCost->gameObject()->SetActive(true);
  goldUnLockInfo.needGold = TargetRow().unlockcost(1);
  const PosUnlockDataMgr* unlock = PosUnlock();
  // Gold paid earlier for this position is loaded back, so the text and the bar start from the
  // remaining price.
  goldUnLockInfo.currUseGold = unlock ? unlock->GetPosUseGold(targetPosId) : 0;
  RefreshGoldView();
}

void MapUnLockUiBev::RefreshGoldView() {
  if (remainingGold)
    remainingGold->SetText(
        FormatMoney(static_cast<long long>(goldUnLockInfo.needGold) - goldUnLockInfo.currUseGold));
  // With 300 of 1200 paid the text reads "900" and the bar stands at 0.25. A price of 0 shows a
  // full bar instead of dividing by zero.
  SetProgress(goldUnLockInfo.needGold > 0 ? static_cast<float>(goldUnLockInfo.currUseGold) /
                                                static_cast<float>(goldUnLockInfo.needGold)
                                          : 1.0f);
}

void MapUnLockUiBev::SetProgress(float amount) {
  if (progressImg) progressImg->SetFillAmount(amount);
}

void MapUnLockUiBev::RefreshAdCanPlay() {
  // Each refresh, timed or triggered by the event, restarts the five-second wait that Update
  // counts.
  checkTime_RefreshAd = 0.0f;
  // The no-ads entitlement counts as an ad being ready, so StayAd can run its wait without asking
  // AdMgr.
  if (PlayerOwnsNoAds()) {
    bHasCanPlayAd = true;
    SetActive(adUnLockInfo.gbNoAdTip, false);
    SetActive(adUnLockInfo.gbPlayAd, true);
    return;
  }
  bHasCanPlayAd = AdMgr::instance && AdMgr::instance->IsRewardedVideoAvailable();
  SetActive(adUnLockInfo.gbNoAdTip, !bHasCanPlayAd);
  SetActive(adUnLockInfo.gbPlayAd, bHasCanPlayAd);
}

void MapUnLockUiBev::Del() {
  if (m_deleted) return;
  // Set before the clean-up, so a second Del returns at once and Payable refuses further payment.
  m_deleted = true;
  Unsubscribe();
  engine::Scene::Destroy(gameObject());
}

void MapUnLockUiBev::Unsubscribe() {
  if (!bRegisterAdCanPlay) return;
  bRegisterAdCanPlay = false;
  if (GameEntry::Services().event)
    GameEntry::Event().Unsubscribe(AdRewardedVideoAvailableEvent::EventId, m_adAvailableHandler);
}

// Covers destruction that did not come through Del; after Del, the repeated Unsubscribe does
// nothing.
void MapUnLockUiBev::OnDestroy() {
  Unsubscribe();
  *m_self = nullptr;
}

// --- per frame (ad points only) ---

void MapUnLockUiBev::Update(float deltaTime) {
  if (!bIsADUnlock || m_deleted) return;
  checkTime_RefreshAd += deltaTime;
  if (checkTime_RefreshAd > kRefreshAdInterval) RefreshAdCanPlay();
  if (!bHasCanPlayAd && adUnLockInfo.gbNoAdTip)
    adUnLockInfo.gbNoAdTip->transform()->Rotate(
        engine::Vector3(0.0f, 0.0f, kNoAdTipRotSpeed * deltaTime));
}

// --- trigger volume ---

bool MapUnLockUiBev::Payable() const {
  return !m_deleted && !m_unlocked && !IsDestroyed();
}

void MapUnLockUiBev::OnTriggerEnter(engine::Collider* other) {
  if (PlayerEntityLogic* player = PlayerOf(other)) PlayerEnter(player->transform()->position());
}

void MapUnLockUiBev::OnTriggerStay(engine::Collider* other) {
  if (PlayerEntityLogic* player = PlayerOf(other))
    PlayerStay(*player, engine::Time::fixedDeltaTime());
}

void MapUnLockUiBev::OnTriggerExit(engine::Collider*) {
  PlayerLeave();
}

void MapUnLockUiBev::PlayerEnter(const engine::Vector3& playerPos) {
  const engine::Vector3 u = transform()->position();
  // With the point at x = 10 and the player entering at x = 12, the stored x is 10 + 1.2 * 2 =
  // 12.4. Height is taken from the player unchanged.
  triggerEnterPos = engine::Vector3(u.x + kEnterPosPush * (playerPos.x - u.x), playerPos.y,
                                    u.z + kEnterPosPush * (playerPos.z - u.z));
}

void MapUnLockUiBev::PlayerStay(PlayerEntityLogic& player, float deltaTime) {
  if (!Payable() || !gameObject()->activeInHierarchy()) return;
  // Moving or being in a guide pauses the wait or the payment without resetting it; only leaving
  // or a finished ad clears the ad wait.
  if (player.IsMoving() || player.InGuide) return;
  SetUnlockUiIng(true);
  if (bIsADUnlock)
    StayAd(deltaTime);
  else
    StayGold(deltaTime);
}

void MapUnLockUiBev::PlayerLeave() {
  if (bIsADUnlock) {
    // Only the ad wait is lost on leaving. Paid gold stays recorded, so a gold point keeps its
    // bar.
    adUnLockInfo.currStayTime = 0.0f;
    SetProgress(0.0f);
  }
  SetUnlockUiIng(false);
}

void MapUnLockUiBev::StayAd(float deltaTime) {
  // isPlayingAd stops further stay steps from starting a second ad while one is running.
  if (!bHasCanPlayAd || isPlayingAd) return;
  Native::Vibrate_interval(kVibrateInterval, kVibrateSeconds);
  adUnLockInfo.currStayTime += deltaTime;
  SetProgress(adUnLockInfo.currStayTime / kAdStayTime);
  // The wait must be exceeded, not just reached: with steps of 0.25 s the totals are 0.25, 0.5,
  // 0.75 and 1.0, and the fourth step goes on.
  if (adUnLockInfo.currStayTime <= kAdStayTime) return;
  if (PlayerOwnsNoAds()) {
    UnLock();
    return;
  }
  PlayUnlockAd();
}

void MapUnLockUiBev::PlayUnlockAd() {
  if (!AdMgr::instance) {
    engine::Log::Error("MapUnLockUiBev {}: no ad manager to play the unlock ad", targetPosId);
    OnAdFinished(false);
    return;
  }
  // Set before the call because OnAdFinished clears it; set afterwards, it would stay true if the
  // result came back during the call.
  isPlayingAd = true;
  std::shared_ptr<MapUnLockUiBev*> self = m_self;
  AdMgr::instance->PlayAdReward(eAdName::UnlockStation, [self](bool success) {
    if (MapUnLockUiBev* point = *self) point->OnAdFinished(success);
  });
}

void MapUnLockUiBev::OnAdFinished(bool success) {
  // Success counts only while the point can still be unlocked. UnLock moves the player out itself,
  // so the other branch does it for the remaining cases.
  if (success && Payable())
    UnLock();
  else
    MovePlayerOut();
  // Standing on after a failed ad starts a fresh 0.8-second wait.
  adUnLockInfo.currStayTime = 0.0f;
  SetProgress(0.0f);
  RefreshAdCanPlay();
  isPlayingAd = false;
}

void MapUnLockUiBev::StayGold(float deltaTime) {
  NormalDataMgr* normal = Normal();
  PosUnlockDataMgr* unlock = PosUnlock();
  if (!normal || !unlock) return;
  GoldUnLockInfo& gold = goldUnLockInfo;
  // A price of 0 (or one already paid in full) has nothing left to drain: open it.
  if (gold.currUseGold >= gold.needGold) {
    UnLock();
    return;
  }
  // The small bias keeps a product that is whole on paper from truncating one below it.
  const float share = deltaTime * static_cast<float>(gold.needGold);
  // The added 1 keeps small prices moving. For 500 gold and a 0.02 s step the share is 10, so 11
  // is taken per step and the price is paid in 46 steps, about 0.92 s.
  const int perStep = static_cast<int>(share + 1e-3f) + 1;
  // Capping at the remaining price makes the last step land exactly on needGold, which the
  // equality test below relies on. Capping at the player's gold gives 0 for an empty purse, and
  // nothing happens.
  const int amount = std::min({gold.needGold - gold.currUseGold, perStep, normal->GetGold()});
  if (amount <= 0) return;
  // The player is charged first; if that is refused, no payment is recorded for the position.
  if (!normal->CostGold(amount)) return;
  unlock->AddPosUseGold(targetPosId, amount);
  gold.currUseGold += amount;
  RefreshGoldView();
  Native::Vibrate_interval(kVibrateInterval, kVibrateSeconds);
  if (gold.currUseGold == gold.needGold) UnLock();
}

// --- unlocking ---

void MapUnLockUiBev::UnLock() {
  if (m_unlocked) return;
  // Set before the calls below, so a nested or repeated call cannot unlock or report twice.
  m_unlocked = true;
  const ConfigPB::AreaPos& row = TargetRow();
  if (PosUnlockDataMgr* unlock = PosUnlock()) unlock->UnlockPos(targetPosId);
  if (MapEntityMgr* mgr = MapEntityMgr::Instance())
    mgr->UnLockPos(targetPosId);
  else
    engine::Log::Error("MapUnLockUiBev {}: no map registry to show the position", targetPosId);
  MovePlayerOut();
  SetUnlockUiIng(false);
  if (ZebSDKMgr* sdk = ZebSDKMgr::instance) {
    sdk->LogEvent_UnlockPos(row.areaid(), targetPosId, bIsADUnlock);
    const PosUnlockDataMgr* unlock = PosUnlock();
    // Read after UnlockPos has run above, so the reported level follows this unlock.
    const int32_t level = unlock ? unlock->GetUnLockPosCount() : 0;
    sdk->UserProfileSet({{"UserLevel", engine::AnalyticsValue(level)}}, 0.0f);
  }
}

void MapUnLockUiBev::MovePlayerOut() {
  const ConfigPB::AreaPos& row = TargetRow();
  // The fixed exit spot is used only if it is set and all three production values are 0; otherwise
  // the player returns to the pushed-out entry spot.
  const bool producesNothing =
      row.pitchspeed() == 0 && row.pitchmoneysinglevalue() == 0 && row.pitchcostcount() == 0;
  const engine::Vector3 target =
      unLockPlayerPos && producesNothing ? unLockPlayerPos->position() : triggerEnterPos;
  if (GamePlayMgr* play = GamePlayMgr::Instance())
    play->RefreshPlayerPos(target);
  else
    engine::Log::Warning("MapUnLockUiBev {}: no player to move out", targetPosId);
}

}  // namespace game
