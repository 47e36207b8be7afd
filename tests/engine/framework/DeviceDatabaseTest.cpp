/*
 * Checks how DeviceDatabase opens device.db in a data directory, using real files in temporary
 * directories. A case first puts bytes on disk, or leaves the directory missing or blocked, then
 * constructs the DeviceDatabase and looks at the outcome from outside, by reading files back,
 * through RawSqlite, or through a KeyValueStore on top. Inner scopes carry meaning here: they end
 * one connection before its files are read or opened again. The damaged-file cases share one
 * parameterized body and differ only in the function that writes the damage.
 */
#include "engine/framework/DeviceDatabase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <regex>

#include "RawSqlite.h"
#include "engine/core/Log.h"
#include "engine/framework/KeyValueStore.h"
#include "support/TempDir.h"

using engine::DeviceDatabase;
using engine::KeyValueStore;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The iterator pair copies the stream to its end; a file that cannot be opened yields an empty
  // string, not an error.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& file, const std::string& bytes) {
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the caller goes on.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A real device.db with enough rows to span several pages, so that cutting it damages data.
std::string MakeValidDatabaseBytes(const fs::path& dir) {
  {
    DeviceDatabase db(dir);
    KeyValueStore kv(db);
    // 200 values of 300 bytes make 60,000 bytes before any overhead, far above the 8192 that the
    // truncation case insists on.
    for (int i = 0; i < 200; ++i) kv.SetString("key" + std::to_string(i), std::string(300, 'x'));
    EXPECT_TRUE(kv.Save());
  }
  // Read only after the scope above has closed the store and then the database: in WAL mode rows
  // can sit in the -wal file until the last connection closes and checkpoints them into device.db.
  return ReadAll(dir / "device.db");
}

std::vector<std::string> TableNames(const fs::path& file) {
  RawSqlite raw(file);
  std::vector<std::string> names;
  // sqlite_master lists indexes too, hence the type filter; the ordering lets callers compare
  // against a fixed list.
  for (auto& row : raw.Rows("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"))
    names.push_back(row[0]);
  return names;
}

}  // namespace

