/*
 * Checks a typed key-value store kept in the kv table of a SQLite file from three sides: through
 * the store that made the writes, through one opened afresh on the same directory, and through a
 * separate RawSqlite connection that sees only what was committed. The fixture owns the directory,
 * the database and the store, and opens the last two on first use, so options and hand-made rows
 * must be in place before Store() or Db() is called. Later tests make commits fail, by refusing
 * writes or by holding the file's lock, and check what stays pending, what is logged and what a
 * retry commits.
 */
#include "engine/framework/KeyValueStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <thread>

#include "RawSqlite.h"
#include "engine/core/Log.h"
#include "engine/framework/DeviceDatabase.h"
#include "engine/framework/SettingStore.h"
#include "support/TempDir.h"

using engine::DeviceDatabase;
using engine::KeyValueStore;

namespace {

class KeyValueStoreTest : public ::testing::Test {
 protected:
  // Drops the store and the connection and opens both again, as a new run of the game would.
  KeyValueStore& Reopen() {
    // The store was built on a reference to the database, so it must go first. Any reference kept
    // from an earlier Store() or Reopen() is dead after this.
    m_store.reset();
    // Closed before the new one is made: the assignment below builds the new connection first, so
    // without this both would be open on the file for a moment.
    m_db.reset();
    m_db = std::make_unique<DeviceDatabase>(m_dir.path(), m_options);
    m_store = std::make_unique<KeyValueStore>(*m_db);
    return *m_store;
  }
  // Opens on first use rather than in SetUp(), which lets a test change m_options or fill the file
  // by hand beforehand.
  KeyValueStore& Store() { return m_store ? *m_store : Reopen(); }
  // Goes through Store() so that m_db is not null even when this is a test's first call.
  DeviceDatabase& Db() {
    Store();
    return *m_db;
  }
  std::filesystem::path File() const { return m_dir / "device.db"; }

  // Declared first and so destroyed last: the store and the connection are gone before the
  // directory is.
  testsupport::TempDir m_dir;
  // Read only when Reopen() builds the database; a change made later has no effect until the next
  // Reopen().
  DeviceDatabase::Options m_options;
  std::unique_ptr<DeviceDatabase> m_db;
  std::unique_ptr<KeyValueStore> m_store;
};

// 256 bytes from 0 to 255. The first is NUL, so code that treated the value as a C string would
// keep nothing of it, and the sequence is not valid UTF-8.
std::string BytesOfEveryValue() {
  std::string s;
  for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
  return s;
}

}  // namespace

TEST_F(KeyValueStoreTest, EveryTypeRoundTripsAcrossAReopen) {
  const int ints[] = {0, -1, 123456, std::numeric_limits<int>::min(),
                      std::numeric_limits<int>::max()};
  // A float widens to SQLite's 8-byte real without loss, so even 0.1f and the smallest denormal
  // can be compared for exact equality after the reopen.
  const float floats[] = {0.0f, 0.1f, -1.5e30f, std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::infinity()};
  // The explicit length 10 counts 3 + 1 + 6 characters; without it the constructor would stop at
  // the NUL and the case would shrink to "nul".
  const std::string strings[] = {"", "plain", "\xE4\xB8\xAD\xE6\x96\x87 text",
                                 std::string("nul\0inside", 10), BytesOfEveryValue()};
  KeyValueStore& kv = Store();
  for (size_t i = 0; i < std::size(ints); ++i) kv.SetInt("i" + std::to_string(i), ints[i]);
  for (size_t i = 0; i < std::size(floats); ++i) kv.SetFloat("f" + std::to_string(i), floats[i]);
  for (size_t i = 0; i < std::size(strings); ++i) kv.SetString("s" + std::to_string(i), strings[i]);
  // Kept out of the array because NaN is not equal to itself, so EXPECT_EQ could not check it.
  kv.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  ASSERT_TRUE(kv.Save());

  KeyValueStore& again = Reopen();
  // The defaults 99, 99.0f and "default" are not among the written values, so a lost key cannot
  // pass as a good read.
  for (size_t i = 0; i < std::size(ints); ++i)
    EXPECT_EQ(again.GetInt("i" + std::to_string(i), 99), ints[i]) << i;
  for (size_t i = 0; i < std::size(floats); ++i)
    EXPECT_EQ(again.GetFloat("f" + std::to_string(i), 99.0f), floats[i]) << i;
  for (size_t i = 0; i < std::size(strings); ++i)
    EXPECT_EQ(again.GetString("s" + std::to_string(i), "default"), strings[i]) << i;
  EXPECT_TRUE(std::isnan(again.GetFloat("nan", 1.0f)));
}

