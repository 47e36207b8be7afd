#include "engine/host/JsonLinesFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Opens `path` for appending, creating its folder when missing. -1 with errno set on failure.
int OpenForAppend(const std::filesystem::path& path) {
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
  constexpr mode_t kMode = 0644;
  int fd = ::open(path.c_str(), kFlags, kMode);
  if (fd < 0 && errno == ENOENT && path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    fd = ::open(path.c_str(), kFlags, kMode);
  }
  return fd;
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

JsonLinesFile::JsonLinesFile(std::filesystem::path path) : m_path(std::move(path)) {
  constexpr size_t kLineRoom = 512;  // a tracker or vibration line with room to spare
  m_buffer.reserve(kLineRoom);
}

bool JsonLinesFile::Append(const std::string& line) {
  m_buffer.clear();
  m_buffer += line;
  m_buffer += '\n';
  return Write(m_buffer);
}

bool JsonLinesFile::Append(const std::vector<std::string>& lines) {
  m_buffer.clear();
  for (const std::string& line : lines) {
    m_buffer += line;
    m_buffer += '\n';
  }
  return Write(m_buffer);
}

bool JsonLinesFile::AppendLines(std::string_view lines) {
  return Write(lines);
}

// Straight to the file descriptor: no stream buffer and no path copies, so an append allocates
// nothing on the frame that makes it.
bool JsonLinesFile::Write(std::string_view text) {
  if (text.empty()) return true;
  bool ok = false;
  int error = 0;
  const int fd = OpenForAppend(m_path);
  if (fd >= 0) {
    ok = WriteAll(fd, text);
    if (!ok) error = errno;
    if (::close(fd) != 0 && ok) {
      ok = false;
      error = errno;
    }
  } else {
    error = errno;
  }
  if (!ok && !m_failing) {
    Log::EngineError("could not append to {}: {}", m_path.string(),
                     std::error_code(error, std::generic_category()).message());
  } else if (ok && m_failing) {
    Log::EngineInfo("appending to {} works again", m_path.string());
  }
  m_failing = !ok;
  return ok;
}

}  // namespace engine
