// `stackworks nav bake`: bakes the navigation mesh of the game's map the way the game does at
// load (the whole launch, headless, up to the game procedure) and writes it into a folder, so
// that the content build ships it and a launch loads it instead of baking.
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include "apps/CliChecks.h"
#include "apps/Commands.h"
#include "engine/app/Application.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/nav/NavSystem.h"
#include "game/backend/ClientConfig.h"
#include "game/procedure/GameLauncher.h"
#include "game/procedure/ProcedureTestGame.h"

namespace apps {
namespace {

namespace fs = std::filesystem;

struct NavBakeOptions {
  std::string out;
  std::string contentDir;
};

// Ten game seconds reach the game procedure with room to spare (the launch takes under one).
constexpr int kMaxLaunchFrames = 60 * 10;

int RunNavBake(const NavBakeOptions& o) {
  std::error_code ec;
  const fs::path dataDir =
      fs::temp_directory_path() / ("stackworks-nav-bake-" + std::to_string(::getpid()));
  fs::remove_all(dataDir, ec);
  int status = 0;
  {
    engine::ApplicationOptions options;
    options.dataDir = dataDir;
    options.contentRoot = o.contentDir;
    options.consoleLog = false;
    options.headless = true;
    engine::Application app(options);
    // Bake afresh: a mesh the content folder already holds may be the stale one.
    engine::NavSystem::Instance()->SetBakedMeshDir({});
    game::GameLaunchOptions launch;
    // No service: the launch's requests fail at once on a closed loopback port.
    launch.clientConfig =
        game::ClientConfig::Load(engine::Paths::ContentRoot() / "config" / "client.json",
                                 [](const char* name) -> std::optional<std::string> {
                                   const std::string variable = name;
                                   if (variable == game::ClientConfig::kServiceUrlEnv ||
                                       variable == game::ClientConfig::kServiceUrl2Env)
                                     return std::string("http://127.0.0.1:9/plimo/");
                                   return std::nullopt;
                                 });
    auto launcher = std::make_unique<game::GameLauncher>(app, std::move(launch));
    engine::HeadlessDriver driver(app);
    for (int i = 0; i < kMaxLaunchFrames && !launcher->IsIn<game::ProcedureTestGame>() &&
                    launcher->StartupError().empty();
         ++i)
      driver.RunFrames(1);
    std::string error;
    if (!launcher->IsIn<game::ProcedureTestGame>()) {
      std::cerr << "stackworks nav bake: the game did not reach its map: "
                << (launcher->StartupError().empty() ? "timed out" : launcher->StartupError())
                << "\n";
      status = 1;
    } else if (!engine::NavSystem::Instance()->WriteBakedMesh(o.out, &error)) {
      std::cerr << "stackworks nav bake: " << error << "\n";
      status = 1;
    } else {
      std::cout << "Baked the map's navigation mesh into " << o.out << "\n";
    }
    launcher.reset();
  }
  fs::remove_all(dataDir, ec);
  return status;
}

}  // namespace

void AddNavCommand(CLI::App& app) {
  CLI::App* nav = app.add_subcommand("nav", "Navigation meshes");
  nav->require_subcommand(1);
  auto bake = std::make_shared<NavBakeOptions>();
  CLI::App* b = nav->add_subcommand(
      "bake", "Bake the map's navigation mesh as the game does at load and write it to a folder");
  b->add_option("--out", bake->out, "Folder to write <scene>.navmesh into")
      ->required()
      ->check(NotEmpty("output folder"));
  b->add_option("--content-dir", bake->contentDir, "Content root (default: the build's)");
  b->callback([bake] { CommandResult() = RunNavBake(*bake); });
}

}  // namespace apps
