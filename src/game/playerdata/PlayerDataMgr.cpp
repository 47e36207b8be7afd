#include "game/playerdata/PlayerDataMgr.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/framework/ApplicationEvents.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/KeyValueStore.h"
#include "game/analytics/AnalyticsMgr.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DTBuff.h"
#include "game/datatable/DataTableError.h"
#include "game/device/ZebUtility.h"
#include "game/playerdata/BuffDataMgr.h"
#include "game/playerdata/GuideDataMgr.h"
#include "game/playerdata/IPlayerDataMgr.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataText.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameEntry.h"

namespace game {

PlayerDataMgr::PlayerDataMgr() = default;

PlayerDataMgr::~PlayerDataMgr() {
  UnInit();
}

void PlayerDataMgr::Init() {
  UnInit();  // a second Init starts over instead of listening twice
  s_instance = this;
  m_initialized = true;
  m_postData.clear();
  LoadRecord();
  CreateManagers();
  // Profile reports carry the current gold from now on.
  AnalyticsMgr::goldSource = []() -> std::optional<int> {
    const PlayerDataMgr* mgr = Instance();
    if (!mgr || !mgr->m_normalDataMgr) return std::nullopt;
    return mgr->m_normalDataMgr->GetGold();
  };
  GameEntry::Event().Subscribe(engine::ApplicationQuitEvent::EventId, this,
                               &PlayerDataMgr::OnApplicationQuit);
}

void PlayerDataMgr::UnInit() {
  if (!m_initialized) return;
  m_initialized = false;
  if (s_instance == this) {
    s_instance = nullptr;
    AnalyticsMgr::goldSource = nullptr;
  }
  if (GameEntry::Services().event)
    GameEntry::Event().Unsubscribe(engine::ApplicationQuitEvent::EventId, this,
                                   &PlayerDataMgr::OnApplicationQuit);
}

// --- load ---

void PlayerDataMgr::LoadRecord() {
  const std::string text = GameEntry::KeyValues().GetString(kPlayerDataKey);
  const std::string fault = FindRecordFault(text);
  if (fault.empty()) {
    m_deviceText = text;
    return;
  }
  KeepCorruptRecord(text, fault);
  m_playerData.Clear();
  m_deviceText.clear();
}

// Decodes `text` into the record; empty when it is usable, else what is wrong with it.
std::string PlayerDataMgr::FindRecordFault(std::string_view text) {
  std::string error;
  if (!PlayerDataText::Decode(text, m_playerData, &error)) return error;
  const DTBuff* buffTable = DTBuff::Instance();
  const DTAreaInfo* areaTable = DTAreaInfo::Instance();
  if (!buffTable || !areaTable)
    throw DataTableError("PlayerDataMgr: the Buff and AreaInfo tables must be loaded first");
  if (auto fault = BuffDataMgr::CheckRecord(m_playerData.buffdatas(), *buffTable)) return *fault;
  if (auto fault =
          PosUnlockDataMgr::CheckRecord(m_playerData.posunlockdata(), areaTable->BigAreaCount()))
    return *fault;
  return {};
}

// Nothing the player owned is thrown away: the unusable text stays in the store under its own
// key (committed at once, before a new record can replace "playerData").
void PlayerDataMgr::KeepCorruptRecord(std::string_view text, const std::string& fault) {
  engine::KeyValueStore& store = GameEntry::KeyValues();
  const std::string stem =
      std::string(kCorruptKeyPrefix) + std::to_string(ZebUtility::GetCurrentTimeSeconds());
  std::string key = stem;
  for (int n = 2; store.HasKey(key); ++n) key = stem + "_" + std::to_string(n);
  store.SetString(key, text);
  const bool committed = store.Save();
  m_corruptRecordKey = key;
  engine::Log::Error(
      "The stored save record '{}' cannot be used: {}. Kept its {} characters as '{}'{} and "
      "started a new record",
      kPlayerDataKey, fault, text.size(), key,
      committed ? "" : " (not yet on disk: the store refused the write)");
}

void PlayerDataMgr::CreateManagers() {
  m_normalDataMgr = std::make_unique<game::NormalDataMgr>(*m_playerData.mutable_normaldata());
  m_buffDataMgr = std::make_unique<game::BuffDataMgr>(*m_playerData.mutable_buffdatas());
  m_posUnlockDataMgr =
      std::make_unique<game::PosUnlockDataMgr>(*m_playerData.mutable_posunlockdata());
  m_guideDataMgr = std::make_unique<game::GuideDataMgr>(*m_playerData.mutable_guidedata());
  m_listIPlayerDataMgr = {m_normalDataMgr.get(), m_buffDataMgr.get(), m_posUnlockDataMgr.get(),
                          m_guideDataMgr.get()};
}

// --- saving ---

// Clears the flags of the managers whose change is due now: every dirty one once the interval
// has passed, otherwise only those asking for an immediate save. True when a save is due.
bool PlayerDataMgr::TakeDueChanges(bool intervalPassed) {
  bool due = intervalPassed && m_driveWritePending;
  for (IPlayerDataMgr* mgr : m_listIPlayerDataMgr) {
    if (intervalPassed ? mgr->BDirty() : mgr->BNowSave()) {
      mgr->BDirty(false);
      mgr->BNowSave(false);
      due = true;
    }
  }
  return due;
}

void PlayerDataMgr::Update(float /*elapaseSeconds*/, float /*realElapseSeconds*/) {
  const bool intervalPassed = engine::Time::time() > m_lastSaveToDriveTime + saveToDriveInterval;
  if (TakeDueChanges(intervalPassed)) SavePlayerDataToDrive();
}

bool PlayerDataMgr::SavePlayerDataToDrive() {
  m_lastSaveToDriveTime = engine::Time::time();
  const bool written = WriteRecordToDevice();
  SavePlayerDataToServer(false);
  return written;
}

bool PlayerDataMgr::WriteRecordToDevice() {
  PlayerDataText::Encode(m_playerData, m_bytes, m_text);
  engine::KeyValueStore& store = GameEntry::KeyValues();
  store.SetString(kPlayerDataKey, m_text);
  if (!store.Save()) {
    // The store keeps the write pending; the next save check tries again.
    if (m_failedDriveWrites++ == 0)
      engine::Log::Error(
          "Could not write the save record to the device store; keeping it unsaved and "
          "trying again at the next save check");
    m_driveWritePending = true;
    return false;
  }
  if (m_failedDriveWrites > 0)
    engine::Log::Info("The save record reached the device store after {} failed attempts",
                      m_failedDriveWrites);
  m_failedDriveWrites = 0;
  m_driveWritePending = false;
  m_deviceText.assign(m_text);
  return true;
}

void PlayerDataMgr::SavePlayerDataToServer(bool bForce) {
  const float now = engine::Time::time();
  if (!bForce) {
    if (now < m_lastSaveToServerTime + saveToServerInterval) return;
    m_lastSaveToServerTime = now;
  }
  ZebSDKMgr* sdk = ZebSDKMgr::instance;
  if (!sdk) {
    engine::Log::Debug("SaveToServer skipped: no backend client in this run");
    return;
  }
  m_postData.clear();
  m_postData.emplace("Key", kSaveBlockKey);
  m_postData.emplace("Value", PlayerDataText::Encode(m_playerData));
  // The request is built before PostFormMsgAsync returns, so postData may be refilled by the
  // next save at once; a failure is dropped (the next device save asks again).
  sdk->PostFormMsgAsync(
      kSaveApiName, &m_postData,
      [](bool success, const std::string&) {
        if (success) engine::Log::Info("SaveToServer Success");
      },
      true, kSaveTimeOutSec);
}

// The device copy may lag the record by up to a second (and by whatever changed without
// marking a manager dirty); quitting writes it first, then forces the server save.
void PlayerDataMgr::OnApplicationQuit(void*, const engine::ApplicationQuitEvent&) {
  TakeDueChanges(true);
  PlayerDataText::Encode(m_playerData, m_bytes, m_text);
  if (m_driveWritePending || m_text != m_deviceText) {
    m_lastSaveToDriveTime = engine::Time::time();
    WriteRecordToDevice();
  }
  SavePlayerDataToServer(true);
}

}  // namespace game
