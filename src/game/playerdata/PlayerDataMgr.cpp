#include "game/playerdata/PlayerDataMgr.h"

#include <optional>

#include <nlohmann/json.hpp>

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
  if (m_guideDataMgr) m_guideDataMgr->UnInit();
}

// --- load ---

void PlayerDataMgr::LoadRecord() {
  std::string text;
  std::string fault = FindStoredValueFault(&text);
  if (fault.empty()) fault = FindRecordFault(text);
  m_serverSavePending = GameEntry::KeyValues().GetInt(kServerSavePendingKey, 0) != 0;
  if (fault.empty()) {
    m_deviceText = text;
    return;
  }
  KeepCorruptRecord(text, fault);
  m_playerData.Clear();
  m_deviceText.clear();
}

// Reads what the store holds under "playerData" into `text`; empty when it is a string (or
// absent), else what is wrong with it. A value of another type is kept as its text so that
// nothing stored there is replaced unseen.
std::string PlayerDataMgr::FindStoredValueFault(std::string* text) {
  const engine::KeyValueStore& store = GameEntry::KeyValues();
  if (auto other = store.FindNonString(kPlayerDataKey)) {
    *text = other->text;
    return other->fitsType
               ? "it is stored as " + other->type + " " + other->text + ", not as a string"
               : "its type column says '" + other->type + "' but its value is not one";
  }
  *text = store.GetString(kPlayerDataKey);
  return {};
}

