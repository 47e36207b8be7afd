#pragma once

#include <filesystem>
#include <iterator>
#include <string_view>

#include <fmt/format.h>

namespace engine {

// Logging on spdlog: a console sink and a file sink ("stackworks.log" in the data directory).
// Two channels: the game's and the engine's own. The engine channel can be switched off (the
// game does at launch); its warnings and errors still reach the log file. A write the file
// cannot take (a full disk) is dropped and counted, never thrown to the caller.
class Log {
 public:
  enum class Level { Debug, Info, Warning, Error };
  enum class Channel { Game, Engine };

  // Opens the log file in `dataDir` (created when missing). Without a call, logs go to the
  // console only. Safe to call again with another directory.
  static void Init(const std::filesystem::path& dataDir, bool console = true);
  static void Shutdown();
  static std::filesystem::path FilePath();

  static void SetEngineLogEnabled(bool enabled);
  static bool EngineLogEnabled();
  static void SetConsoleEnabled(bool enabled);
  // Lowest level written to the console (the file takes every level).
  static void SetConsoleLevel(Level level);

  static void Write(Channel channel, Level level, std::string_view text);
  static void Flush();

  // Number of error lines written since start-up (game and engine channels).
  static int ErrorCount();
  static int WarningCount();
  // Writes to a sink that failed (a full disk, say) since start-up. Such a line is dropped:
  // logging never ends the game.
  static int DroppedCount();

  template <typename... Args>
  static void Info(fmt::format_string<Args...> f, Args&&... args) {
    WriteFormatted(Channel::Game, Level::Info, f, std::forward<Args>(args)...);
  }
  template <typename... Args>
  static void Debug(fmt::format_string<Args...> f, Args&&... args) {
    WriteFormatted(Channel::Game, Level::Debug, f, std::forward<Args>(args)...);
  }
  template <typename... Args>
  static void Warning(fmt::format_string<Args...> f, Args&&... args) {
    WriteFormatted(Channel::Game, Level::Warning, f, std::forward<Args>(args)...);
  }
  template <typename... Args>
  static void Error(fmt::format_string<Args...> f, Args&&... args) {
    WriteFormatted(Channel::Game, Level::Error, f, std::forward<Args>(args)...);
  }
  // The engine's own output.
  template <typename... Args>
  static void EngineInfo(fmt::format_string<Args...> f, Args&&... args) {
    WriteFormatted(Channel::Engine, Level::Info, f, std::forward<Args>(args)...);
  }
  template <typename... Args>
  static void EngineWarning(fmt::format_string<Args...> f, Args&&... args) {
    WriteFormatted(Channel::Engine, Level::Warning, f, std::forward<Args>(args)...);
  }
  template <typename... Args>
  static void EngineError(fmt::format_string<Args...> f, Args&&... args) {
    WriteFormatted(Channel::Engine, Level::Error, f, std::forward<Args>(args)...);
  }

 private:
  // Formats into a buffer on the stack (a line longer than it goes to the heap), so that a log
  // line costs no allocation; switched-off engine lines below a warning are not formatted.
  template <typename... Args>
  static void WriteFormatted(Channel channel, Level level, fmt::format_string<Args...> f,
                             Args&&... args) {
    if (channel == Channel::Engine && level < Level::Warning && !EngineLogEnabled()) return;
    fmt::memory_buffer text;
    fmt::format_to(std::back_inserter(text), f, std::forward<Args>(args)...);
    Write(channel, level, std::string_view(text.data(), text.size()));
  }
};

}  // namespace engine