TEST_F(KeyValueStoreTest, RowsCarryTheirTypeName) {
  KeyValueStore& kv = Store();
  kv.SetInt("gold", 5);
  kv.SetFloat("speed", 2.5f);
  kv.SetString("playerData", "bytes");
  ASSERT_TRUE(kv.Save());
  RawSqlite raw(File());
  // typeof() shows the storage class SQLite really used, next to the type name the store wrote.
  // ORDER BY makes the row order fixed, and 2.5 is exact in binary, so its text is exact too.
  EXPECT_EQ(raw.Rows("SELECT key, type, value, typeof(value) FROM kv ORDER BY key"),
            (std::vector<std::vector<std::string>>{{"gold", "int", "5", "integer"},
                                                   {"playerData", "string", "bytes", "text"},
                                                   {"speed", "float", "2.5", "real"}}));
}

TEST_F(KeyValueStoreTest, AbsentAndOtherTypedKeysGiveTheDefault) {
  KeyValueStore& kv = Store();
  kv.SetInt("int", 4);
  kv.SetFloat("float", 4.5f);
  kv.SetString("string", "4");
  ASSERT_TRUE(kv.Save());
  // Run twice, on the store that made the writes and on a reopened one, since both must answer
  // alike.
  auto expectDefaults = [](const KeyValueStore* s) {
    EXPECT_EQ(s->GetInt("missing", -3), -3);
    EXPECT_EQ(s->GetFloat("missing", -3.5f), -3.5f);
    EXPECT_EQ(s->GetString("missing", "dflt"), "dflt");
    EXPECT_EQ(s->GetInt("missing"), 0);
    EXPECT_EQ(s->GetString("missing"), "");

    // Values are not converted between types: "string" holds "4", yet GetInt() gives the default 9
    // and not 4.
    EXPECT_EQ(s->GetFloat("int", 1.0f), 1.0f);
    EXPECT_EQ(s->GetString("int", "d"), "d");
    EXPECT_EQ(s->GetInt("float", 9), 9);
    EXPECT_EQ(s->GetInt("string", 9), 9);
    EXPECT_EQ(s->GetFloat("string", 9.0f), 9.0f);
  };
  expectDefaults(&kv);
  expectDefaults(&Reopen());
}

TEST_F(KeyValueStoreTest, AWriteReplacesTheTypeOfItsKey) {
  KeyValueStore& kv = Store();
  kv.SetInt("k", 1);
  ASSERT_TRUE(kv.Save());
  kv.SetString("k", "now text");
  // The unsaved string already hides the saved int: the answer is the default -1, not the 1 still
  // in the file.
  EXPECT_EQ(kv.GetInt("k", -1), -1);
  ASSERT_TRUE(kv.Save());
  KeyValueStore& again = Reopen();
  EXPECT_EQ(again.GetString("k"), "now text");
  EXPECT_EQ(again.GetInt("k", -1), -1);
}

TEST_F(KeyValueStoreTest, PendingWritesAreReadableAtOnceButReachTheFileOnlyWithSave) {
  KeyValueStore& kv = Store();
  kv.SetInt("gold", 10);
  ASSERT_TRUE(kv.Save());

  kv.SetInt("gold", 20);
  kv.SetString("name", "Ada");
  EXPECT_EQ(kv.GetInt("gold"), 20);
  EXPECT_EQ(kv.GetString("name"), "Ada");
  // Counts what changed since the last save: "gold", though already in the file, and "name".
  EXPECT_EQ(kv.PendingCount(), 2u);

  RawSqlite other(File());
  EXPECT_EQ(other.One("SELECT value FROM kv WHERE key='gold'"), "10");
  EXPECT_EQ(other.One("SELECT value FROM kv WHERE key='name'"), std::nullopt);

  ASSERT_TRUE(kv.Save());
  EXPECT_EQ(kv.PendingCount(), 0u);
  // The same connection now sees the new rows, because each One() finalizes its statement and
  // leaves no read transaction open on an older snapshot.
  EXPECT_EQ(other.One("SELECT value FROM kv WHERE key='gold'"), "20");
  EXPECT_EQ(other.One("SELECT value FROM kv WHERE key='name'"), "Ada");
}

