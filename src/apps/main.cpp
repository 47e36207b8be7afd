#include <exception>
#include <iostream>

#include "apps/Commands.h"

namespace apps {
int& CommandResult() {
  static int result = 0;
  return result;
}
}  // namespace apps

int main(int argc, char** argv) {
  CLI::App app{"Stackworks: an idle-management game and its tools"};
  app.require_subcommand(1);
  apps::AddPlayCommand(app);
  apps::AddTableCommand(app);
  apps::AddSaveCommand(app);
  apps::AddSimCommand(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  } catch (const std::exception& e) {
    std::cerr << "stackworks: " << e.what() << "\n";
    return 1;
  }
  return apps::CommandResult();
}
