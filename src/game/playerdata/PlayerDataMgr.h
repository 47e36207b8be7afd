#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PlayerData.pb.h"
#include "engine/scene/Trackable.h"

namespace engine {
class ApplicationQuitEvent;
}  // namespace engine

namespace game {

class IPlayerDataMgr;
class NormalDataMgr;
class BuffDataMgr;
class PosUnlockDataMgr;
class GuideDataMgr;

// Owns the save record while the game runs: loads it from the device, hands each sub-message
// to its data manager, writes it back to the device at most once per second of game time after
// a change (at once when a manager asks with BNowSave), and copies it to the game service at
// most every ten seconds and once more, forced, when the app quits. While it is initialised,
// profile reports carry the current gold (it is AnalyticsMgr's gold source).
//
// Robustness: a stored value under "playerData" that cannot be used (not a string, not Base64,
// not a PlayerData, longer than the record's bounds, or breaking the table's rules) is kept
// under "playerData_corrupt_<unix seconds>" and a new record starts; a device write that fails
// (another process holding the lock, a full disk) keeps the record unsaved and is tried again
// at the next save check, never waiting on the frame; quitting first writes whatever the
// device does not hold yet, waiting a bounded time for a lock.
//
// A server save counts as stored only when the service answers with a `code` of 0 or more; a
// refused or failed one leaves the record not uploaded, and it is sent again at the next
// server save check (ten seconds on) even without a new change. The forced save at quit may
// get no answer before the process ends: a flag in the key-value store says the service may
// lack the record, and the next start uploads it again.
class PlayerDataMgr : public engine::Trackable {
 public:
  using FieldMap = std::map<std::string, std::string>;

  static constexpr std::string_view kPlayerDataKey = "playerData";
  static constexpr std::string_view kCorruptKeyPrefix = "playerData_corrupt_";
  static constexpr const char* kSaveApiName = "api/Data/SaveUserBlockData";
  static constexpr const char* kSaveBlockKey = "UserInfo";
  static constexpr int kSaveTimeOutSec = 10;
  // Set (1) while the service may lack the latest record; cleared by a confirmed server save.
  static constexpr std::string_view kServerSavePendingKey = "playerDataServerSavePending";
  // Bounds of a stored record: its whole text, and the one string field it carries.
  static constexpr size_t kMaxRecordTextBytes = 1u << 20;
  static constexpr size_t kMaxDeviceIdBytes = 256;
  // How long the device write at quit waits for another process's lock.
  static constexpr int kQuitWriteWaitMs = 2000;
  // Seconds of game time between two device saves of ordinary changes.
  static constexpr float saveToDriveInterval = 1.0f;
  // Seconds of game time between two unforced server saves.
  static constexpr float saveToServerInterval = 10.0f;

  static PlayerDataMgr* Instance() { return s_instance; }

  PlayerDataMgr();
  ~PlayerDataMgr();
  PlayerDataMgr(const PlayerDataMgr&) = delete;
  PlayerDataMgr& operator=(const PlayerDataMgr&) = delete;

  // Loads the record from GameEntry::KeyValues() and builds the four managers; the Buff and
  // AreaInfo tables must be loaded. Subscribes to the application-quit event.
  void Init();
  // The per-frame save check, on game time (engine::Time::time()).
  void Update(float elapaseSeconds, float realElapseSeconds);
  // Writes the record to the device now, then asks for an unforced server save. True when the
  // device store committed it.
  bool SavePlayerDataToDrive();
  // Posts the record to the service, unless the save is unforced and the last unforced one is
  // less than ten seconds old. "SaveToServer Success" is logged when the service stored it.
  void SavePlayerDataToServer(bool bForce);
  // Clears Instance and stops listening for the quit event; does not save.
  void UnInit();
  // What quitting does (the application-quit event calls it): writes the record to the device
  // now, waiting a bounded time for a lock, then forces the server save.
  void OnAppQuitEvent();

