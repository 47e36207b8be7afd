#include <exception>
#include <iostream>

#include "apps/CliChecks.h"
#include "apps/Commands.h"

namespace apps {
int& CommandResult() {
  static int result = 0;
  return result;
}
}  // namespace apps

int main(int argc, char** argv) {
  CLI::App app{"Stackworks: an idle-management game and its tools", "stackworks"};
  app.require_subcommand(1);
  apps::AddPlayCommand(app);
  apps::AddTableCommand(app);
  apps::AddLuaCommand(app);
  apps::AddSaveCommand(app);
  apps::AddSimCommand(app);
  apps::AddNavCommand(app);
  // CLI11 alone answers an unknown command with "A subcommand is required".
  if (const std::string unknown = apps::UnknownSubcommand(app, argc, argv); !unknown.empty()) {
    std::cerr << unknown << "\n";
    return 2;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help
    // One line that names the fault; the full usage is one --help away.
    std::cerr << "stackworks: " << e.what() << " (see --help)\n";
    return e.get_exit_code();
  } catch (const std::exception& e) {
    std::cerr << "stackworks: " << e.what() << "\n";
    return 1;
  }
  return apps::CommandResult();
}
