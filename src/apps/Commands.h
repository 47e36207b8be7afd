#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class DataDirLock;
}  // namespace engine

// Each subcommand of `stackworks` lives in its own source file and adds itself to the command
// line here. A command sets its own callback; its exit status goes to CommandResult().
namespace apps {

int& CommandResult();

void AddPlayCommand(CLI::App& app);
void AddTableCommand(CLI::App& app);
void AddLuaCommand(CLI::App& app);
void AddSaveCommand(CLI::App& app);
void AddSimCommand(CLI::App& app);
void AddNavCommand(CLI::App& app);

// Locks the data folder a game command will use (`dataDirOption`, else the default) for this
// process. Null, with one line on stderr naming the holder, when another process has it: the
// command must not start then.
std::unique_ptr<engine::DataDirLock> LockDataDir(const std::string& dataDirOption,
                                                 std::string_view command);

// Exit status of a game command refused because its data folder is in use.
constexpr int kDataDirInUseExit = 3;

}  // namespace apps