TEST_F(KeyValueStoreTest, DeletesAreHeldUntilSaveLikeWrites) {
  KeyValueStore& kv = Store();
  kv.SetInt("a", 1);
  kv.SetInt("b", 2);
  kv.SetInt("c", 3);
  ASSERT_TRUE(kv.Save());

  kv.DeleteKey("a");
  // Deleting a key that does not exist must do no harm to the save that follows.
  kv.DeleteKey("never-there");
  EXPECT_FALSE(kv.HasKey("a"));
  EXPECT_EQ(kv.GetInt("a", -1), -1);
  RawSqlite other(File());
  // The file still has all three rows; the delete of "a" is visible only through the store so far.
  EXPECT_EQ(other.One("SELECT count(*) FROM kv"), "3");
  ASSERT_TRUE(kv.Save());
  EXPECT_EQ(other.One("SELECT group_concat(key) FROM (SELECT key FROM kv ORDER BY key)"), "b,c");

  // Order matters here: "d" is set after the wipe and must survive it, while "b" and "c" go. Until
  // the save the file keeps those two rows.
  kv.DeleteAll();
  kv.SetInt("d", 4);
  EXPECT_FALSE(kv.HasKey("b"));
  EXPECT_EQ(other.One("SELECT count(*) FROM kv"), "2");
  ASSERT_TRUE(kv.Save());
  KeyValueStore& again = Reopen();
  EXPECT_FALSE(again.HasKey("b"));
  EXPECT_FALSE(again.HasKey("c"));
  EXPECT_EQ(again.GetInt("d"), 4);
}

TEST_F(KeyValueStoreTest, SaveCommitsOnlyThisStoresWrites) {
  KeyValueStore& kv = Store();
  // Shares the database object with kv. If Save() committed whatever the connection had gathered,
  // the settings table would get a row too.
  engine::SettingStore settings(Db());
  kv.SetInt("gold", 1);
  settings.SetBool("IsEnableMusic", false);
  ASSERT_TRUE(kv.Save());
  RawSqlite other(File());
  EXPECT_EQ(other.One("SELECT count(*) FROM kv"), "1");
  EXPECT_EQ(other.One("SELECT count(*) FROM settings"), "0");
  EXPECT_EQ(settings.PendingCount(), 1u);
}

TEST_F(KeyValueStoreTest, LargeStringValueRoundTrips) {
  std::string big(100 * 1024, '\0');
  // The fixed seed gives the same 102400 bytes on each run; the cast below keeps the low byte of
  // each number, so NULs and invalid UTF-8 occur.
  std::mt19937 rng(5);
  for (char& c : big) c = static_cast<char>(rng());
  Store().SetString("playerData", big);
  ASSERT_TRUE(Store().Save());
  EXPECT_EQ(Reopen().GetString("playerData"), big);
}

TEST_F(KeyValueStoreTest, RowsThatDoNotFitTheirTypeAreIgnoredAndKept) {
  { DeviceDatabase create(m_dir.path()); }
  {
    // The database opened and closed in the scope above has created the kv table. The rows go in
    // before the first Store() call, and this scope closes the raw connection before it.
    RawSqlite raw(File());
    ASSERT_TRUE(
        raw.Exec("INSERT INTO kv VALUES('textInt', 'int', 'seven'), ('huge', 'int', 9999999999),"
                 " ('odd', 'color', 'red'), ('ok', 'int', 7)"));
  }
  KeyValueStore& kv = Store();
  // "seven" is text in an int row and 9999999999 is above the int maximum 2147483647, so both give
  // the default. The text is not offered as a string either, because its row says int.
  EXPECT_EQ(kv.GetInt("textInt", -1), -1);
  EXPECT_EQ(kv.GetString("textInt", "d"), "d");
  EXPECT_EQ(kv.GetInt("huge", -1), -1);
  EXPECT_FALSE(kv.HasKey("odd"));
  EXPECT_EQ(kv.GetInt("ok"), 7);
  // An unrelated write makes the save really commit something; the row of unknown type must come
  // through it untouched.
  kv.SetInt("other", 1);
  ASSERT_TRUE(kv.Save());
  RawSqlite raw(File());
  EXPECT_EQ(raw.One("SELECT value FROM kv WHERE key='odd'"), "red");
}

// Ways to make a commit fail that hold for any user, root included.
struct BlockedCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  bool readOnly;  // refuse writes on the store's connection, else lock the file from another
};

