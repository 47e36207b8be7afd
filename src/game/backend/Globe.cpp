/*
 * Tells whether this run is the app's first and records the first start's time. IsFirstAppStart
 * must be asked before SaveFirstAppStart: it caches its answer, while a first query made after the
 * save would find the setting filled.
 */
#include "game/backend/Globe.h"

#include <string>

#include "engine/framework/SettingStore.h"
#include "game/device/ZebUtility.h"
#include "game/procedure/GameEntry.h"

namespace game {

bool Globe::IsFirstAppStart() {
  if (!_IsFirstAppStart) {
    _IsFirstAppStart = GameEntry::Setting().GetString(kFirstAppStartKey).empty();
  }
  return *_IsFirstAppStart;
}

void Globe::SaveFirstAppStart() {
  engine::SettingStore& settings = GameEntry::Setting();
  if (!settings.GetString(kFirstAppStartKey).empty()) return;
  settings.SetString(kFirstAppStartKey, std::to_string(ZebUtility::GetCurrentTimeSeconds()));
  settings.Save();
}

void Globe::Reset() {
  _IsFirstAppStart.reset();
  AdOut_Interval_Curr = kDefaultAdInterval;
  AdOut_Interval = kDefaultAdInterval;
  AdOut_Interval_NewUser = kDefaultAdInterval;
}

}  // namespace game
