/*
 * Runs the pay point that opens one half of an area, normal or advanced. Init restores saved
 * progress or removes the object if that half is already open. While a player stands still in the
 * trigger, each physics step pays towards needCount: gold for the advanced half, carried items for
 * the normal one. Each payment goes to both the stored progress and currUsedCount, which the view
 * is drawn from. Once the price is met, UnLock opens the area, destroys the object and reports the
 * event.
 */
#include "game/map/AreaUnlockBev.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DTPlayer.h"
#include "game/device/Native.h"
#include "game/device/SoundExtension.h"
#include "game/map/MapEntityMgr.h"
#include "game/map/MapUnLockUiBev.h"
#include "game/player/AreaItemRenderData.h"
#include "game/player/EntityItemsRenderer.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameEntry.h"

namespace game {
namespace {

// Prefers the progress reached through the map registry and falls back to the player data; null
// when neither exists, which callers must check.
PosUnlockDataMgr* PosUnlock() {
  if (MapEntityMgr* mgr = MapEntityMgr::Instance()) return &mgr->PosUnlock();
  if (PlayerDataMgr* data = PlayerDataMgr::Instance()) return &data->PosUnlockDataMgr();
  return nullptr;
}

}  // namespace

AreaUnlockBev::AreaUnlockBev() = default;
AreaUnlockBev::~AreaUnlockBev() = default;

std::string AreaUnlockBev::FormatMoney(long long money) {
  return MapUnLockUiBev::FormatMoney(money);
}

void AreaUnlockBev::Init() {
  const PosUnlockDataMgr* unlock = PosUnlock();
  if (!unlock) {
    engine::Log::Error("AreaUnlockBev {}: the unlock progress is not loaded", areaIndex);
    return;
  }
  if (unlock->IsUnlockArea(areaIndex, bIsAdv)) {
    engine::Scene::Destroy(gameObject());
    return;
  }
  gameObject()->SetActive(true);
  const ConfigPB::AreaInfo& info = DTAreaInfo::Instance()->GetAreaInfo(areaIndex);
  needCount = bIsAdv ? info.advareaunlockcoset() : info.norareaunlockcost();
  // The items handed in come from the area before, so they are drawn with its renderers.
  if (!bIsAdv)
    entityItemsRenderer = std::make_unique<EntityItemsRenderer>(std::max(0, areaIndex - 1));
  // Only the normal half takes items, so only it needs the give cadence.
  if (!bIsAdv) {
    if (const DTPlayer* player = DTPlayer::Instance())
      itemCollectInterval =
          static_cast<float>(player->GetInt(DTPlayer::DTPlayerValueKey::PlayerGiveItemSpeed)) *
          0.001f;
    else
      engine::Log::Error("AreaUnlockBev {}: the player table is not loaded", areaIndex);
  }
  // Zero lets the first item go over without a wait.
  itemCollectCd = 0.0f;
  // Resumes from what was paid earlier, so a half-paid area keeps its progress.
  currUsedCount = unlock->GetUnlockAreaUsedCount(areaIndex, bIsAdv);
  RefreshView();
}

// A price of 0 shows as fully paid, which also avoids dividing by zero.
void AreaUnlockBev::RefreshView() {
  if (progressImg)
    progressImg->SetFillAmount(
        needCount > 0 ? static_cast<float>(currUsedCount) / static_cast<float>(needCount) : 1.0f);
  if (remainingCount)
    remainingCount->SetText(FormatMoney(static_cast<long long>(needCount) - currUsedCount));
  RefreshProgressView();
}

void AreaUnlockBev::RefreshProgressView() {
  const size_t s = listProgressViewGB.size();
  if (s == 0) return;
  const float paid =
      needCount > 0 ? static_cast<float>(currUsedCount) / static_cast<float>(needCount) : 1.0f;
  // The comparison is strict: with four stages, a paid share of 0.5 turns on just the first, and
  // 0.6 the first two.
  for (size_t i = 0; i < s; ++i)
    if (engine::GameObject* stage = listProgressViewGB[i])
      stage->SetActive(paid > static_cast<float>(i + 1) / static_cast<float>(s));
}

void AreaUnlockBev::Update(float deltaTime) {
  // Moves the handed-over items along their flight; the advanced half has no renderer.
  if (entityItemsRenderer) entityItemsRenderer->OnUpdate(deltaTime, deltaTime);
}

void AreaUnlockBev::OnDestroy() {
  // The delayed call captures this, so it must not outlive the component.
  if (m_unlockTween.IsActive()) m_unlockTween.Kill();
}

void AreaUnlockBev::OnTriggerStay(engine::Collider* other) {
  if (!other || !other->gameObject()) return;
  if (auto* player = other->gameObject()->GetComponent<PlayerEntityLogic>())
    PlayerStay(*player, engine::Time::fixedDeltaTime());
}

void AreaUnlockBev::PlayerStay(PlayerEntityLogic& player, float deltaTime) {
  // m_unlocking blocks further payment during the delay before UnLock and after it has run.
  if (m_unlocking || IsDestroyed() || !gameObject()->activeInHierarchy()) return;
  if (player.IsMoving() || player.InGuide) return;
  if (bIsAdv)
    StayGold(deltaTime);
  else
    StayItems(player, deltaTime);
}

void AreaUnlockBev::StayGold(float deltaTime) {
  PlayerDataMgr* data = PlayerDataMgr::Instance();
  PosUnlockDataMgr* unlock = PosUnlock();
  if (!data || !unlock) return;
  NormalDataMgr& normal = data->NormalDataMgr();
  // Nothing left to pay (a price of 0): open it.
  if (currUsedCount >= needCount) {
    UnLock();
    return;
  }
  // The small bias keeps a product that is whole on paper (0.02 / 1.5 x 150 = 2) from
  // truncating one below it through float rounding.
  const float share = deltaTime / kGoldDrainSeconds * static_cast<float>(needCount);
  // At least 1 per step, so a small price still drains: a share of 0.4 would otherwise truncate to
  // 0 and never pay.
  const int perStep = std::max(1, static_cast<int>(share + 1e-3f));
  // Capped by what is still owed and by the player's gold, so currUsedCount cannot pass needCount
  // and the equality test below is enough to unlock.
  const int amount = std::min({needCount - currUsedCount, perStep, normal.GetGold()});
  // The gold is taken before progress is recorded, so a refused charge leaves the progress
  // unchanged.
  if (amount <= 0 || !normal.CostGold(amount)) return;
  unlock->AddAreaUnlockUsed(areaIndex, bIsAdv, amount);
  Native::Vibrate_PlaySound_interval(kPaySoundId, kVibrateInterval, kVibrateSeconds);
  currUsedCount += amount;
  RefreshView();
  if (currUsedCount == needCount) UnLock();
}

void AreaUnlockBev::StayItems(PlayerEntityLogic& player, float deltaTime) {
  if (itemCollectCd > 0.0f) {
    itemCollectCd -= deltaTime;
    return;
  }
  // Reached when nothing is left to pay on arrival, as with a price of 0 or progress saved as
  // complete.
  if (currUsedCount >= needCount) {
    if (!m_unlocking) UnLock();
    return;
  }
  // Adding instead of assigning carries the overshoot into the next wait. With a 0.05 s interval
  // and 0.02 s steps, the cooldown falls to -0.01 and then becomes 0.04, which keeps the average
  // pace. The wait is charged even when the player has no item to give.
  itemCollectCd += itemCollectInterval;
  if (player.GetItemRenderDataCount(ConfigPB::AdvItem) <= 0) return;
  HandOverItem(player);
  if (currUsedCount >= needCount) {
    // Set before the delay starts, so PlayerStay takes no more items while the last one is still
    // flying.
    m_unlocking = true;
    m_unlockTween = GameEntry::Tween().DelayedCall(kUnlockDelay, [this] { UnLock(); });
  }
}

void AreaUnlockBev::HandOverItem(PlayerEntityLogic& player) {
  AreaItemRenderData* record = player.PopAreaItemRenderData(ConfigPB::AdvItem);
  // Nothing was popped, so no progress may be counted.
  if (!record) return;
  PosUnlockDataMgr* unlock = PosUnlock();
  if (unlock) unlock->AddAreaUnlockUsed(areaIndex, bIsAdv, 1);
  ++currUsedCount;
  // Flies to the point in 0.2 s keeping its rotation, and vanishes there.
  record->RefreshTarget(ItemPosRotInfo(transform()->position(), record->currPosRot.rot));
  record->flyAllTime = kItemFlySeconds;
  record->bFlyEndDel = true;
  // The record now belongs to this point's renderer, which Init creates for the normal half.
  entityItemsRenderer->PushItemRenderData(record);
  // The last advanced item gone: the player lays out what it still carries and its cups.
  if (player.GetItemRenderDataCount(ConfigPB::AdvItem) == 0) player.RefreshCoffeeAndItemAttach();
  Native::Vibrate_PlaySound_interval(kPaySoundId, kVibrateInterval, kVibrateSeconds);
  RefreshView();
}

void AreaUnlockBev::UnLock() {
  m_unlocking = true;
  // Drops the handle of the delayed call, which may be the very caller, so OnDestroy does not try
  // to kill it.
  m_unlockTween = engine::Tween();
  if (IsDestroyed()) return;
  // Progress is marked unlocked before the map opens the area, and before the unlock count is read
  // for the report below.
  if (PosUnlockDataMgr* unlock = PosUnlock()) unlock->UnlockArea(areaIndex, bIsAdv);
  if (MapEntityMgr* mgr = MapEntityMgr::Instance())
    mgr->UnlockArea(areaIndex, bIsAdv);
  else
    engine::Log::Error("AreaUnlockBev {}: no map registry to open the area", areaIndex);
  engine::Scene::Destroy(gameObject());
  SoundExtension::PlaySound(kUnlockSoundId);
  if (ZebSDKMgr* sdk = ZebSDKMgr::instance) {
    sdk->LogEvent_UnlockArea(areaIndex, bIsAdv);
    const PosUnlockDataMgr* unlock = PosUnlock();
    // Encodes area and half in one number: area 3 reports 400 for the normal half and 450 for the
    // advanced one.
    const int32_t maxLevel = areaIndex * 100 + (bIsAdv ? 150 : 100);
    const int32_t userLevel = unlock ? unlock->GetUnLockPosCount() : 0;
    sdk->UserProfileSet({{"MaxLevel", engine::AnalyticsValue(maxLevel)},
                         {"UserLevel", engine::AnalyticsValue(userLevel)}},
                        0.0f);
  }
}

}  // namespace game
