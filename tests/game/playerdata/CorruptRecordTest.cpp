// A stored record that cannot be used is kept aside, reported once, and replaced by a new one;
// nothing the store held is deleted.
#include <gtest/gtest.h>

#include <string>

#include <sqlite3.h>

#include "LogCapture.h"
#include "PlayerDataWorld.h"
#include "StoredDb.h"
#include "engine/framework/DeviceDatabase.h"
#include "game/device/ZebUtility.h"
#include "game/playerdata/Base64.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/playerdata/PlayerDataText.h"
#include "support/TempDir.h"

namespace {

using playerdatatest::PlayerDataWorld;

// In seconds, as in the backup keys; the clock handed to ZebUtility gives milliseconds, hence the
// factor of 1000 in the tests.
constexpr int64_t kNowSeconds = 1'734'000'000;

struct BadRecord {
  const char* name;
  std::string text;
  const char* reason;  // part of the logged error
};

// Encodes a record that is sound apart from what `fill` adds. The 4321 gold tells a loaded record
// from a new one, which starts with 0.
std::string RecordText(const std::function<void(Msg::PlayerData&)>& fill) {
  Msg::PlayerData record;
  record.mutable_normaldata()->set_goldcount(4321);
  fill(record);
  return game::PlayerDataText::Encode(record);
}

// Each entry is meant to fail at one check, so that the logged reason can be matched. The
// oversized text has 1048580 characters, a multiple of four, so its length cannot be refused as
// bad Base64. With 4 areas the valid indexes are 0 to 3, which puts 4 and -1 just outside at
// either end.
std::vector<BadRecord> BadRecords() {
  return {
      {"not Base64", "this is not base64!", "not valid Base64"},
      {"Base64 with a line break", "GgA=\nIgA=", "not valid Base64"},
      {"not a PlayerData", game::Base64::Encode("\x1a\x05\x08"), "do not parse as a PlayerData"},
      {"a BuffID the table lacks", RecordText([](Msg::PlayerData& r) {
         r.mutable_buffdatas()->add_listbuffdata(100);
         r.mutable_buffdatas()->add_listbuffdata(999);
       }),
       "listBuffData[1] = 999 is a BuffID the table lacks"},
      {"a repeated posId in listPosUseGold", RecordText([](Msg::PlayerData& r) {
         // Two entries for posId 7 disagree on the gold used, 50 against 70, so neither can be
         // taken as the right one. The error names the second entry, index 1, as the repeat.
         for (int used : {50, 70}) {
           auto* e = r.mutable_posunlockdata()->add_listposusegold();
           e->set_posid(7);
           e->set_usedcount(used);
         }
       }),
       "listPosUseGold[1] repeats posId 7"},
      {"an area index past the last area", RecordText([](Msg::PlayerData& r) {
         r.mutable_posunlockdata()->add_listareaunlock()->set_areaindex(4);
       }),
       "listAreaUnlock[0].areaIndex = 4 is outside the 4 areas"},
      // Every save serializes the whole record: one oversized string would slow every save.
      {"a device id past its bound",
       RecordText([](Msg::PlayerData& r) { r.set_userdeviceid(std::string(300, 'd')); }),
       "userDeviceId has 300 bytes, more than the 256"},
      {"a text past the record's bound", std::string((1u << 20) + 4, 'A'),
       "characters exceed the record's bound"},
      {"a negative area index of a rest lock",
       RecordText([](Msg::PlayerData& r) { r.mutable_posunlockdata()->add_listlockrestpos(-1); }),
       "listLockRestPos[0] = -1 is outside the 4 areas"},
  };
}

TEST(CorruptRecord, IsKeptUnderItsOwnKeyReportedOnceAndReplacedByANewRecord) {
  for (const BadRecord& bad : BadRecords()) {
    SCOPED_TRACE(bad.name);
    testsupport::TempDir dir;
    playerdatatest::LogCapture log(dir.path());
    // The extra 250 ms must not reach the key: 1734000000250 ms still gives a key that ends in
    // 1734000000.
    game::ZebUtility::SetClock([] { return kNowSeconds * 1000 + 250; });
    PlayerDataWorld world(dir.path());
    // Stored before the manager starts, since loading, checking and backing up all happen within
    // StartManager.
    world.StoreText(bad.text);

    game::PlayerDataMgr& mgr = world.StartManager();
    const std::string backupKey = "playerData_corrupt_" + std::to_string(kNowSeconds);
    EXPECT_EQ(mgr.corruptRecordKey(), backupKey);
    EXPECT_EQ(mgr.NormalDataMgr().GetGold(), 0);
    EXPECT_EQ(mgr.playerData().buffdatas().listbuffdata_size(), 0);
    // The replacement is a fully set up new record, with one rest lock count per area, not an
    // empty message.
    EXPECT_EQ(mgr.playerData().posunlockdata().listrestlockaskcount_size(),
              playerdatatest::kAreaCount);

    // One error has to carry both the reason and the backup key, so that whoever reads the log can
    // find the kept text.
    const auto errors = log.GameErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(bad.reason), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(backupKey), std::string::npos) << errors[0];

    {
      // The backup is on disk at once; the old record stays until the new one replaces it.
      playerdatatest::StoredDb stored(dir.path());
      EXPECT_EQ(stored.KvString(backupKey), bad.text);
      EXPECT_EQ(stored.KvString("playerData"), bad.text);
    }
    // The change makes the new record dirty, and 1.2 seconds is long enough for a device save.
    // Only that save replaces the bad text under "playerData"; the backup must outlive it.
    mgr.NormalDataMgr().AddGold(15);
    world.RunSeconds(1.2f);
    playerdatatest::StoredDb stored(dir.path());
    EXPECT_EQ(stored.KvString(backupKey), bad.text);
    EXPECT_EQ(playerdatatest::CommittedRecord(dir.path()).normaldata().goldcount(), 15);
  }
}

