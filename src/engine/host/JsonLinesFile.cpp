#include "engine/host/JsonLinesFile.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

JsonLinesFile::JsonLinesFile(std::filesystem::path path) : m_path(std::move(path)) {}

bool JsonLinesFile::Append(const std::string& line) {
  m_buffer.clear();
  m_buffer += line;
  m_buffer += '\n';
  return WriteBuffer();
}

bool JsonLinesFile::Append(const std::vector<std::string>& lines) {
  m_buffer.clear();
  for (const std::string& line : lines) {
    m_buffer += line;
    m_buffer += '\n';
  }
  return WriteBuffer();
}

bool JsonLinesFile::WriteBuffer() {
  if (m_buffer.empty()) return true;
  std::error_code ec;
  if (m_path.has_parent_path()) std::filesystem::create_directories(m_path.parent_path(), ec);
  std::ofstream out(m_path, std::ios::binary | std::ios::app);
  if (out) {
    out.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
    out.flush();
  }
  const bool ok = out.good();
  m_buffer.clear();
  if (!ok && !m_failing) {
    Log::EngineError("could not append to {}: {}", m_path.string(),
                     std::error_code(errno, std::generic_category()).message());
  } else if (ok && m_failing) {
    Log::EngineInfo("appending to {} works again", m_path.string());
  }
  m_failing = !ok;
  return ok;
}

}  // namespace engine
