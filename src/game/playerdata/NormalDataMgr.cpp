/*
 * Changes the gold balance and the no-ads flag directly in a record owned by the caller, and
 * passes device preferences to the settings store. Both gold methods write the record and set the
 * dirty flag before firing their event, so listeners that run inside the call already read the new
 * balance.
 */
#include "game/playerdata/NormalDataMgr.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/framework/EventPool.h"
#include "engine/framework/SettingStore.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/playerdata/PlayerDataGoldAddEvent.h"
#include "game/playerdata/PlayerDataGoldCostEvent.h"
#include "game/procedure/GameEntry.h"

namespace game {
namespace {

// Gold sums never wrap: a balance that would leave the int range stays at its edge.
int32_t SaturatingAdd(int32_t a, int32_t b) {
  // Summed in 64 bits because the int sum could overflow: 2,147,483,600 + 100 is cut to
  // 2,147,483,647.
  const int64_t sum = int64_t{a} + int64_t{b};
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

void ReportProfile(const char* key, int value, float delay) {
  if (ZebSDKMgr* sdk = ZebSDKMgr::instance)
    sdk->UserProfileSet(engine::AnalyticsProperties{{key, engine::AnalyticsValue(value)}}, delay);
}

}  // namespace

NormalDataMgr::NormalDataMgr(Msg::NormalData& normalData) : m_normalData(normalData) {}

void NormalDataMgr::AddGold(int gold) {
  const int lastGold = m_normalData.goldcount();
  m_normalData.set_goldcount(SaturatingAdd(lastGold, gold));
  m_normalData.set_totalgold(SaturatingAdd(m_normalData.totalgold(), gold));
  m_bDirty = true;
  auto* e = PlayerDataGoldAddEvent::Create();
  e->lastGold = lastGold;
  // Read back after saturation, so currGold minus lastGold can be smaller than the amount asked
  // for.
  e->currGold = m_normalData.goldcount();
  GameEntry::Event().FireNow(this, e);
  ReportProfile("Gold", m_normalData.goldcount(), kGoldProfileDelay);
}

bool NormalDataMgr::CostGold(int costValue) {
  const int lastGold = m_normalData.goldcount();
  // The 64-bit difference cannot overflow, even for a negative cost. With 50 gold, a cost of 50
  // leaves 0 and succeeds, while 51 gives -1 and is refused.
  const int64_t rest = int64_t{lastGold} - int64_t{costValue};
  if (rest < 0) return false;
  // A negative cost would add gold; the balance still stays within the int range.
  m_normalData.set_goldcount(
      static_cast<int32_t>(std::min<int64_t>(rest, std::numeric_limits<int32_t>::max())));
  m_bDirty = true;
  auto* e = PlayerDataGoldCostEvent::Create();
  e->lastGold = lastGold;
  e->currGold = m_normalData.goldcount();
  GameEntry::Event().FireNow(this, e);
  return true;
}

void NormalDataMgr::IsNoAds(bool value) {
  m_normalData.set_isnoads(value);
  ReportProfile("VipType", value ? 1 : 0, 0.0f);
}

bool NormalDataMgr::ReadSetting(std::string_view key) {
  return GameEntry::Setting().GetBool(key, true);
}

// The record's dirty flag plays no part here, because PlayerDataMgr's save check does not cover
// these values; hence the explicit Save.
void NormalDataMgr::WriteSetting(std::string_view key, bool value) {
  engine::SettingStore& settings = GameEntry::Setting();
  settings.SetBool(key, value);
  settings.Save();
}

}  // namespace game