TEST(DeviceDatabase, CreatesMissingDataDirectoryAndOpensInWalModeWithBothTables) {
  testsupport::TempDir tmp;
  const fs::path dataDir = tmp / "nested/data";
  {
    DeviceDatabase db(dataDir);
    ASSERT_TRUE(db.IsOpen());
    EXPECT_EQ(db.FilePath(), dataDir / "device.db");
    EXPECT_TRUE(db.MovedAsidePath().empty());
  }
  RawSqlite raw(dataDir / "device.db");
  // SQLite records WAL mode in the file itself, so a new connection reports it without having set
  // it.
  EXPECT_EQ(raw.One("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(TableNames(dataDir / "device.db"), (std::vector<std::string>{"kv", "settings"}));
}

TEST(DeviceDatabase, ExistingDatabaseWithoutOurTablesGetsThemAndKeepsItsData) {
  testsupport::TempDir tmp;
  {
    RawSqlite raw(tmp / "device.db");
    // A valid database that merely lacks kv and settings must be completed in place; only
    // unreadable files may be moved aside.
    ASSERT_TRUE(raw.Exec("CREATE TABLE other(x); INSERT INTO other VALUES(42);"));
  }
  DeviceDatabase db(tmp.path());
  ASSERT_TRUE(db.IsOpen());
  EXPECT_TRUE(db.MovedAsidePath().empty());
  EXPECT_EQ(TableNames(tmp / "device.db"), (std::vector<std::string>{"kv", "other", "settings"}));
  RawSqlite raw(tmp / "device.db");
  EXPECT_EQ(raw.One("SELECT x FROM other"), "42");
}

struct UnreadableCase {
  const char* name;
  // Writes the damaged device.db (and possibly side files) into the directory.
  void (*make)(const fs::path& dir);
};

class DeviceDatabaseUnreadable : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(DeviceDatabaseUnreadable, IsMovedAsideIntactAndReplacedByAWorkingOne) {
  testsupport::TempDir tmp;
  GetParam().make(tmp.path());
  // The damaged bytes are captured before the constructor runs, because opening replaces the file
  // under this name.
  const std::string original = ReadAll(tmp / "device.db");
  const bool hadWal = fs::exists(tmp / "device.db-wal");
  const std::string originalWal = hadWal ? ReadAll(tmp / "device.db-wal") : "";
  // The error count is shared by the whole process, so only its growth during this test says
  // anything.
  const int errorsBefore = engine::Log::ErrorCount();

  {
    DeviceDatabase db(tmp.path());
    ASSERT_TRUE(db.IsOpen());
    const fs::path aside = db.MovedAsidePath();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(aside.parent_path(), tmp.path());
    // The whole name must match: the prefix, at least ten digits, and an optional counter, so both
    // device.db.corrupt-1234567890 and device.db.corrupt-1234567890-1 pass.
    EXPECT_TRUE(std::regex_match(aside.filename().string(),
                                 std::regex(R"(device\.db\.corrupt-\d{10,}(-\d+)?)")))
        << aside;
    EXPECT_EQ(ReadAll(aside), original) << "the damaged file must be kept byte for byte";
    if (hadWal) {
      // The side file has to follow under the new main name plus -wal, the name SQLite looks for
      // beside a database, so that the damaged pair stays together.
      fs::path wal = aside;
      wal += "-wal";
      EXPECT_EQ(ReadAll(wal), originalWal);
    }
    EXPECT_GT(engine::Log::ErrorCount(), errorsBefore);

    KeyValueStore kv(db);
    // The truncated and overwritten cases start from a database that held key1, so its absence
    // shows that no old rows were carried over.
    EXPECT_FALSE(kv.HasKey("key1")) << "the new database starts empty";
    kv.SetInt("fresh", 7);
    EXPECT_TRUE(kv.Save());
  }
  // A second open must find the replacement readable: nothing is moved aside again and the value
  // saved above is still there.
  DeviceDatabase reopened(tmp.path());
  EXPECT_TRUE(reopened.MovedAsidePath().empty());
  EXPECT_EQ(KeyValueStore(reopened).GetInt("fresh"), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceDatabaseUnreadable,
    ::testing::Values(
        UnreadableCase{"GarbageBytes",
                       [](const fs::path& dir) {
                         std::string junk;
                         for (int i = 0; i < 2000; ++i) junk += "not a database ";
                         WriteAll(dir / "device.db", junk);
                       }},
        UnreadableCase{"FewGarbageBytes",
                       [](const fs::path& dir) { WriteAll(dir / "device.db", "oops"); }},
        UnreadableCase{"GarbageWithSideFiles",
                       [](const fs::path& dir) {
                         WriteAll(dir / "device.db", std::string(8192, '\x5a'));
                         WriteAll(dir / "device.db-wal", "wal bytes");
                         WriteAll(dir / "device.db-shm", "shm bytes");
                       }},
        UnreadableCase{"TruncatedDatabase",
                       [](const fs::path& dir) {
                         testsupport::TempDir source;
                         const std::string bytes = MakeValidDatabaseBytes(source.path());
                         // Above 8192 bytes, the half that is kept exceeds 4096, so the header
                         // page survives and the damage is the missing pages behind it.
                         ASSERT_GT(bytes.size(), 8192u);
                         WriteAll(dir / "device.db", bytes.substr(0, bytes.size() / 2));
                       }},
        UnreadableCase{"OverwrittenPages",
                       [](const fs::path& dir) {
                         // The source database lives in a directory of its own, so that only the
                         // damaged bytes reach the directory under test.
                         testsupport::TempDir source;
                         std::string bytes = MakeValidDatabaseBytes(source.path());
                         // Keep the header page, wipe the b-tree pages after it.
                         for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = '\x7f';
                         WriteAll(dir / "device.db", bytes);
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceDatabase, TwoUnreadableFilesInARowAreBothKept) {
  testsupport::TempDir tmp;
  WriteAll(tmp / "device.db", "first junk");
  fs::path first;
  {
    DeviceDatabase db(tmp.path());
    first = db.MovedAsidePath();
  }
  // The name device.db is taken again by new junk, so the second move must pick a target that does
  // not overwrite the first.
  WriteAll(tmp / "device.db", "second junk");
  DeviceDatabase db(tmp.path());
  const fs::path second = db.MovedAsidePath();
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(ReadAll(first), "first junk");
  EXPECT_EQ(ReadAll(second), "second junk");
}

TEST(DeviceDatabase, DataDirectoryThatIsAFileLeavesItClosedAndStoresRefuseToSave) {
  testsupport::TempDir tmp;
  WriteAll(tmp / "blocker", "a file where the data directory should be");
  DeviceDatabase db(tmp / "blocker");
  EXPECT_FALSE(db.IsOpen());
  KeyValueStore kv(db);
  kv.SetInt("a", 1);
  EXPECT_EQ(kv.GetInt("a"), 1) << "reads still see pending writes";
  // A refused save keeps the change pending instead of dropping it, so the count below stays at 1.
  EXPECT_FALSE(kv.Save());
  EXPECT_EQ(kv.PendingCount(), 1u);
}
