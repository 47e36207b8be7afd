/*
 * Takes an exclusive flock on a file in the data directory and keeps a note in it that says who
 * holds it. Acquire opens the file, tries the lock without waiting, and writes the note only once
 * the lock is held. A refused process reads the note for its message. The open descriptor is the
 * lock, so it lives as long as the object.
 */
#include "engine/framework/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

// This process's command line, arguments joined by spaces.
std::string OwnCommandLine() {
  // Linux separates the arguments with NUL bytes and ends with one: "game\0--headless\0" becomes
  // "game --headless". Line breaks turn into spaces so the note stays on one line.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && text.back() == '\0') text.pop_back();
  for (char& c : text)
    if (c == '\0' || c == '\n') c = ' ';
  return text;
}

std::string ReadHolder(int fd) {
  std::string text;
  char buffer[512];
  ssize_t n;
  while ((n = pread(fd, buffer, sizeof(buffer), static_cast<off_t>(text.size()))) > 0 &&
         text.size() < 4096)
    text.append(buffer, static_cast<size_t>(n));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.pop_back();
  return text;
}

// Best effort: the lock holds whether or not its note reaches the disk (a full one).
void WriteHolder(int fd) {
  const std::string note = "pid " + std::to_string(getpid()) + ": " + OwnCommandLine() + "\n";
  // Cutting first keeps the tail of a longer earlier note from showing behind a shorter new one.
  if (ftruncate(fd, 0) != 0) return;
  [[maybe_unused]] const ssize_t written = pwrite(fd, note.data(), note.size(), 0);
}

}  // namespace

std::unique_ptr<DataDirLock> DataDirLock::Acquire(const std::filesystem::path& dataDir,
                                                  std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  const std::filesystem::path file = dataDir / kFileName;
  // Opened without O_TRUNC because the file may hold another process's note. O_CLOEXEC keeps a
  // program started by exec from inheriting the descriptor and with it the lock.
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "cannot create the lock file '" + file.string() + "': " + std::strerror(errno) +
             "; another process could use the same data folder";
    return std::unique_ptr<DataDirLock>(new DataDirLock(-1));
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, since later calls may change errno.
    const int why = errno;
    if (why == EWOULDBLOCK) {
      const std::string holder = ReadHolder(fd);
      *error = "the data folder '" + dataDir.string() + "' is in use by another process (" +
               (holder.empty() ? std::string("it has not said which yet") : holder) +
               "); stop it or choose another --data-dir";
      close(fd);
      return nullptr;
    }
    *error = "cannot lock '" + file.string() + "': " + std::strerror(why) +
             "; another process could use the same data folder";
    close(fd);
    return std::unique_ptr<DataDirLock>(new DataDirLock(-1));
  }
  WriteHolder(fd);
  return std::unique_ptr<DataDirLock>(new DataDirLock(fd));
}

DataDirLock::~DataDirLock() {
  if (m_fd < 0) return;
  // The note goes first, so that a reader never sees a stale holder after the unlock.
  [[maybe_unused]] const int cut = ftruncate(m_fd, 0);
  // The file itself stays in place, ready for the next Acquire.
  flock(m_fd, LOCK_UN);
  close(m_fd);
}

}  // namespace engine