TEST(CorruptRecord, TwoBackupsInOneSecondDoNotOverwriteEachOther) {
  testsupport::TempDir dir;
  playerdatatest::LogCapture log(dir.path());
  // The clock stands still, so both backups ask for the same key and the second has to take the
  // suffix "_2".
  game::ZebUtility::SetClock([] { return kNowSeconds * 1000; });
  PlayerDataWorld world(dir.path());
  world.StoreText("first damaged text");
  world.StartManager();
  // Puts a second bad text in place of the first, so that the next start finds another record to
  // keep aside.
  world.StoreText("second damaged text");
  EXPECT_EQ(world.StartManager().corruptRecordKey(),
            "playerData_corrupt_" + std::to_string(kNowSeconds) + "_2");

  playerdatatest::StoredDb stored(dir.path());
  const auto keys = stored.KvKeysWithPrefix("playerData_corrupt_");
  // ASSERT, because the lines below index both keys: the plain key comes first, then the one with
  // the suffix.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(stored.KvString(keys[0]), "first damaged text");
  EXPECT_EQ(stored.KvString(keys[1]), "second damaged text");
  EXPECT_EQ(log.GameErrors().size(), 2u);
}

TEST(CorruptRecord, AUsableRecordIsLoadedAsItIsWithoutABackup) {
  testsupport::TempDir dir;
  playerdatatest::LogCapture log(dir.path());
  PlayerDataWorld world(dir.path());
  // The counterpart of the refused records: BuffID 101 is in the table, and area indexes 3 and 0
  // are the two ends of the valid range.
  const std::string text = RecordText([](Msg::PlayerData& r) {
    r.mutable_buffdatas()->add_listbuffdata(101);
    auto* area = r.mutable_posunlockdata()->add_listareaunlock();
    area->set_areaindex(3);
    area->set_bisunlock(true);
    r.mutable_posunlockdata()->add_listlockrestpos(0);
  });
  world.StoreText(text);
  game::PlayerDataMgr& mgr = world.StartManager();
  EXPECT_TRUE(mgr.corruptRecordKey().empty());
  // 4321 shows that the stored record was loaded; a replacement would hold 0.
  EXPECT_EQ(mgr.NormalDataMgr().GetGold(), 4321);
  EXPECT_TRUE(log.GameErrors().empty());
  playerdatatest::StoredDb stored(dir.path());
  EXPECT_TRUE(stored.KvKeysWithPrefix("playerData_corrupt_").empty());
}

// A "playerData" row whose type column is not "string" (hand-edited, or written by another
// tool) is not the game's to overwrite: it is kept aside like any unusable record.
TEST(CorruptRecord, AValueStoredAsAnotherTypeIsKeptAsideNotOverwritten) {
  struct Case {
    const char* name;
    std::string sqlValues;  // the row's type and value, as SQL
    std::string keptText;
    const char* reason;
  };
  const std::string base64 = RecordText([](Msg::PlayerData&) {});
  // The first case holds a record that would load under type "string", so the type column alone
  // makes it unusable. The numbers are kept as text: int 42 becomes "42".
  const Case cases[] = {
      {"a Base64 record under type float", "'float', '" + base64 + "'", base64,
       "its type column says 'float' but its value is not one"},
      {"an int", "'int', 42", "42", "it is stored as int 42, not as a string"},
      {"a float", "'float', 2.5", "2.5", "it is stored as float 2.5, not as a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    playerdatatest::LogCapture log(dir.path());
    game::ZebUtility::SetClock([] { return kNowSeconds * 1000; });
    { engine::DeviceDatabase create(dir.path()); }
    {
      // Plain SQL can write a row whose type and value do not match. The DeviceDatabase above is
      // opened and closed first so that the kv table exists, and this connection is closed before
      // the game's store opens the file.
      sqlite3* raw = nullptr;
      ASSERT_EQ(sqlite3_open((dir / "device.db").c_str(), &raw), SQLITE_OK);
      // The values go in as SQL, not as bound text, so that 42 and 2.5 reach the table as numbers.
      const std::string sql = "INSERT INTO kv VALUES('playerData', " + c.sqlValues + ")";
      EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(raw);
    }
    PlayerDataWorld world(dir.path());
    game::PlayerDataMgr& mgr = world.StartManager();
    const std::string backupKey = "playerData_corrupt_" + std::to_string(kNowSeconds);
    EXPECT_EQ(mgr.corruptRecordKey(), backupKey);
    const auto errors = log.GameErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];

    // As for the other bad records, a change and a device save put the new record under
    // "playerData" and leave the backup alone.
    mgr.NormalDataMgr().AddGold(15);
    world.RunSeconds(1.2f);
    playerdatatest::StoredDb stored(dir.path());
    EXPECT_EQ(stored.KvString(backupKey), c.keptText);
    EXPECT_EQ(playerdatatest::CommittedRecord(dir.path()).normaldata().goldcount(), 15);
  }
}

}  // namespace
