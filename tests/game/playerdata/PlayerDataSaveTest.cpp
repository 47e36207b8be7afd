// When the record reaches the device: batched once per second of game time, at once on
// request, on quit, and again after a write that failed.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "PlayerDataWorld.h"
#include "StoredDb.h"
#include "engine/framework/KeyValueStore.h"
#include "engine/app/Application.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/framework/ApplicationEvents.h"
#include "engine/framework/DeviceDatabase.h"
#include "engine/framework/EventPool.h"
#include "game/datatable/DTAreaInfo.h"
#include "game/datatable/DTBuff.h"
#include "game/playerdata/BuffDataMgr.h"
#include "game/playerdata/GuideDataMgr.h"
#include "game/playerdata/IPlayerDataMgr.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PosUnlockDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "support/TempDir.h"

namespace {

using playerdatatest::CommittedRecord;
using playerdatatest::PlayerDataWorld;
using playerdatatest::StoredDb;

// A world whose manager has just made its first device save (the new record's padding).
class PlayerDataSaveTest : public ::testing::Test {
 protected:
  PlayerDataSaveTest() : world(dir.path()) {
    world.StartManager();
    world.RunSeconds(1.05f);
    EXPECT_GT(mgr().lastSaveToDriveTime(), 1.0f);
  }

  game::PlayerDataMgr& mgr() { return world.mgr(); }

  struct Writes {
    std::vector<float> saves;    // game times of device saves the manager made
    std::vector<float> commits;  // game times at which a commit changed the file
  };
  // Runs frames until game time `until`, watching the manager's saves and the file. (A save of
  // an unchanged record commits no change to the file.)
  Writes WritesUntil(float until) {
    StoredDb stored(dir.path());
    int64_t version = stored.DataVersion();
    float lastSave = mgr().lastSaveToDriveTime();
    Writes writes;
    while (engine::Time::time() < until) {
      world.Frame();
      const int64_t now = stored.DataVersion();
      if (now != version) writes.commits.push_back(engine::Time::time());
      if (mgr().lastSaveToDriveTime() != lastSave) writes.saves.push_back(engine::Time::time());
      version = now;
      lastSave = mgr().lastSaveToDriveTime();
    }
    return writes;
  }

