#pragma once

#include <CLI/CLI.hpp>

// Each subcommand of `stackworks` lives in its own source file and adds itself to the command
// line here. A command sets its own callback; its exit status goes to CommandResult().
namespace apps {

int& CommandResult();

void AddPlayCommand(CLI::App& app);
void AddTableCommand(CLI::App& app);
void AddSaveCommand(CLI::App& app);
void AddSimCommand(CLI::App& app);

}  // namespace apps
