/*
 * Registers the `table` command group and passes what was typed on to TableTool, which does the
 * work. The three subcommands share one TableArgs that parsing fills in, and exactly one of them
 * runs per call. The tool's return value goes through CommandResult and becomes the exit status of
 * the process.
 */
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "apps/CliChecks.h"
#include "apps/Commands.h"
#include "game/datatable/TableTool.h"

namespace apps {
namespace {

struct TableArgs {
  std::vector<std::string> files;
  std::string output;
  std::string table;
  std::string contentDir;
};

// Keeps the files in the order they were given; the braces pick the vector's iterator-range
// constructor, which converts each string to a path.
std::vector<std::filesystem::path> ToPaths(const std::vector<std::string>& files) {
  return {files.begin(), files.end()};
}

}  // namespace

// `stackworks table compile|dump|check`: the configuration table's JSON sources to the binary
// file the game loads, and back to JSON, and the check the game runs at start-up.
void AddTableCommand(CLI::App& app) {
  // The callbacks hold copies of this pointer, so the bound fields still exist when parsing writes
  // to them later.
  auto args = std::make_shared<TableArgs>();
  CLI::App* table = app.add_subcommand("table", "Configuration table tools");
  table->require_subcommand(1);

  CLI::App* compile =
      table->add_subcommand("compile", "Compile JSON row files (one per row kind) into one table");
  compile->add_option("files", args->files, "JSON files of ConfigPB.Table row lists")->required();
  compile->add_option("-o,--output", args->output, "the binary table to write (all.bytes)")
      ->required();
  compile->callback([args] {
    CommandResult() =
        game::TableTool::RunCompile(ToPaths(args->files), args->output, std::cout, std::cerr);
  });

  CLI::App* dump = table->add_subcommand("dump", "Print a binary table as JSON");
  dump->add_option("table", args->table, "the binary table (all.bytes)")->required();
  dump->callback(
      [args] { CommandResult() = game::TableTool::RunDump(args->table, std::cout, std::cerr); });

  CLI::App* check = table->add_subcommand(
      "check", "Check every rule the game relies on; one line per violation, exit 1 on any");
  // Writes to the same field as the positional of `dump`, which cannot clash because only one
  // subcommand is accepted.
  check->add_option("table", args->table, "the binary table (all.bytes)")->required();
  check
      ->add_option("--content-dir", args->contentDir,
                   "also check the table against this content root: its asset files and the "
                   "map scene, as the game does at start-up")
      ->check(NotEmpty("content directory"));
  check->callback([args] {
    CommandResult() =
        game::TableTool::RunCheck(args->table, std::cout, std::cerr, args->contentDir);
  });
}

}  // namespace apps