class KeyValueStoreBlocked : public KeyValueStoreTest,
                             public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(KeyValueStoreBlocked, FailedSaveKeepsWritesPendingAndTheNextSaveCommitsThem) {
  // Must come before Store(), which reads the options when it opens the database.
  m_options.busyTimeoutMs = 0;
  KeyValueStore& kv = Store();
  kv.SetString("playerData", "old");
  kv.SetInt("gone", 1);
  ASSERT_TRUE(kv.Save());

  kv.SetString("playerData", "new");
  kv.SetInt("added", 2);
  kv.DeleteKey("gone");
  RawSqlite other(File());
  // BEGIN IMMEDIATE takes SQLite's write lock at once without changing anything, so the store's
  // commit is blocked while the file's content stays as it was.
  if (GetParam().readOnly)
    ASSERT_TRUE(Db().SetWritesRefused(true));
  else
    ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE")) << other.Error();

  // The counters are shared by the whole process, so only their growth says something about this
  // save.
  const int errorsBefore = engine::Log::ErrorCount();
  const int warningsBefore = engine::Log::WarningCount();
  EXPECT_FALSE(kv.Save());
  // A refused write is an error; another connection's lock passes, so it is a warning.
  if (GetParam().readOnly) {
    EXPECT_GT(engine::Log::ErrorCount(), errorsBefore);
  } else {
    EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore);
    EXPECT_GT(engine::Log::WarningCount(), warningsBefore);
  }
  EXPECT_EQ(kv.LastSaveBusy(), !GetParam().readOnly);
  // The three are the changed "playerData", the new "added" and the delete of "gone"; a held
  // delete counts like a write.
  EXPECT_EQ(kv.PendingCount(), 3u);
  EXPECT_EQ(kv.GetString("playerData"), "new");
  EXPECT_FALSE(kv.HasKey("gone"));

  // Lifts the block before looking at the file. The COMMIT ends a transaction that wrote nothing.
  if (GetParam().readOnly)
    ASSERT_TRUE(Db().SetWritesRefused(false));
  else
    ASSERT_TRUE(other.Exec("COMMIT")) << other.Error();
  EXPECT_EQ(other.One("SELECT value FROM kv WHERE key='playerData'"), "old")
      << "the failed attempt must leave the old value whole";
  EXPECT_EQ(other.One("SELECT value FROM kv WHERE key='gone'"), "1");

  // Nothing is set again in between, so this save can only commit what the failed one kept.
  EXPECT_TRUE(kv.Save());
  EXPECT_EQ(kv.PendingCount(), 0u);
  EXPECT_EQ(other.One("SELECT value FROM kv WHERE key='playerData'"), "new");
  EXPECT_EQ(other.One("SELECT value FROM kv WHERE key='added'"), "2");
  EXPECT_EQ(other.One("SELECT value FROM kv WHERE key='gone'"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyValueStoreBlocked,
                         ::testing::Values(BlockedCase{"WritesRefused", true},
                                           BlockedCase{"LockedByAnotherConnection", false}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Another connection that holds the write lock from the start until Release() (or the end).
class LockHolder {
 public:
  // EXPECT and not ASSERT, because a fatal gtest assertion returns from its function and cannot be
  // used in a constructor.
  explicit LockHolder(const std::filesystem::path& file) : m_raw(file) {
    EXPECT_TRUE(m_raw.Exec("BEGIN IMMEDIATE")) << m_raw.Error();
  }
  ~LockHolder() { Release(); }
  void Release() {
    // Makes a second call harmless: after ReleaseLater() has let go, the destructor finds m_held
    // false and sends no second COMMIT.
    if (m_held) {
      EXPECT_TRUE(m_raw.Exec("COMMIT")) << m_raw.Error();
    }
    m_held = false;
  }
  // Releases the lock from another thread once `afterMs` have passed.
  std::thread ReleaseLater(int afterMs) {
    // The thread uses this object and the unguarded m_held, so the caller must join it before the
    // holder is destroyed or Release() is called elsewhere.
    return std::thread([this, afterMs] {
      std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
      Release();
    });
  }

 private:
  RawSqlite m_raw;
  bool m_held = true;
};

}  // namespace

// A save on the frame gives up at once while another process holds the lock (even one about to
// let go), so the frame never stalls; the save at quit may wait a bounded time for it.
TEST_F(KeyValueStoreTest, AFrameSaveNeverWaitsForALockButABoundedSaveDoes) {
  KeyValueStore& kv = Store();  // the default options: the game's own
  kv.SetString("playerData", "first");
  LockHolder lock(File());
  // The first save has to come back within these 400 ms, while the lock is still held; the bounded
  // one then has up to 10000 ms, far more than the rest of the wait.
  std::thread releaser = lock.ReleaseLater(400);
  EXPECT_FALSE(kv.Save()) << "the frame's save waited for the lock";
  EXPECT_TRUE(kv.LastSaveBusy());
  EXPECT_TRUE(kv.Save(10'000)) << "the bounded save did not wait for the release";
  // Needed before `releaser` is assigned again below: assigning to a thread that is still joinable
  // ends the program.
  releaser.join();
  EXPECT_EQ(RawSqlite(File()).One("SELECT value FROM kv WHERE key='playerData'"), "first");

  // The bounded wait is for that one save: the next frame save gives up at once again.
  kv.SetString("playerData", "second");
  LockHolder again(File());
  releaser = again.ReleaseLater(400);
  // Had the 10-second limit stuck, this save would have waited out the 400 ms and returned true.
  EXPECT_FALSE(kv.Save());
  releaser.join();
}

// A store that cannot write keeps playing from memory and says so once: one line when the
// failures begin, one when writing works again, nothing in between.
TEST_F(KeyValueStoreTest, ARunOfFailedSavesIsReportedOnceAndItsEndOnce) {
  KeyValueStore& kv = Store();
  ASSERT_TRUE(Db().SetWritesRefused(true));
  const int errorsBefore = engine::Log::ErrorCount();
  for (int i = 0; i < 20; ++i) {
    // The same key each time, so the last value, 19, is the one that reads and the later save must
    // show.
    kv.SetInt("gold", i);
    EXPECT_FALSE(kv.Save());
  }
  EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore + 1);
  EXPECT_EQ(kv.GetInt("gold"), 19) << "reads are served from memory";

  ASSERT_TRUE(Db().SetWritesRefused(false));
  EXPECT_TRUE(kv.Save());
  EXPECT_EQ(RawSqlite(File()).One("SELECT value FROM kv WHERE key='gold'"), "19");
  // The successful save ended the first run, so this failure starts a second one and adds exactly
  // one more error.
  ASSERT_TRUE(Db().SetWritesRefused(true));
  kv.SetInt("gold", 20);
  EXPECT_FALSE(kv.Save());
  EXPECT_EQ(engine::Log::ErrorCount(), errorsBefore + 2) << "a new run of failures is said again";
  ASSERT_TRUE(Db().SetWritesRefused(false));
}

// What a key holds when it is not a string is told as it is, so that a caller can keep it.
TEST_F(KeyValueStoreTest, AValueOfAnotherTypeIsFoundWithItsText) {
  { DeviceDatabase create(m_dir.path()); }
  {
    RawSqlite raw(File());
    ASSERT_TRUE(
        raw.Exec("INSERT INTO kv VALUES('asFloat', 'float', 'R0FBQQ=='), ('asInt', 'int', 42),"
                 " ('realFloat', 'float', 2.5), ('text', 'string', 'hello')"));
  }
  KeyValueStore& kv = Store();
  // `fitsType` tells whether the stored value really has the type its row names.
  struct Case {
    const char* key;
    const char* type;
    const char* text;
    bool fitsType;
  };
  // The first row says float but holds text: it is still found, with that text unchanged and
  // fitsType false. The other two hold real numbers, given back as text.
  for (const Case& c :
       {Case{"asFloat", "float", "R0FBQQ==", false}, Case{"asInt", "int", "42", true},
        Case{"realFloat", "float", "2.5", true}}) {
    SCOPED_TRACE(c.key);
    const auto other = kv.FindNonString(c.key);
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(other->type, c.type);
    EXPECT_EQ(other->text, c.text);
    EXPECT_EQ(other->fitsType, c.fitsType);
  }
  // A string and an absent key both give nullopt, so this call alone does not tell them apart.
  EXPECT_EQ(kv.FindNonString("text"), std::nullopt);
  EXPECT_EQ(kv.FindNonString("absent"), std::nullopt);
  kv.SetString("asFloat", "replaced");
  EXPECT_EQ(kv.FindNonString("asFloat"), std::nullopt) << "a write replaces the foreign row";
}
