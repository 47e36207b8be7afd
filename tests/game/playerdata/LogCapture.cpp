/*
 * Points the engine's log, which is shared by the whole process, at a file and scans that file
 * again from its start on each query. Both queries flush first, since lines still buffered would
 * be missed.
 */
#include "LogCapture.h"

#include <fstream>

#include "engine/core/Log.h"

namespace playerdatatest {

LogCapture::LogCapture(const std::filesystem::path& dir) {
  engine::Log::Init(dir, false);
  m_file = engine::Log::FilePath();
}

LogCapture::~LogCapture() {
  engine::Log::Shutdown();
}

std::vector<std::string> LogCapture::GameErrors() const {
  engine::Log::Flush();
  std::ifstream in(m_file);
  std::vector<std::string> errors;
  const std::string tag = "] [error] ";
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(tag);
    if (at == std::string::npos) continue;
    std::string text = line.substr(at + tag.size());
    // The channel tag opens the text after the level, so "] [error] [engine] x" is dropped while
    // "[engine]" later in a message is not.
    if (text.rfind("[engine]", 0) == 0) continue;
    errors.push_back(std::move(text));
  }
  return errors;
}

}  // namespace playerdatatest

namespace playerdatatest {

int LogCapture::CountLines(const std::string& text) const {
  engine::Log::Flush();
  std::ifstream in(m_file);
  int count = 0;
  for (std::string line; std::getline(in, line);)
    if (line.find(text) != std::string::npos) ++count;
  return count;
}

}  // namespace playerdatatest
