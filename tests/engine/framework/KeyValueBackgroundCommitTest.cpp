// The key-value store's commits on a thread of their own: what the frame hands over reaches
// the file whole, a failed commit puts its changes back, and a steady save costs the frame no
// allocation.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RawSqlite.h"
#include "engine/framework/DeviceDatabase.h"
#include "engine/framework/KeyValueStore.h"
#include "engine/framework/SettingStore.h"
#include "support/TempDir.h"
#include "support/alloc/AllocationCounter.h"

namespace {

using engine::DeviceDatabase;
using engine::KeyValueStore;

// A store with background commits on a database in a temporary directory. Tests hand changes over
// with SaveInBackground, wait with FinishBackgroundCommit, and then look at the file itself.
class KeyValueBackgroundCommitTest : public ::testing::Test {
 protected:
  KeyValueBackgroundCommitTest() { store->EnableBackgroundCommits(); }

  // Reads through a connection of its own and so sees only what has been committed. The "<absent>"
  // marker keeps a missing row apart from an empty value.
  std::string Stored(const std::string& key) {
    RawSqlite raw(dir / "device.db");
    const auto rows = raw.Rows("SELECT value FROM kv WHERE key = '" + key + "'");
    return rows.empty() ? "<absent>" : rows[0][0];
  }