  testsupport::TempDir dir;
  PlayerDataWorld world;
};

TEST(PlayerDataLoad, AFirstLaunchStartsAnEmptyRecordWithAllFourParts) {
  testsupport::TempDir dir;
  PlayerDataWorld world(dir.path());
  game::PlayerDataMgr& mgr = world.StartManager();
  EXPECT_EQ(game::PlayerDataMgr::Instance(), &mgr);
  const Msg::PlayerData& record = mgr.playerData();
  EXPECT_TRUE(record.has_normaldata());
  EXPECT_TRUE(record.has_buffdatas());
  EXPECT_TRUE(record.has_posunlockdata());
  EXPECT_TRUE(record.has_guidedata());
  EXPECT_EQ(mgr.NormalDataMgr().GetGold(), 0);
  EXPECT_EQ(mgr.NormalDataMgr().GetCompanyValue(), 0);
  EXPECT_FALSE(mgr.NormalDataMgr().IsNoAds());
  EXPECT_EQ(mgr.PosUnlockDataMgr().GetUnLockPosCount(), 0);
  EXPECT_TRUE(mgr.corruptRecordKey().empty());
  const std::vector<game::IPlayerDataMgr*> order = {&mgr.NormalDataMgr(), &mgr.BuffDataMgr(),
                                                    &mgr.PosUnlockDataMgr(), &mgr.GuideDataMgr()};
  EXPECT_EQ(mgr.listIPlayerDataMgr(), order);
  // Only the managers' own first changes (the ask-count padding) are waiting to be saved.
  EXPECT_FALSE(StoredDb(dir.path()).KvString("playerData").has_value());
  EXPECT_TRUE(mgr.PosUnlockDataMgr().BDirty());

  mgr.UnInit();
  EXPECT_EQ(game::PlayerDataMgr::Instance(), nullptr);
}

TEST_F(PlayerDataSaveTest, TwoGoldAdditionsWithinASecondGiveOneDeviceWrite) {
  const float lastSave = mgr().lastSaveToDriveTime();
  world.RunSeconds(0.2f);
  mgr().NormalDataMgr().AddGold(5);
  world.RunSeconds(0.3f);
  mgr().NormalDataMgr().AddGold(7);

  const Writes writes = WritesUntil(lastSave + 3.0f);
  ASSERT_EQ(writes.saves.size(), 1u);
  EXPECT_EQ(writes.commits, writes.saves);
  EXPECT_GT(writes.saves[0], lastSave + 1.0f);
  EXPECT_LT(writes.saves[0], lastSave + 1.0f + 2.0f / 60.0f) << "within a frame of the interval";
  EXPECT_EQ(CommittedRecord(dir.path()).normaldata().goldcount(), 12);
}

TEST_F(PlayerDataSaveTest, AnImmediateSaveRequestIsWrittenInTheNextFrame) {
  const float lastSave = mgr().lastSaveToDriveTime();
  world.RunSeconds(0.5f);
  mgr().NormalDataMgr().AddGold(5);  // an ordinary change waits for the interval
  EXPECT_TRUE(WritesUntil(engine::Time::time() + 0.1f).saves.empty());

  mgr().GuideDataMgr().FinishGuideType(Msg::NewBie);
  mgr().GuideDataMgr().ClearGuideData();  // asks for a save now
  const float asked = engine::Time::time();
  world.Frame();
  EXPECT_EQ(CommittedRecord(dir.path()).normaldata().goldcount(), 5)
      << "the whole record goes with the immediate save";
  EXPECT_FLOAT_EQ(mgr().lastSaveToDriveTime(), engine::Time::time());
  EXPECT_LT(mgr().lastSaveToDriveTime() - asked, 0.02f);
  EXPECT_LT(mgr().lastSaveToDriveTime(), lastSave + 1.0f);
  // The gold manager's own flag was not taken by the immediate save: it is written once more
  // when its interval has passed.
  EXPECT_TRUE(mgr().NormalDataMgr().BDirty());
  EXPECT_EQ(WritesUntil(engine::Time::time() + 1.5f).saves.size(), 1u);
  EXPECT_FALSE(mgr().NormalDataMgr().BDirty());
}

TEST_F(PlayerDataSaveTest, NothingIsWrittenWhileNothingChanged) {
  const Writes writes = WritesUntil(engine::Time::time() + 3.0f);
  EXPECT_TRUE(writes.saves.empty());
  EXPECT_TRUE(writes.commits.empty());
}

TEST_F(PlayerDataSaveTest, AFailedDeviceWriteStaysUnsavedAndIsRetriedAtTheNextSaveCheck) {
  playerdatatest::LogCapture log(dir.path());
  ASSERT_TRUE(world.db().SetWritesRefused(true));
  mgr().NormalDataMgr().AddGold(40);
  world.RunSeconds(1.1f);
  EXPECT_TRUE(mgr().DriveWritePending());
  EXPECT_EQ(CommittedRecord(dir.path()).normaldata().goldcount(), 0);
  const auto errors = log.GameErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Could not write the save record"), std::string::npos) << errors[0];

  // Still refused: retried once per interval, reported once.
  world.RunSeconds(2.1f);
  EXPECT_TRUE(mgr().DriveWritePending());
  EXPECT_EQ(log.GameErrors().size(), 1u);

  ASSERT_TRUE(world.db().SetWritesRefused(false));
  world.RunSeconds(1.1f);
  EXPECT_FALSE(mgr().DriveWritePending());
  EXPECT_EQ(CommittedRecord(dir.path()).normaldata().goldcount(), 40);
  EXPECT_TRUE(WritesUntil(engine::Time::time() + 2.0f).saves.empty()) << "and then it rests";
}

// Another process's transaction on device.db, holding the write lock until Release().
class ForeignWriteLock {
 public:
  explicit ForeignWriteLock(const std::filesystem::path& dataDir) {
    EXPECT_EQ(sqlite3_open((dataDir / "device.db").c_str(), &m_db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~ForeignWriteLock() {
    Release();
    sqlite3_close(m_db);
  }
  void Release() {
    if (m_held) sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    m_held = false;
  }
  // From another thread, once `afterMs` have passed.
  std::thread ReleaseLater(int afterMs) {
    return std::thread([this, afterMs] {
      std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
      Release();
    });
  }

 private:
  sqlite3* m_db = nullptr;
  std::atomic<bool> m_held{true};
};

// A save check on a locked store gives up at once (the lock here is let go a moment later, which
// a waiting save would have seen), keeps the record unsaved with one warning and no error, and
// the next check writes it.
TEST_F(PlayerDataSaveTest, ASaveCheckOnALockedStoreNeverWaitsAndRetriesAtTheNextCheck) {
  playerdatatest::LogCapture log(dir.path());
  const int errorsBefore = engine::Log::ErrorCount();
  mgr().NormalDataMgr().AddGold(40);
  {
    ForeignWriteLock lock(dir.path());
    std::thread releaser = lock.ReleaseLater(150);
    world.RunSeconds(1.1f);
    EXPECT_TRUE(mgr().DriveWritePending()) << "the save waited for the lock";
    releaser.join();
  }
  EXPECT_EQ(CommittedRecord(dir.path()).normaldata().goldcount(), 0);
  EXPECT_TRUE(log.GameErrors().empty());
  EXPECT_EQ(log.CountLines("locked by another process"), 1);

  world.RunSeconds(1.1f);
  EXPECT_FALSE(mgr().DriveWritePending());
  EXPECT_EQ(CommittedRecord(dir.path()).normaldata().goldcount(), 40);
  EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore) << "a passing lock is no error";
}

// The save at quit is the last chance to write: it waits, a bounded time, for the lock.
TEST_F(PlayerDataSaveTest, QuittingWaitsABoundedTimeForALockedStore) {
  mgr().NormalDataMgr().AddGold(17);
  ForeignWriteLock lock(dir.path());
  std::thread releaser = lock.ReleaseLater(300);
  world.events().FireNow(nullptr, engine::ApplicationQuitEvent::Create());
  releaser.join();
  EXPECT_FALSE(mgr().DriveWritePending());
  EXPECT_EQ(CommittedRecord(dir.path()).normaldata().goldcount(), 17);
}

struct QuitCase {
  const char* name;
  std::function<void(game::PlayerDataMgr&)> change;
  std::function<bool(const Msg::PlayerData&)> saved;
};

TEST_F(PlayerDataSaveTest, QuittingWritesWhatTheDeviceDoesNotHoldYet) {
  const QuitCase cases[] = {
      {"gold added a moment ago", [](game::PlayerDataMgr& m) { m.NormalDataMgr().AddGold(9); },
       [](const Msg::PlayerData& r) { return r.normaldata().goldcount() == 9; }},
      {"no-ads, which marks nothing dirty",
       [](game::PlayerDataMgr& m) { m.NormalDataMgr().IsNoAds(true); },
       [](const Msg::PlayerData& r) { return r.normaldata().isnoads(); }},
      {"an HR wait slot, which marks nothing dirty",
       [](game::PlayerDataMgr& m) { m.PosUnlockDataMgr().CheckHrPosAdUnlockStartTime(1); },
       [](const Msg::PlayerData& r) {
         return r.posunlockdata().listhrposadunlockstarttime_size() == 2;
       }},
  };
  for (const QuitCase& c : cases) {
    SCOPED_TRACE(c.name);
    world.RunSeconds(0.1f);
    mgr().SavePlayerDataToDrive();  // the change below is then less than a second old
    c.change(mgr());
    world.Frame();
    ASSERT_FALSE(c.saved(CommittedRecord(dir.path()))) << "written before the quit";
    world.events().FireNow(nullptr, engine::ApplicationQuitEvent::Create());
    EXPECT_TRUE(c.saved(CommittedRecord(dir.path())));
    world.StartManager();  // the next run starts from the device
    EXPECT_TRUE(c.saved(mgr().playerData()));
  }
}

TEST_F(PlayerDataSaveTest, QuittingRetriesAWriteThatFailedEarlier) {
  ASSERT_TRUE(world.db().SetWritesRefused(true));
  mgr().NormalDataMgr().AddGold(21);
  world.RunSeconds(1.1f);
  ASSERT_TRUE(mgr().DriveWritePending());
  ASSERT_TRUE(world.db().SetWritesRefused(false));
  world.events().FireNow(nullptr, engine::ApplicationQuitEvent::Create());
  EXPECT_FALSE(mgr().DriveWritePending());
  EXPECT_EQ(CommittedRecord(dir.path()).normaldata().goldcount(), 21);
}

TEST_F(PlayerDataSaveTest, AfterUnInitTheQuitEventIsNoLongerHeard) {
  mgr().NormalDataMgr().AddGold(3);
  mgr().UnInit();
  world.events().FireNow(nullptr, engine::ApplicationQuitEvent::Create());
  EXPECT_EQ(CommittedRecord(dir.path()).normaldata().goldcount(), 0);
}

}  // namespace

namespace {

// The whole headless application: its own stores on device.db, the manager ticked from the
// procedure step, and Application::Quit as the player's way out.
TEST(PlayerDataInApplication, QuittingTheApplicationLosesNothing) {
  testsupport::TempDir dir;
  {
    engine::ApplicationOptions options;
    options.dataDir = dir.path();
    options.contentRoot = dir.path();
    options.consoleLog = false;
    engine::Application app(options);
    game::GameEntry::InitBuiltinComponents(app.Services());
    const ConfigPB::Table table = playerdatatest::MakeTable();
    game::DTBuff buffs(table.buff());
    game::DTAreaInfo areas(table.areainfo());
    game::PlayerDataMgr mgr;
    mgr.Init();
    app.AddHook(engine::FrameStep::Procedure,
                [&mgr](float dt, float realDt) { mgr.Update(dt, realDt); });
    engine::HeadlessDriver driver(app);
    driver.RunSeconds(1.5);  // the new record was first written at 1 s
    mgr.NormalDataMgr().AddGold(5);
    mgr.NormalDataMgr().IsNoAds(true);
    driver.RunFrames(3);  // less than a second: nothing is written yet
    // The frame's saves commit on a thread of their own: the first one is done by now, or
    // waited for here.
    ASSERT_TRUE(app.Services().keyValues->FinishBackgroundCommit());
    ASSERT_EQ(CommittedRecord(dir.path()).normaldata().goldcount(), 0);

    app.Quit();
    EXPECT_EQ(driver.RunFrames(10), 0) << "the driver stops once the app quits";
    mgr.UnInit();
    game::GameEntry::Clear();
  }
  const Msg::PlayerData saved = CommittedRecord(dir.path());
  EXPECT_EQ(saved.normaldata().goldcount(), 5);
  EXPECT_TRUE(saved.normaldata().isnoads());
  engine::Log::Shutdown();
}

}  // namespace
