#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace playerdatatest {

// Sends the log to a file in `dir` (console off) for the life of the object, so that a test can
// read back what the game reported.
class LogCapture {
 public:
  explicit LogCapture(const std::filesystem::path& dir);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Error lines of the game's own channel (not the engine's), their text only.
  std::vector<std::string> GameErrors() const;
  // Lines of any level and channel that contain `text`.
  int CountLines(const std::string& text) const;

 private:
  std::filesystem::path m_file;
};

}  // namespace playerdatatest
