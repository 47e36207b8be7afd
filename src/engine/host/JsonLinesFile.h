#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// An append-only file of JSON lines (one JSON text per line). Each append opens, writes and
// closes, so the lines are in the file when it returns and a crash loses nothing already
// appended. A missing folder is created.
class JsonLinesFile {
 public:
  explicit JsonLinesFile(std::filesystem::path path);

  // Appends the lines (given without their newline). Returns false when they could not all be
  // written; the failure is logged with the file's path, once per run of failures.
  bool Append(const std::vector<std::string>& lines);
  bool Append(const std::string& line);
  // Appends text made of whole lines, each already ending in a newline.
  bool AppendLines(std::string_view lines);

  const std::filesystem::path& path() const { return m_path; }

 private:
  bool Write(std::string_view text);

  std::filesystem::path m_path;
  std::string m_buffer;  // reused between appends
  bool m_failing = false;
};

}  // namespace engine
