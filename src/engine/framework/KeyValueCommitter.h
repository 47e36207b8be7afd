#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class DeviceDatabase;

// Commits key-value rows into device.db on a thread and a connection of its own, so that the
// frame that saves never waits for SQLite's commit and sync. The frame fills the staging batch
// (its rows keep their storage from save to save, so a steady save allocates nothing), hands it
// over with Submit and later collects the outcome with Poll or Wait; one batch is in flight at
// a time. The commit is one transaction, as on the frame's own connection: after a crash the
// file holds all of a batch or none of it.
class KeyValueCommitter {
 public:
  // One row to write: a value of the store's type index (0 int, 1 float, 2 string), or a
  // removal.
  struct Row {
    std::string key;
    bool erase = false;
    int type = 0;
    std::int64_t intValue = 0;
    double floatValue = 0.0;
    bool isNull = false;  // a NaN float, stored as NULL
    std::string text;
  };
  struct Batch {
    bool clearAll = false;
    bool writesRefused = false;  // the frame's connection refuses writes (tests), so does this
    std::vector<Row> rows;
    size_t count = 0;
    Row& Add() {
      if (count == rows.size()) rows.emplace_back();
      return rows[count++];
    }
    void Reset() {
      clearAll = false;
      writesRefused = false;
      count = 0;
    }
  };
  struct Outcome {
    bool ok = true;
    bool busy = false;  // failed because another connection held the lock
  };

  // The database file of `dataDir`; opened on the worker thread at the first batch.
  explicit KeyValueCommitter(std::filesystem::path dataDir);
  // Finishes the batch in flight, then stops the thread.
  ~KeyValueCommitter();
  KeyValueCommitter(const KeyValueCommitter&) = delete;
  KeyValueCommitter& operator=(const KeyValueCommitter&) = delete;

  // Frame side. A batch has been handed over and its outcome not collected yet.
  bool InFlight() const { return m_inFlight; }
  // The batch to fill; only while nothing is in flight.
  Batch& Staging() { return *m_staging; }
  // Hands the staging batch to the thread.
  void Submit();
  // The outcome of the batch in flight once it is done (InFlight turns false); false while it
  // is still being written or when nothing is in flight.
  bool Poll(Outcome& outcome);
  // Waits for the batch in flight and returns its outcome (ok when nothing was in flight).
  Outcome Wait();
  // The batch last handed over, readable once its outcome is collected (to put its keys back
  // after a failure).
  const Batch& Finished() const { return *m_working; }

 private:
  void Run();
  bool Write(DeviceDatabase& db, const Batch& batch);

  std::filesystem::path m_dataDir;
  std::unique_ptr<Batch> m_staging = std::make_unique<Batch>();
  std::unique_ptr<Batch> m_working = std::make_unique<Batch>();
  bool m_inFlight = false;  // frame thread only

  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_jobReady = false;  // guarded by m_mutex
  bool m_jobDone = false;
  bool m_stop = false;
  Outcome m_outcome;
  std::thread m_thread;
};

}  // namespace engine
