#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

// An advisory lock on a data directory, so that two game processes never share one device.db
// (the last writer would win and the other run's progress would be lost without a word). The
// lock is flock(2) on `stackworks.lock` in the directory, which also holds the holder's pid and
// command line for the refusal message of the next process. The kernel drops the lock when
// the process ends, however it ends, so a crash never leaves the folder locked.
class DataDirLock {
 public:
  static constexpr const char* kFileName = "stackworks.lock";

  // The lock of `dataDir` (created when missing) for this process; null when another process
  // holds it, `*error` then naming that process. When the lock file cannot be made at all (a
  // read-only folder), the lock is returned unheld with `*error` saying why, for a warning.
  static std::unique_ptr<DataDirLock> Acquire(const std::filesystem::path& dataDir,
                                              std::string* error);
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  bool Held() const { return m_fd >= 0; }

 private:
  explicit DataDirLock(int fd) : m_fd(fd) {}
  int m_fd = -1;
};

}  // namespace engine
