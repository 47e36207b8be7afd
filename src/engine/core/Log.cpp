#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {
namespace {

// Lines may come from any thread (the HTTP client's network thread logs its requests): writes
// share `mutex`, and replacing the sinks or the logger takes it alone.
struct LogState {
  std::shared_mutex mutex;
  std::shared_ptr<spdlog::sinks::sink> console;
  std::shared_ptr<spdlog::sinks::sink> file;
  std::shared_ptr<spdlog::logger> logger;
  std::filesystem::path filePath;
  bool engineEnabled = true;
  bool consoleEnabled = true;
  Log::Level consoleLevel = Log::Level::Info;
  std::atomic<int> errors{0};
  std::atomic<int> warnings{0};
  std::atomic<int> dropped{0};
};

LogState& State() {
  static LogState s;
  return s;
}

spdlog::level::level_enum ToSpd(Log::Level level) {
  switch (level) {
    case Log::Level::Debug: return spdlog::level::debug;
    case Log::Level::Info: return spdlog::level::info;
    case Log::Level::Warning: return spdlog::level::warn;
    case Log::Level::Error: return spdlog::level::err;
  }
  return spdlog::level::info;
}

// A sink that cannot write (a full disk, a closed stream) must never stop the game: the line is
// dropped and counted, and the first drop is said once on stderr, which needs no disk.
void OnSinkFailure(const std::string& message) {
  if (State().dropped++ == 0)
    std::fprintf(stderr,
                 "stackworks: log output failed (%s); dropping lines that cannot be written\n",
                 message.c_str());
}

void Rebuild() {
  LogState& s = State();
  std::vector<spdlog::sink_ptr> sinks;
  if (!s.console) {
    s.console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    s.console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
  }
  sinks.push_back(s.console);
  if (s.file) sinks.push_back(s.file);
  s.logger = std::make_shared<spdlog::logger>("stackworks", sinks.begin(), sinks.end());
  s.logger->set_level(spdlog::level::debug);
  s.logger->flush_on(spdlog::level::warn);
  s.logger->set_error_handler(OnSinkFailure);
  s.console->set_level(s.consoleEnabled ? ToSpd(s.consoleLevel) : spdlog::level::off);
}

// The logger, made when missing; call with `mutex` held alone.
spdlog::logger& Logger() {
  if (!State().logger) Rebuild();
  return *State().logger;
}

// The logger with `lock` holding `mutex` shared; made first when missing.
spdlog::logger& SharedLogger(std::shared_lock<std::shared_mutex>& lock) {
  LogState& s = State();
  if (!s.logger) {
    lock.unlock();
    {
      std::unique_lock<std::shared_mutex> alone(s.mutex);
      if (!s.logger) Rebuild();
    }
    lock.lock();
  }
  return *s.logger;
}

}  // namespace

void Log::Init(const std::filesystem::path& dataDir, bool console) {
  LogState& s = State();
  std::unique_lock<std::shared_mutex> alone(s.mutex);
  s.consoleEnabled = console;
  s.file.reset();
  s.filePath.clear();
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  try {
    s.filePath = dataDir / "stackworks.log";
    auto file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(s.filePath.string(), false);
    file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    file->set_level(spdlog::level::debug);
    s.file = file;
  } catch (const spdlog::spdlog_ex& e) {
    s.filePath.clear();
    Rebuild();
    Logger().error("log file in {} could not be opened: {}", dataDir.string(), e.what());
    return;
  }
  Rebuild();
}

void Log::Shutdown() {
  LogState& s = State();
  std::unique_lock<std::shared_mutex> alone(s.mutex);
  if (s.logger) s.logger->flush();
  s.file.reset();
  s.filePath.clear();
  Rebuild();
}

std::filesystem::path Log::FilePath() {
  std::shared_lock<std::shared_mutex> lock(State().mutex);
  return State().filePath;
}

void Log::SetEngineLogEnabled(bool enabled) {
  std::unique_lock<std::shared_mutex> alone(State().mutex);
  State().engineEnabled = enabled;
}
bool Log::EngineLogEnabled() {
  std::shared_lock<std::shared_mutex> lock(State().mutex);
  return State().engineEnabled;
}

void Log::SetConsoleEnabled(bool enabled) {
  std::unique_lock<std::shared_mutex> alone(State().mutex);
  State().consoleEnabled = enabled;
  Rebuild();
}

void Log::SetConsoleLevel(Level level) {
  std::unique_lock<std::shared_mutex> alone(State().mutex);
  State().consoleLevel = level;
  Rebuild();
}

void Log::Write(Channel channel, Level level, std::string_view text) {
  LogState& s = State();
  if (level == Level::Error) ++s.errors;
  if (level == Level::Warning) ++s.warnings;
  std::shared_lock<std::shared_mutex> lock(s.mutex);
  spdlog::logger& logger = SharedLogger(lock);
  if (channel == Channel::Engine && !s.engineEnabled) {
    // Switched-off engine output: warnings and errors still go to the file, nowhere else.
    if (level < Level::Warning || !s.file) return;
    try {
      s.file->log(spdlog::details::log_msg("stackworks", ToSpd(level), text));
      s.file->flush();
    } catch (const std::exception& e) {
      OnSinkFailure(e.what());
    }
    return;
  }
  if (channel == Channel::Engine) {
    logger.log(ToSpd(level), "[engine] {}", text);
  } else {
    logger.log(ToSpd(level), "{}", text);
  }
}

void Log::Flush() {
  std::shared_lock<std::shared_mutex> lock(State().mutex);
  SharedLogger(lock).flush();
}

int Log::ErrorCount() { return State().errors.load(); }
int Log::DroppedCount() {
  return State().dropped.load();
}
int Log::WarningCount() { return State().warnings.load(); }

}  // namespace engine
