// The record's copy at the game service, and the gold that profile reports carry: against the
// real stackworks-service on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "LogCapture.h"
#include "PlayerDataWorld.h"
#include "ServiceRunner.h"
#include "StoredDb.h"
#include "engine/core/Time.h"
#include "engine/framework/ApplicationEvents.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/KeyValueStore.h"
#include "engine/host/LocalAnalyticsSdk.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PlayerDataText.h"
#include "support/TempDir.h"
#include "support/alloc/AllocationCounter.h"

namespace {

using playerdatatest::PlayerDataWorld;
using playerdatatest::ServiceRunner;

constexpr const char* kSaveApi = "api/Data/SaveUserBlockData";
const std::string kPendingKey(game::PlayerDataMgr::kServerSavePendingKey);

class BackendSaveTest : public ::testing::Test {
 protected:
  BackendSaveTest()
      : log(dir.path()),
        service((std::filesystem::create_directories(dir / "service"), dir / "service")),
        world(dir / "device") {}

  // Frames of no game time (HTTP and routines still run) until `done` holds; real time bounded.
  bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      world.Frame(0.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  int SavedToServer() const { return log.CountLines("SaveToServer Success"); }

  // The save block the service holds for this player, as stored.
  std::string ServerBlock(game::ZebSDKMgr& sdk) {
    std::optional<std::string> body;
    sdk.GetUserBlockData("UserInfo", [&](bool ok, const std::string& text) {
      body = ok ? text : "transport failure: " + text;
    });
    EXPECT_TRUE(WaitFor([&] { return body.has_value(); }));
    const auto answer = nlohmann::json::parse(body.value_or("{}"), nullptr, false);
    EXPECT_TRUE(answer.is_object() && answer.value("code", -1) >= 0) << body.value_or("");
    if (!answer.is_object() || !answer.contains("data")) return {};
    return answer["data"].value("Value", "");
  }

  static int GoldOf(const std::string& text) {
    Msg::PlayerData record;
    std::string error;
    EXPECT_TRUE(game::PlayerDataText::Decode(text, record, &error)) << error;
    return record.normaldata().goldcount();
  }

  testsupport::TempDir dir;
  playerdatatest::LogCapture log;
  ServiceRunner service;
  PlayerDataWorld world;
};

TEST_F(BackendSaveTest, UnforcedSavesKeepTheirIntervalAndQuittingForcesOneMore) {
  ASSERT_TRUE(service.Start()) << service.Output();
  game::ZebSDKMgr& sdk = world.StartBackend(service.ConfigFile(), service.BaseUrl());
  game::PlayerDataMgr& mgr = world.StartManager();

  // Device saves before ten seconds of game time do not go to the service.
  mgr.NormalDataMgr().AddGold(10);
  world.RunSeconds(9.5f);
  ASSERT_TRUE(WaitFor([] { return true; }));
  EXPECT_EQ(service.RequestCount(kSaveApi), 0);

  world.RunSeconds(0.6f);  // past ten seconds
  mgr.NormalDataMgr().AddGold(40);
  world.Frame();
  const float unforcedAt = mgr.lastSaveToServerTime();
  EXPECT_GE(unforcedAt, 10.0f);
  EXPECT_EQ(
      mgr.postData(),
      (game::PlayerDataMgr::FieldMap{
          {"Key", "UserInfo"},
          {"Value", playerdatatest::StoredDb(dir / "device").KvString("playerData").value()}}));
  ASSERT_TRUE(WaitFor([&] { return SavedToServer() == 1; })) << service.Output();
  EXPECT_EQ(GoldOf(ServerBlock(sdk)), 50);

  // Three seconds later a change reaches the device but not the service ...
  world.RunSeconds(3.0f);
  mgr.NormalDataMgr().AddGold(25);
  world.RunSeconds(1.1f);
  EXPECT_EQ(playerdatatest::CommittedRecord(dir / "device").normaldata().goldcount(), 75);
  EXPECT_EQ(service.RequestCount(kSaveApi), 1);

  // ... until the app quits, which sends it at once and leaves the interval where it was.
  world.events().FireNow(nullptr, engine::ApplicationQuitEvent::Create());
  ASSERT_TRUE(WaitFor([&] { return SavedToServer() == 2; })) << service.Output();
  EXPECT_EQ(service.RequestCount(kSaveApi), 2);
  EXPECT_EQ(mgr.lastSaveToServerTime(), unforcedAt);
  const std::string stored = ServerBlock(sdk);
  EXPECT_EQ(GoldOf(stored), 75);
  EXPECT_EQ(stored, playerdatatest::StoredDb(dir / "device").KvString("playerData"));
  EXPECT_FALSE(mgr.ServerSavePending());
  EXPECT_EQ(playerdatatest::StoredDb(dir / "device").KvInt(kPendingKey), std::nullopt)
      << "the confirmed save at quit leaves nothing to send at the next start";
}

// Steady play: a change each second, so a device save each second and a server save every ten,
// each answered by the real service, with the backend's heartbeat in between. Once the buffers
// have grown to the record's size, the
// frames that save allocate nothing on the frame thread, and the service holds the record of the
// latest server save.
TEST_F(BackendSaveTest, SavesDuringSteadyFramesAreStoredWithoutFrameAllocations) {
  ASSERT_TRUE(service.Start()) << service.Output();
  world.kv().EnableBackgroundCommits();  // as the game's store commits
  game::ZebSDKMgr& sdk = world.StartBackend(service.ConfigFile(), service.BaseUrl());
  game::PlayerDataMgr& mgr = world.StartManager();
  const auto playTenSeconds = [&] {
    for (int second = 0; second < 10; ++second) {
      Msg::NormalData& normal = *mgr.playerData().mutable_normaldata();
      normal.set_totalgold(normal.totalgold() + 1);
      mgr.NormalDataMgr().BDirty(true);
      if (second == 5) sdk.Heart(game::ZebSDKMgr::heartInterval);
      world.RunSeconds(1.0f);
    }
    return WaitFor([&] { return world.http().PendingCount() == 0; });
  };
  ASSERT_TRUE(playTenSeconds());
  ASSERT_TRUE(playTenSeconds());
  const int savedBefore = SavedToServer();
  ASSERT_GE(savedBefore, 1) << service.Output();

  AllocationCounter::Start();
  bool settled = true;
  for (int round = 0; round < 3; ++round) settled = playTenSeconds() && settled;
  const long allocations = AllocationCounter::Stop();
  ASSERT_TRUE(settled) << service.Output();
  EXPECT_EQ(SavedToServer() - savedBefore, 3) << service.Output();
  EXPECT_GE(service.RequestCount("api/Login/Heart"), 5);
  EXPECT_EQ(allocations, 0);
  const std::string stored = ServerBlock(sdk);
  EXPECT_EQ(stored, mgr.postData().at("Value"));
  Msg::PlayerData record;
  ASSERT_TRUE(game::PlayerDataText::Decode(stored, record, nullptr));
  EXPECT_GE(record.normaldata().totalgold(), 40) << "a save of the last ten seconds";
  EXPECT_FALSE(mgr.ServerSavePending());
}

// How the service refuses a save: a fault it plays, or a client signing with the wrong key.
struct RefusedSave {
  const char* name;
  const char* fault;  // null: the client signs with a wrong key ("bad sign")
};

TEST(BackendSaveRefused, IsNotLoggedAsStoredAndGoesAgainAtTheNextServerSave) {
  for (const RefusedSave& c :
       {RefusedSave{"status 500", "status500"}, RefusedSave{"not JSON", "notjson"},
        RefusedSave{"bad sign", nullptr}}) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    playerdatatest::LogCapture log(dir.path());
    std::filesystem::create_directories(dir / "service");
    ServiceRunner service(dir / "service");
    PlayerDataWorld world(dir / "device");
    ASSERT_TRUE(service.Start()) << service.Output();
    std::filesystem::path config = service.ConfigFile();
    if (c.fault) {
      ASSERT_TRUE(service.SetFault(kSaveApi, c.fault));
    } else {
      std::filesystem::create_directories(dir / "client");
      std::filesystem::copy_file(config, dir / "client" / "client.json");
      std::ofstream(dir / "client" / "sign.key") << "fedcba9876543210fedcba9876543210\n";
      config = dir / "client" / "client.json";
    }
    const auto settle = [&] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (world.http().PendingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        world.Frame(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      return world.http().PendingCount() == 0;
    };
    game::ZebSDKMgr& sdk = world.StartBackend(config, service.BaseUrl());
    game::PlayerDataMgr& mgr = world.StartManager();
    const int base = service.RequestCount(kSaveApi);  // the fault's own line, if any
    mgr.NormalDataMgr().AddGold(30);
    world.RunSeconds(10.5f);
    mgr.SavePlayerDataToServer(false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(service.RequestCount(kSaveApi), base + 1) << service.Output();
    EXPECT_EQ(log.CountLines("SaveToServer Success"), 0);
    EXPECT_TRUE(mgr.ServerSavePending());

    // With no new change, the next server save check sends the record again.
    world.RunSeconds(10.5f);
    ASSERT_TRUE(settle());
    EXPECT_EQ(service.RequestCount(kSaveApi), base + 2) << service.Output();
    EXPECT_EQ(log.CountLines("SaveToServer Success"), 0);
    EXPECT_TRUE(mgr.ServerSavePending());
    if (!c.fault) continue;

    // Once the service takes it, the record is stored and nothing is pending any more.
    ASSERT_TRUE(service.SetFault(kSaveApi, "none"));
    world.RunSeconds(10.5f);
    ASSERT_TRUE(settle());
    EXPECT_EQ(log.CountLines("SaveToServer Success"), 1) << service.Output();
    EXPECT_FALSE(mgr.ServerSavePending());
    std::optional<std::string> body;
    sdk.GetUserBlockData("UserInfo", [&](bool, const std::string& text) { body = text; });
    ASSERT_TRUE(settle());
    const auto answer = nlohmann::json::parse(body.value_or("{}"), nullptr, false);
    ASSERT_TRUE(answer.is_object() && answer.contains("data")) << body.value_or("");
    EXPECT_EQ(answer["data"].value("Value", ""), game::PlayerDataText::Encode(mgr.playerData()));
  }
}

// The forced save at quit may get no answer, or a refusal, before the process ends: the device
// remembers that the service may lack the record and the next start sends it.
TEST_F(BackendSaveTest, AnUnconfirmedSaveAtQuitIsSentAgainAtTheNextStart) {
  ASSERT_TRUE(service.Start()) << service.Output();
  ASSERT_TRUE(service.SetFault(kSaveApi, "status500"));
  game::ZebSDKMgr& sdk = world.StartBackend(service.ConfigFile(), service.BaseUrl());
  game::PlayerDataMgr& mgr = world.StartManager();
  mgr.NormalDataMgr().AddGold(12);
  world.events().FireNow(nullptr, engine::ApplicationQuitEvent::Create());
  EXPECT_EQ(playerdatatest::StoredDb(dir / "device").KvInt(kPendingKey), 1)
      << "committed with the quit's device write, before any answer";
  ASSERT_TRUE(WaitFor([&] { return world.http().PendingCount() == 0; }));
  EXPECT_EQ(SavedToServer(), 0);
  EXPECT_EQ(playerdatatest::StoredDb(dir / "device").KvInt(kPendingKey), 1);
  world.StopManager();

  // The next run, on what the device holds.
  ASSERT_TRUE(service.SetFault(kSaveApi, "none"));
  PlayerDataWorld next(dir / "device");
  next.StartBackend(service.ConfigFile(), service.BaseUrl());
  game::PlayerDataMgr& again = next.StartManager();
  EXPECT_TRUE(again.ServerSavePending());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (SavedToServer() == 0 && std::chrono::steady_clock::now() < deadline) {
    next.Frame(0.1f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(SavedToServer(), 1) << service.Output();
  EXPECT_FALSE(again.ServerSavePending());
  EXPECT_EQ(playerdatatest::StoredDb(dir / "device").KvInt(kPendingKey), std::nullopt);
  (void)sdk;
}

TEST_F(BackendSaveTest, AFailedServerSaveIsDroppedWithoutAnError) {
  // Nothing listens at this address: the request fails at the transport.
  game::ZebSDKMgr& sdk = world.StartBackend(service.ConfigFile(), "http://127.0.0.1:9/plimo/");
  (void)sdk;
  game::PlayerDataMgr& mgr = world.StartManager();
  mgr.NormalDataMgr().AddGold(5);
  mgr.SavePlayerDataToServer(true);
  ASSERT_TRUE(WaitFor([&] { return world.http().PendingCount() == 0; }));
  EXPECT_EQ(SavedToServer(), 0);
  EXPECT_TRUE(log.GameErrors().empty());
}

// The last "profile_set" record the analytics file holds.
nlohmann::json LastProfileSet(engine::LocalAnalyticsSdk& analytics) {
  analytics.Flush();
  std::ifstream in(analytics.FilePath());
  nlohmann::json last;
  for (std::string line; std::getline(in, line);) {
    auto record = nlohmann::json::parse(line, nullptr, false);
    if (record.is_object() && record.value("type", "") == "profile_set") last = record;
  }
  return last.is_object() ? last["properties"] : nlohmann::json();
}

TEST_F(BackendSaveTest, ProfileReportsCarryTheGoldWhilePlayerDataExists) {
  game::ZebSDKMgr& sdk = world.StartBackend(service.ConfigFile(), "http://127.0.0.1:9/plimo/");
  sdk.UserProfileSet({{"Level", engine::AnalyticsValue(3)}});
  EXPECT_FALSE(LastProfileSet(world.analytics()).contains("Gold"));

  game::PlayerDataMgr& mgr = world.StartManager();
  mgr.NormalDataMgr().AddGold(30);
  EXPECT_EQ(LastProfileSet(world.analytics()), (nlohmann::json{{"Gold", 30}}));
  mgr.NormalDataMgr().IsNoAds(true);
  EXPECT_EQ(LastProfileSet(world.analytics()), (nlohmann::json{{"VipType", 1}, {"Gold", 30}}));
  ASSERT_TRUE(mgr.NormalDataMgr().CostGold(12));
  sdk.UserProfileSet({{"Level", engine::AnalyticsValue(4)}});
  EXPECT_EQ(LastProfileSet(world.analytics()), (nlohmann::json{{"Level", 4}, {"Gold", 18}}));

  world.StopManager();
  sdk.UserProfileSet({{"Level", engine::AnalyticsValue(5)}});
  EXPECT_EQ(LastProfileSet(world.analytics()), (nlohmann::json{{"Level", 5}}));
}

}  // namespace
