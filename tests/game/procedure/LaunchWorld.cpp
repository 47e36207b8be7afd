/*
 * Builds and tears down a complete application for one test and reads back what it wrote. The
 * constructor picks a data directory, resets the process-wide state, creates the application and
 * fills GameEntry from its services; the destructor undoes this in reverse. Log queries all go
 * through LogLines, which flushes and rereads the whole file on each call, so they reflect
 * everything logged up to that moment. Because GameEntry and the log are shared by the process,
 * only one world should be alive at a time.
 */
#include "LaunchWorld.h"

#include <fstream>

#include "engine/core/DevicePerformance.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Screen.h"
#include "engine/framework/Localization.h"
#include "engine/host/LocalAnalyticsSdk.h"
#include "game/backend/Globe.h"
#include "game/procedure/GameEntry.h"
#include "support/HeadlessGameProcess.h"

namespace proceduretest {
std::filesystem::path BuildContentRoot() {
  return testsupport::BuildContentRoot();
}

LaunchWorld::LaunchWorld(const std::filesystem::path& dataDir) {
  if (dataDir.empty()) {
    m_ownDir = std::make_unique<testsupport::TempDir>("stackworks-launch");
    m_dataDir = m_ownDir->path();
  } else {
    m_dataDir = dataDir;
  }
  // Comes before the application is created, so nothing left by an earlier test reaches its
  // start-up.
  testsupport::ResetGameProcessState();
  engine::ApplicationOptions options;
  options.dataDir = m_dataDir;
  options.contentRoot = BuildContentRoot();
  options.consoleLog = false;
  m_app = std::make_unique<engine::Application>(options);
  game::GameEntry::InitBuiltinComponents(m_app->Services());
}

LaunchWorld::~LaunchWorld() {
  // GameEntry was filled from the application's services, so it is cleared while they still exist.
  game::GameEntry::Clear();
  m_app.reset();
  engine::Log::Shutdown();
  engine::Paths::Reset();
  testsupport::ResetGameProcessState();
}

void LaunchWorld::Frame(int count) {
  // A fixed step keeps the simulated time independent of how fast the machine runs.
  for (int i = 0; i < count; ++i) m_app->Frame(1.0f / 60.0f);
}

std::vector<std::string> LaunchWorld::LogLines() const {
  engine::Log::Flush();
  std::ifstream in(m_dataDir / "stackworks.log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> LaunchWorld::StartTimeMarks() const {
  // "startTime costTime=<ms or ->: <message>"
  const std::string tag = "startTime costTime=";
  std::vector<std::string> marks;
  for (const std::string& line : LogLines()) {
    const size_t at = line.find(tag);
    if (at == std::string::npos) continue;
    // The search starts at the tag, so a colon in the line's prefix is ignored. "startTime
    // costTime=12: finish CheckVersion" yields "finish CheckVersion", the 2 skipping the colon and
    // the space.
    const size_t colon = line.find(": ", at);
    if (colon != std::string::npos) marks.push_back(line.substr(colon + 2));
  }
  return marks;
}

int LaunchWorld::CountLogLines(const std::string& text) const {
  // Counts lines, not occurrences: a line holding the text twice adds one.
  int count = 0;
  for (const std::string& line : LogLines())
    if (line.find(text) != std::string::npos) ++count;
  return count;
}

std::vector<std::string> LaunchWorld::AnalyticsLines() {
  m_app->LocalAnalytics().Flush();
  std::ifstream in(m_app->LocalAnalytics().FilePath());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace proceduretest
