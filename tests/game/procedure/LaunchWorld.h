#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "support/TempDir.h"

namespace proceduretest {

// The build's content root (scenes, prefabs, scripts, the compiled table, the item art).
std::filesystem::path BuildContentRoot();

// A real engine::Application over a fresh data directory and the build's content, with
// GameEntry filled from it; the process-wide state the launch touches (language, screen,
// performance override, Globe, the engine log switch) starts clean and is put back afterwards.
class LaunchWorld {
 public:
  explicit LaunchWorld(const std::filesystem::path& dataDir = {});
  ~LaunchWorld();
  LaunchWorld(const LaunchWorld&) = delete;
  LaunchWorld& operator=(const LaunchWorld&) = delete;

  engine::Application& app() { return *m_app; }
  const std::filesystem::path& dataDir() const { return m_dataDir; }
  void Frame(int count = 1);

  // Every line of the log file so far.
  std::vector<std::string> LogLines() const;
  // The messages of the "startTime" timing marks, in order.
  std::vector<std::string> StartTimeMarks() const;
  // Lines containing `text`.
  int CountLogLines(const std::string& text) const;
  // Lines of the analytics file (JSON objects), after a flush.
  std::vector<std::string> AnalyticsLines();

 private:
  std::unique_ptr<testsupport::TempDir> m_ownDir;
  std::filesystem::path m_dataDir;
  std::unique_ptr<engine::Application> m_app;
};

}  // namespace proceduretest
