#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "PbDataTable.pb.h"
#include "PlayerData.pb.h"

namespace engine {
class DeviceDatabase;
class KeyValueStore;
class SettingStore;
class EventPool;
class Routines;
class TweenManager;
class HttpClient;
class LocalAnalyticsSdk;
}  // namespace engine

namespace game {
class DTBuff;
class DTAreaInfo;
class PlayerDataMgr;
class ZebSDKMgr;
class AnalyticsMgr;
}  // namespace game

namespace playerdatatest {

// Buff ids of the test table, one track per line:
//   area 0 WorkersHire:       100 (Cost 10), 101 (20), 102 (30), 103 (0)
//   area 0 LeadingCapacity:   110 (5), 111 (0)
//   area 1 WorkersHire:       200 (10), 201 (0), 202 (40)   -- a priced row after a free one
//   area 1 LeadingCoffee:     210 (7), 211 (0)
// and four areas, 0..3.
constexpr int kAreaCount = 4;
ConfigPB::Table MakeTable();

// The engine pieces the save code talks to, built on a real device.db in `dataDir`, with the
// test table loaded and GameEntry pointing at them. Game time starts at 0 and moves only with
// Frame().
class PlayerDataWorld {
 public:
  explicit PlayerDataWorld(const std::filesystem::path& dataDir);
  ~PlayerDataWorld();
  PlayerDataWorld(const PlayerDataWorld&) = delete;
  PlayerDataWorld& operator=(const PlayerDataWorld&) = delete;

  engine::DeviceDatabase& db() { return *m_db; }
  engine::KeyValueStore& kv() { return *m_kv; }
  engine::SettingStore& settings() { return *m_settings; }
  engine::EventPool& events() { return *m_events; }
  engine::HttpClient& http() { return *m_http; }
  const std::filesystem::path& dataDir() const { return m_dataDir; }

  // Creates the backend client (started, with its analytics manager) from `configFile`, sending
  // to `baseUrl` instead of the file's URLs.
  game::ZebSDKMgr& StartBackend(const std::filesystem::path& configFile,
                                const std::string& baseUrl);
  engine::LocalAnalyticsSdk& analytics() { return *m_analytics; }

  // Creates and initialises the manager on what the store holds now.
  game::PlayerDataMgr& StartManager();
  game::PlayerDataMgr& mgr() { return *m_mgr; }
  void StopManager();

  // One frame of `dt` seconds: game time, the manager's save check, queued events, HTTP and
  // routines, in the application's order.
  void Frame(float dt = 1.0f / 60.0f);
  // Frames of `dt` until game time has advanced by `seconds`.
  void RunSeconds(float seconds, float dt = 1.0f / 60.0f);

  // Stores `text` under "playerData" and commits it, as an earlier run would have.
  void StoreText(const std::string& text);
  void StoreRecord(const Msg::PlayerData& record);

 private:
  std::filesystem::path m_dataDir;
  ConfigPB::Table m_table;
  std::unique_ptr<engine::DeviceDatabase> m_db;
  std::unique_ptr<engine::KeyValueStore> m_kv;
  std::unique_ptr<engine::SettingStore> m_settings;
  std::unique_ptr<engine::EventPool> m_events;
  std::unique_ptr<engine::Routines> m_routines;
  std::unique_ptr<engine::TweenManager> m_tweens;
  std::unique_ptr<engine::HttpClient> m_http;
  std::unique_ptr<engine::LocalAnalyticsSdk> m_analytics;
  std::unique_ptr<game::DTBuff> m_dtBuff;
  std::unique_ptr<game::DTAreaInfo> m_dtAreaInfo;
  std::unique_ptr<game::PlayerDataMgr> m_mgr;
  std::unique_ptr<game::AnalyticsMgr> m_analyticsMgr;
  std::unique_ptr<game::ZebSDKMgr> m_sdk;
};

// Decodes the committed "playerData" of `dataDir`; fails the test when absent or unusable.
Msg::PlayerData CommittedRecord(const std::filesystem::path& dataDir);

}  // namespace playerdatatest
