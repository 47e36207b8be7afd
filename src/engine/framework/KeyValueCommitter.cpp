/*
 * Writes batches of key-value changes to the database on a worker thread. The frame fills one
 * batch while the worker owns the other; Submit swaps the two and wakes the worker, which runs the
 * batch as one transaction and publishes an outcome for Poll or Wait. The mutex guards the job
 * flags and the outcome, not the batches, which rely on at most one being in flight.
 */
#include "engine/framework/KeyValueCommitter.h"

#include <utility>

#include "engine/framework/DeviceDatabase.h"
#include "engine/framework/SqlStatement.h"

namespace engine {
namespace {

// A key that changes from int to string keeps its single row, with type and value both replaced.
constexpr const char* kUpsert =
    "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDeleteOne = "DELETE FROM kv WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM kv";
constexpr const char* kTypeNames[] = {"int", "float", "string"};

// The thread may wait for another connection's lock; the frame never waits for the thread
// except at a blocking save (the quit).
constexpr int kWorkerBusyTimeoutMs = 1000;

}  // namespace

// m_thread is declared last, so the mutex, flags and batches that Run uses exist before the thread
// starts.
KeyValueCommitter::KeyValueCommitter(std::filesystem::path dataDir)
    : m_dataDir(std::move(dataDir)), m_thread([this] { Run(); }) {}

KeyValueCommitter::~KeyValueCommitter() {
  Wait();
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_cv.notify_all();
  m_thread.join();
}

void KeyValueCommitter::Submit() {
  if (m_inFlight) return;
  std::swap(m_staging, m_working);
  // After the swap this is the previously written batch; Reset sets its count to 0 but keeps the
  // rows and their string storage.
  m_staging->Reset();
  m_inFlight = true;
  {
    std::lock_guard lock(m_mutex);
    m_jobReady = true;
    m_jobDone = false;
  }
  m_cv.notify_all();
}

bool KeyValueCommitter::Poll(Outcome& outcome) {
  if (!m_inFlight) return false;
  std::lock_guard lock(m_mutex);
  if (!m_jobDone) return false;
  outcome = m_outcome;
  m_inFlight = false;
  return true;
}

KeyValueCommitter::Outcome KeyValueCommitter::Wait() {
  if (!m_inFlight) return {};
  std::unique_lock lock(m_mutex);
  m_cv.wait(lock, [this] { return m_jobDone; });
  m_inFlight = false;
  return m_outcome;
}

void KeyValueCommitter::Run() {
  std::unique_ptr<DeviceDatabase> db;
  for (;;) {
    {
      std::unique_lock lock(m_mutex);
      // A ready job is taken even when m_stop is set, so stopping does not drop a submitted batch.
      m_cv.wait(lock, [this] { return m_jobReady || m_stop; });
      if (!m_jobReady) return;  // stopping with nothing to write
      m_jobReady = false;
    }
    if (!db) {
      DeviceDatabase::Options options;
      options.busyTimeoutMs = kWorkerBusyTimeoutMs;
      // Created and destroyed inside Run, so the connection lives on this thread, and it is kept
      // for later batches.
      db = std::make_unique<DeviceDatabase>(m_dataDir, options);
    }
    // The working batch is the thread's alone until the outcome is published.
    const Batch& batch = *m_working;
    Outcome outcome;
    if (db->WritesRefused() != batch.writesRefused) db->SetWritesRefused(batch.writesRefused);
    outcome.ok = db->RunTransaction("saving the key-value store",
                                    [&] { return Write(*db, batch); });
    outcome.busy = !outcome.ok && db->LastTransactionBusy();
    {
      std::lock_guard lock(m_mutex);
      m_outcome = outcome;
      m_jobDone = true;
    }
    m_cv.notify_all();
  }
}

bool KeyValueCommitter::Write(DeviceDatabase& db, const Batch& batch) {
  // The clear runs before the rows, so values set after a DeleteAll survive it.
  if (batch.clearAll && !db.Execute(kDeleteAll, "clearing the key-value store")) return false;
  SqlStatement* upsert = db.Statement(kUpsert);
  SqlStatement* erase = db.Statement(kDeleteOne);
  if (!upsert || !erase) return false;
  // Bounded by count, not rows.size(): after a save of 8 rows, one of 3 still has 5 old rows
  // behind it.
  for (size_t i = 0; i < batch.count; ++i) {
    const Row& row = batch.rows[i];
    SqlStatement& stmt = row.erase ? *erase : *upsert;
    stmt.BindText(1, row.key);
    if (!row.erase) {
      stmt.BindText(2, kTypeNames[row.type]);
      // isNull counts only for type 1, because a reused row may still hold the flag from an
      // earlier float.
      if (row.type == 0)
        stmt.BindInt64(3, row.intValue);
      else if (row.type == 1 && row.isNull)
        stmt.BindNull(3);
      else if (row.type == 1)
        stmt.BindDouble(3, row.floatValue);
      else
        stmt.BindText(3, row.text);
    }
    if (!stmt.Execute()) return false;
    stmt.Reset();
  }
  return true;
}

}  // namespace engine
