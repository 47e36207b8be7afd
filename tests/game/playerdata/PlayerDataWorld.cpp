/*
 * Puts the save code on real engine services over a data directory and lets a test advance them by
 * hand. The constructor registers the services with the static GameEntry. StartManager then loads
 * what the store holds, so stored text has to be written before it. Frame drives time, the
 * manager, events, HTTP, routines and tweens in a fixed order. The destructor clears the static
 * state, so worlds must follow one another and not overlap.
 */
#include "PlayerDataWorld.h"

#include <gtest/gtest.h>

#include "StoredDb.h"
#include "engine/app/EngineServices.h"
#include "engine/core/Time.h"
#include "engine/framework/DeviceDatabase.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/KeyValueStore.h"
#include "engine/framework/Routines.h"
#include "engine/framework/SettingStore.h"
#include "engine/host/LocalAnalyticsSdk.h"
#include "engine/net/HttpClient.h"
#include "engine/tween/TweenManager.h"
#include "game/analytics/AnalyticsMgr.h"
#include "game/backend/ClientConfig.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DTBuff.h"
#include "game/device/ZebUtility.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PlayerDataText.h"
#include "game/procedure/GameEntry.h"

namespace playerdatatest {
namespace {

// Ids and levels count up in the order of the costs. With firstId 100 and costs {10, 20, 30, 0},
// the third row gets id 102, level 2, value 1020 and cost 30.
void AddTrack(ConfigPB::Table& table, int area, ConfigPB::BuffEffectType effect, int firstId,
              std::initializer_list<int> costs) {
  int level = 0;
  for (int cost : costs) {
    ConfigPB::Buff* row = table.add_buff();
    row->set_buffid(firstId + level);
    row->set_areaid(area);
    row->set_effecttype(effect);
    row->set_bufflevel(level);
    row->set_buffvalue(1000 + 10 * level);
    row->set_cost(cost);
    ++level;
  }
}

}  // namespace

ConfigPB::Table MakeTable() {
  ConfigPB::Table table;
  for (int area = 0; area < kAreaCount; ++area) table.add_areainfo()->set_areaid(area);
  AddTrack(table, 0, ConfigPB::BuffEffectWorkersHire, 100, {10, 20, 30, 0});
  AddTrack(table, 0, ConfigPB::BuffEffectLeadingCapacity, 110, {5, 0});
  AddTrack(table, 1, ConfigPB::BuffEffectWorkersHire, 200, {10, 0, 40});
  AddTrack(table, 1, ConfigPB::BuffEffectLeadingCoffee, 210, {7, 0});
  return table;
}

PlayerDataWorld::PlayerDataWorld(const std::filesystem::path& dataDir)
    : m_dataDir(dataDir), m_table(MakeTable()) {
  engine::Time::Reset(false);
  m_db = std::make_unique<engine::DeviceDatabase>(dataDir);
  m_kv = std::make_unique<engine::KeyValueStore>(*m_db);
  m_settings = std::make_unique<engine::SettingStore>(*m_db);
  m_events = std::make_unique<engine::EventPool>();
  m_routines = std::make_unique<engine::Routines>();
  m_tweens = std::make_unique<engine::TweenManager>();
  m_http = std::make_unique<engine::HttpClient>();
  m_analytics = std::make_unique<engine::LocalAnalyticsSdk>(dataDir);
  m_dtBuff = std::make_unique<game::DTBuff>(m_table.buff());
  m_dtAreaInfo = std::make_unique<game::DTAreaInfo>(m_table.areainfo());

  engine::EngineServices services;
  services.event = m_events.get();
  services.setting = m_settings.get();
  services.keyValues = m_kv.get();
  services.routines = m_routines.get();
  services.tween = m_tweens.get();
  services.webRequest = m_http.get();
  services.analytics = m_analytics.get();
  game::GameEntry::InitBuiltinComponents(services);
}

// The manager is stopped while the store and event pool still exist, since members are destroyed
// only after this body. The clock is reset because a test may have installed one that captures its
// own local variable.
PlayerDataWorld::~PlayerDataWorld() {
  StopManager();
  m_sdk.reset();
  m_analyticsMgr.reset();
  m_routines->StopEverything();
  m_events->Shutdown();
  game::GameEntry::Clear();
  game::ZebUtility::SetClock({});
  engine::Time::Reset(false);
}

game::ZebSDKMgr& PlayerDataWorld::StartBackend(const std::filesystem::path& configFile,
                                               const std::string& baseUrl) {
  // Both service URL variables answer with baseUrl and other names count as unset, so this lookup
  // ignores the real environment.
  const auto env = [baseUrl](const char* name) -> std::optional<std::string> {
    const std::string_view var(name);
    if (var == game::ClientConfig::kServiceUrlEnv || var == game::ClientConfig::kServiceUrl2Env)
      return baseUrl;
    return std::nullopt;
  };
  const game::ClientConfig config = game::ClientConfig::Load(configFile, env);
  m_analyticsMgr = std::make_unique<game::AnalyticsMgr>();
  m_sdk = std::make_unique<game::ZebSDKMgr>(config);
  m_sdk->Start();
  return *m_sdk;
}

game::PlayerDataMgr& PlayerDataWorld::StartManager() {
  // Stopping the old manager first makes a second call a restart; references taken from that
  // manager dangle afterwards.
  StopManager();
  m_mgr = std::make_unique<game::PlayerDataMgr>();
  m_mgr->Init();
  return *m_mgr;
}

void PlayerDataWorld::StopManager() {
  if (!m_mgr) return;
  m_mgr->UnInit();
  m_mgr.reset();
}

void PlayerDataWorld::Frame(float dt) {
  engine::Time::BeginFrame(dt);
  if (m_mgr) m_mgr->Update(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime());
  m_events->Update();
  m_http->Poll();
  m_routines->Update(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime());
  m_tweens->Update(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime());
}

void PlayerDataWorld::RunSeconds(float seconds, float dt) {
  // Whole frames are run, so the end may be passed by up to one dt: 1.2 seconds at 1/60 takes
  // about 72 frames. A positive wait needs a positive dt to end.
  const float end = engine::Time::time() + seconds;
  while (engine::Time::time() < end) Frame(dt);
}

void PlayerDataWorld::StoreText(const std::string& text) {
  m_kv->SetString(game::PlayerDataMgr::kPlayerDataKey, text);
  ASSERT_TRUE(m_kv->Save());
}

void PlayerDataWorld::StoreRecord(const Msg::PlayerData& record) {
  StoreText(game::PlayerDataText::Encode(record));
}

Msg::PlayerData CommittedRecord(const std::filesystem::path& dataDir) {
  Msg::PlayerData record;
  // A separate StoredDb reads what was saved to the directory, not values still pending in a
  // KeyValueStore. The checks are EXPECT because ASSERT cannot be used in a function that returns
  // a value, so a record is returned even after a failure.
  StoredDb stored(dataDir);
  const auto text = stored.KvString("playerData");
  EXPECT_TRUE(text.has_value()) << "no committed playerData";
  std::string error;
  EXPECT_TRUE(game::PlayerDataText::Decode(text.value_or(""), record, &error)) << error;
  return record;
}

}  // namespace playerdatatest