  testsupport::TempDir dir;
  std::unique_ptr<DeviceDatabase> db = std::make_unique<DeviceDatabase>(dir.path());
  // Declared after the database it works on, so it is destroyed first; being a pointer, it can
  // also be ended early by a test.
  std::unique_ptr<KeyValueStore> store = std::make_unique<KeyValueStore>(*db);
};

TEST_F(KeyValueBackgroundCommitTest, HandedOverChangesReachTheFileInOneCommit) {
  ASSERT_TRUE(store->BackgroundCommitsEnabled());
  store->SetString("playerData", "first");
  store->SetInt("level", 3);
  store->SetInt("gone", 1);
  ASSERT_TRUE(store->SaveInBackground());
  // The count drops at the hand-over, before the commit is known to have succeeded; a failure
  // raises it again, as the next test shows.
  EXPECT_EQ(store->PendingCount(), 0u) << "handed over";
  ASSERT_TRUE(store->FinishBackgroundCommit());
  EXPECT_EQ(Stored("playerData"), "first");
  EXPECT_EQ(Stored("level"), "3");

  // Changes made while a commit runs go with the next one.
  store->SetString("playerData", "second");
  store->DeleteKey("gone");
  ASSERT_TRUE(store->SaveInBackground());
  store->SetString("playerData", "third");
  EXPECT_EQ(store->PendingCount(), 1u);
  ASSERT_TRUE(store->SaveInBackground());  // waits for nothing: queued when one still runs
  ASSERT_TRUE(store->FinishBackgroundCommit());
  // If the save before was still queued behind the running commit, this further round makes sure
  // that "third" has gone out before the file is read.
  ASSERT_TRUE(store->SaveInBackground());
  ASSERT_TRUE(store->FinishBackgroundCommit());
  EXPECT_EQ(Stored("playerData"), "third");
  EXPECT_EQ(Stored("gone"), "<absent>");
  EXPECT_EQ(store->PendingCount(), 0u);
}

TEST_F(KeyValueBackgroundCommitTest, AFailedCommitPutsItsChangesBackAndTheNextOneWritesTheLatest) {
  struct Case {
    const char* name;
    bool foreignLock;  // else the connection refuses writes
  };
  // Both cases run on the same store, so each starts by saving "old" over what the previous one
  // left.
  for (const Case c : {Case{"refused writes", false}, Case{"another process's lock", true}}) {
    SCOPED_TRACE(c.name);
    store->SetString("playerData", "old");
    ASSERT_TRUE(store->Save());
    store->SetString("playerData", "new");
    // This key was never stored, so its deletion leaves nothing pending; that is why two changes,
    // not three, come back below.
    store->DeleteKey("playerData2");
    store->SetInt("added", 7);

    std::unique_ptr<RawSqlite> other;
    if (c.foreignLock) {
      other = std::make_unique<RawSqlite>(dir / "device.db");
      // BEGIN IMMEDIATE takes SQLite's write lock without writing anything, so the store's commit
      // finds the database busy until the rollback.
      ASSERT_TRUE(other->Exec("BEGIN IMMEDIATE")) << other->Error();
    } else {
      ASSERT_TRUE(db->SetWritesRefused(true));
    }
    ASSERT_TRUE(store->SaveInBackground());
    EXPECT_FALSE(store->FinishBackgroundCommit());
    // Tells a lock that may clear by itself from a refusal to write.
    EXPECT_EQ(store->LastSaveBusy(), c.foreignLock);
    EXPECT_EQ(store->PendingCount(), 2u) << "playerData and added are pending again";
    // Set after the failed change was put back: the newer value must win over the returned "new".
    store->SetString("playerData", "newest");

    if (c.foreignLock)
      ASSERT_TRUE(other->Exec("ROLLBACK")) << other->Error();
    else
      ASSERT_TRUE(db->SetWritesRefused(false));
    EXPECT_EQ(Stored("playerData"), "old") << "the failed commit left the old value whole";
    ASSERT_TRUE(store->SaveInBackground());
    ASSERT_TRUE(store->FinishBackgroundCommit());
    EXPECT_EQ(Stored("playerData"), "newest");
    EXPECT_EQ(Stored("added"), "7");
    EXPECT_EQ(store->PendingCount(), 0u);
  }
}

TEST_F(KeyValueBackgroundCommitTest, ABlockingSaveAndTheStoresEndFinishTheCommitInFlight) {
  store->SetString("playerData", "in flight");
  ASSERT_TRUE(store->SaveInBackground());
  store->SetString("other", "blocking");
  // A blocking save must also finish the commit already handed over, so both values are in the
  // file when it returns.
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(Stored("playerData"), "in flight");
  EXPECT_EQ(Stored("other"), "blocking");

  // The settings share the frame's connection: their save waits for the thread's commit
  // instead of failing on its lock.
  engine::SettingStore settings(*db);
  store->SetString("playerData", "again");
  ASSERT_TRUE(store->SaveInBackground());
  settings.SetString("music", "on");
  EXPECT_TRUE(settings.Save());

  store->SetString("playerData", "last");
  ASSERT_TRUE(store->SaveInBackground());
  // Destroying the store must wait for the commit in flight; the database is still open, since
  // only the store is reset.
  store.reset();
  EXPECT_EQ(Stored("playerData"), "last");
}

TEST_F(KeyValueBackgroundCommitTest, ASteadySaveAllocatesNothingOnTheFrame) {
  std::string record(4000, 'x');
  for (int i = 0; i < 3; ++i) {  // the staging rows and the value grow once
    // One changed character per round makes the value differ while its length stays at 4000, so
    // buffers grown once keep fitting.
    record[static_cast<size_t>(i)] = 'a';
    store->SetString("playerData", record);
    ASSERT_TRUE(store->SaveInBackground());
    ASSERT_TRUE(store->FinishBackgroundCommit());
  }
  AllocationCounter::Start();
  for (int i = 0; i < 20; ++i) {
    // Runs from 'b' to 'u' over the first twenty positions, so each counted save carries a new
    // value.
    record[static_cast<size_t>(i)] = static_cast<char>('b' + i % 20);
    store->SetString("playerData", record);
    store->SaveInBackground();
    store->FinishBackgroundCommit();
  }
  EXPECT_EQ(AllocationCounter::Stop(), 0);
  // The last record must be in the file, which shows that the counted rounds really wrote.
  EXPECT_EQ(Stored("playerData"), record);
}

}  // namespace