  Msg::PlayerData& playerData() { return m_playerData; }
  const Msg::PlayerData& playerData() const { return m_playerData; }
  game::NormalDataMgr& NormalDataMgr() const { return *m_normalDataMgr; }
  game::BuffDataMgr& BuffDataMgr() const { return *m_buffDataMgr; }
  game::PosUnlockDataMgr& PosUnlockDataMgr() const { return *m_posUnlockDataMgr; }
  game::GuideDataMgr& GuideDataMgr() const { return *m_guideDataMgr; }
  // NormalDataMgr, BuffDataMgr, PosUnlockDataMgr, GuideDataMgr, in that order.
  const std::vector<IPlayerDataMgr*>& listIPlayerDataMgr() const { return m_listIPlayerDataMgr; }
  // Form fields of the latest server save.
  const FieldMap& postData() const { return m_postData; }
  float lastSaveToDriveTime() const { return m_lastSaveToDriveTime; }
  float lastSaveToServerTime() const { return m_lastSaveToServerTime; }

  // Key under which an unusable stored record was kept at load; empty when there was none.
  const std::string& corruptRecordKey() const { return m_corruptRecordKey; }
  // A device write failed and the device still lacks the changes it carried.
  bool DriveWritePending() const { return m_driveWritePending; }
  // The service has not confirmed the latest record (a refused or failed save, or a forced save
  // at the last quit whose answer never came).
  bool ServerSavePending() const { return m_serverSavePending; }
  // Whether an answer of the save request means the service stored the record.
  static bool IsStoredAnswer(bool success, const std::string& body);

 private:
  void LoadRecord();
  std::string FindStoredValueFault(std::string* text);
  std::string FindRecordFault(std::string_view text);
  std::string FindBoundsFault() const;
  void SendRecordToServer(bool bForce, bool textIsCurrent);
  void FillPostData(const std::string& text);
  void OnServerSaveAnswer(int sequence, bool bForce, bool stored);
  void SetServerSavePendingFlag(bool pending);
  void KeepCorruptRecord(std::string_view text, const std::string& fault);
  void CreateManagers();
  bool TakeDueChanges(bool intervalPassed);
  // maxWaitMs < 0: never wait for a lock (the frame).
  bool WriteRecordToDevice(int maxWaitMs = -1);
  // Logs a device write's outcome (once per run of failures) and keeps the record pending
  // after a failure; `text` is what the write carried.
  bool ReportDriveWrite(bool ok, const std::string& text);
  // Reports a background commit of the record that has finished.
  void CollectDriveWrite();
  void OnApplicationQuit(void* sender, const engine::ApplicationQuitEvent& e);

  static inline PlayerDataMgr* s_instance = nullptr;

  Msg::PlayerData m_playerData;
  std::unique_ptr<game::NormalDataMgr> m_normalDataMgr;
  std::unique_ptr<game::BuffDataMgr> m_buffDataMgr;
  std::unique_ptr<game::PosUnlockDataMgr> m_posUnlockDataMgr;
  std::unique_ptr<game::GuideDataMgr> m_guideDataMgr;
  std::vector<IPlayerDataMgr*> m_listIPlayerDataMgr;
  FieldMap m_postData;
  float m_lastSaveToDriveTime = 0.0f;
  float m_lastSaveToServerTime = 0.0f;

  // Scratch buffers of the device save, reused so that a save allocates nothing once grown.
  std::string m_bytes;
  std::string m_text;
  // The text the device holds (committed, or loaded at Init): a quit writes only when the
  // record's text differs from it.
  std::string m_deviceText;
  std::string m_corruptRecordKey;
  bool m_driveWritePending = false;
  // A frame's save handed to the store's commit thread, its outcome not reported yet, and the
  // text it carries.
  bool m_driveWriteInFlight = false;
  std::string m_inFlightText;
  int m_failedDriveWrites = 0;
  bool m_reportedDriveError = false;
  bool m_serverSavePending = false;
  int m_serverSaveSequence = 0;
  bool m_initialized = false;
};

}  // namespace game