// Decodes `text` into the record; empty when it is usable, else what is wrong with it.
std::string PlayerDataMgr::FindRecordFault(std::string_view text) {
  if (text.size() > kMaxRecordTextBytes)
    return "its " + std::to_string(text.size()) + " characters exceed the record's bound of " +
           std::to_string(kMaxRecordTextBytes);
  std::string error;
  if (!PlayerDataText::Decode(text, m_playerData, &error)) return error;
  if (std::string fault = FindBoundsFault(); !fault.empty()) return fault;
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

// Every save serializes the whole record, so one oversized string would slow every frame
// that saves.
std::string PlayerDataMgr::FindBoundsFault() const {
  const size_t deviceIdBytes = m_playerData.userdeviceid().size();
  if (deviceIdBytes > kMaxDeviceIdBytes)
    return "userDeviceId has " + std::to_string(deviceIdBytes) + " bytes, more than the " +
           std::to_string(kMaxDeviceIdBytes) + " a device id may have";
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
  m_guideDataMgr->BecomeGuideTrigger();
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
  CollectDriveWrite();
  const bool intervalPassed = engine::Time::time() > m_lastSaveToDriveTime + saveToDriveInterval;
  if (TakeDueChanges(intervalPassed)) {
    SavePlayerDataToDrive();
  } else if (m_serverSavePending) {
    // A record the service has not confirmed goes again once the server interval allows.
    SavePlayerDataToServer(false);
  }
}

bool PlayerDataMgr::SavePlayerDataToDrive() {
  m_lastSaveToDriveTime = engine::Time::time();
  const bool written = WriteRecordToDevice();
  SendRecordToServer(false, true);
  return written;
}

bool PlayerDataMgr::WriteRecordToDevice(int maxWaitMs) {
  PlayerDataText::Encode(m_playerData, m_bytes, m_text);
  engine::KeyValueStore& store = GameEntry::KeyValues();
  store.SetString(kPlayerDataKey, m_text);
  if (maxWaitMs < 0 && store.BackgroundCommitsEnabled()) {
    // The frame hands the record to the commit thread and goes on; one commit runs at a time,
    // and the one before (a second ago) has long finished.
    if (m_driveWriteInFlight) {
      m_driveWriteInFlight = false;
      ReportDriveWrite(store.FinishBackgroundCommit(), m_inFlightText);
    }
    store.SaveInBackground();
    m_inFlightText.assign(m_text);
    m_driveWriteInFlight = true;
    return true;
  }
  // A blocking save (the quit) finishes the commit in flight first: its outcome is that of
  // this save too.
  m_driveWriteInFlight = false;
  return ReportDriveWrite(maxWaitMs < 0 ? store.Save() : store.Save(maxWaitMs), m_text);
}

void PlayerDataMgr::CollectDriveWrite() {
  if (!m_driveWriteInFlight) return;
  engine::KeyValueStore& store = GameEntry::KeyValues();
  const bool ok = store.PollBackgroundCommit();
  if (store.BackgroundCommitInFlight()) return;
  m_driveWriteInFlight = false;
  ReportDriveWrite(ok, m_inFlightText);
}

bool PlayerDataMgr::ReportDriveWrite(bool ok, const std::string& text) {
  engine::KeyValueStore& store = GameEntry::KeyValues();
  if (!ok) {
    // The store keeps the write pending; the next save check tries again. A lock held by
    // another process is passing and worth a warning; anything else is an error, said once.
    if (store.LastSaveBusy()) {
      if (m_failedDriveWrites == 0)
        engine::Log::Warning(
            "The device store is locked by another process; keeping the save record unsaved "
            "and trying again at the next save check");
    } else if (!m_reportedDriveError) {
      m_reportedDriveError = true;
      engine::Log::Error(
          "Could not write the save record to the device store; keeping it unsaved and "
          "trying again at the next save check");
    }
    ++m_failedDriveWrites;
    m_driveWritePending = true;
    return false;
  }
  if (m_failedDriveWrites > 0)
    engine::Log::Info("The save record reached the device store after {} failed attempts",
                      m_failedDriveWrites);
  m_failedDriveWrites = 0;
  m_reportedDriveError = false;
  m_driveWritePending = false;
  m_deviceText.assign(text);
  return true;
}

void PlayerDataMgr::SavePlayerDataToServer(bool bForce) {
  SendRecordToServer(bForce, false);
}

// `textIsCurrent`: m_text holds the record's text already (the device save that asks for this
// one has just encoded it). The frame only refills the form fields in place and hands them to
// the backend client, which signs, sends and reads the answer off the frame thread.
void PlayerDataMgr::SendRecordToServer(bool bForce, bool textIsCurrent) {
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
  if (!textIsCurrent) PlayerDataText::Encode(m_playerData, m_bytes, m_text);
  FillPostData(m_text);
  // The answer may come after this manager is gone (the save at quit): it goes to whichever
  // manager is current then, and only the answer to the latest save changes what is pending.
  const int sequence = ++m_serverSaveSequence;
  sdk->PostFormMsgOffFrame(
      kSaveApiName, m_postData, &IsStoredAnswer,
      [sequence, bForce](bool stored) {
        // Written as it stands: a formatted line would be built on the heap.
        if (stored)
          engine::Log::Write(engine::Log::Channel::Game, engine::Log::Level::Info,
                             "SaveToServer Success");
        if (PlayerDataMgr* mgr = Instance()) mgr->OnServerSaveAnswer(sequence, bForce, stored);
      },
      kSaveTimeOutSec);
}

// The fields are cleared and refilled for each save; the map keeps its two nodes and the value
// its room, so that a refill allocates nothing once the record's size has been seen.
void PlayerDataMgr::FillPostData(const std::string& text) {
  static const std::string kKeyField = "Key";
  static const std::string kValueField = "Value";
  auto key = m_postData.find(kKeyField);
  auto value = m_postData.find(kValueField);
  if (m_postData.size() != 2 || key == m_postData.end() || value == m_postData.end()) {
    m_postData.clear();
    key = m_postData.emplace(kKeyField, std::string()).first;
    value = m_postData.emplace(kValueField, std::string()).first;
  }
  key->second.assign(kSaveBlockKey);
  value->second.assign(text);
}

// The request layer's success flag only says an answer came; the service says whether it
// stored the block with its `code` (0 or more), and refuses with a negative one ("bad sign").
bool PlayerDataMgr::IsStoredAnswer(bool success, const std::string& body) {
  if (!success) return false;
  const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
  if (!answer.is_object()) return false;
  const auto code = answer.find("code");
  return code != answer.end() && code->is_number_integer() && code->get<int64_t>() >= 0;
}

void PlayerDataMgr::OnServerSaveAnswer(int sequence, bool bForce, bool stored) {
  if (sequence != m_serverSaveSequence) return;  // a later save is under way
  if (!stored && !m_serverSavePending)
    engine::Log::Warning(
        "SaveToServer was not stored by the service; sending it again at the "
        "next server save");
  m_serverSavePending = !stored;
  if (stored || bForce) SetServerSavePendingFlag(!stored);
}

// Committed without waiting: on the frame, a locked store keeps the flag for its next save.
void PlayerDataMgr::SetServerSavePendingFlag(bool pending) {
  engine::KeyValueStore* store = GameEntry::Services().keyValues;
  if (!store) return;
  if (pending == (store->GetInt(kServerSavePendingKey, 0) != 0)) return;
  if (pending)
    store->SetInt(kServerSavePendingKey, 1);
  else
    store->DeleteKey(kServerSavePendingKey);
  store->Save();
}

// The device copy may lag the record by up to a second (and by whatever changed without
// marking a manager dirty); quitting writes it first, then forces the server save. Until the
// service confirms that save, a flag on the device says it must be sent again at the next
// start; the quit's own device write commits the flag with the record.
void PlayerDataMgr::OnApplicationQuit(void*, const engine::ApplicationQuitEvent&) {
  OnAppQuitEvent();
}

void PlayerDataMgr::OnAppQuitEvent() {
  TakeDueChanges(true);
  PlayerDataText::Encode(m_playerData, m_bytes, m_text);
  const bool uploads = ZebSDKMgr::instance != nullptr;
  if (uploads) GameEntry::KeyValues().SetInt(kServerSavePendingKey, 1);
  if (m_driveWritePending || m_text != m_deviceText || uploads) {
    m_lastSaveToDriveTime = engine::Time::time();
    if (!WriteRecordToDevice(kQuitWriteWaitMs) && m_text != m_deviceText)
      engine::Log::Error(
          "Quitting without the latest save record on the device: the store could not write "
          "it{}; the device keeps the record of the last successful save",
          GameEntry::KeyValues().LastSaveBusy()
              ? fmt::format(" (another process held the lock for more than {} ms)",
                            kQuitWriteWaitMs)
              : "");
  }
  SendRecordToServer(true, true);
}

}  // namespace game
