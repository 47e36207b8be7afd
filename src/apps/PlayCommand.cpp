#include <iostream>
#include <memory>

#include "apps/Commands.h"
#include "engine/app/Application.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace apps {
namespace {

struct PlayOptions {
  bool headless = false;
  double seconds = 5.0;
  int64_t frames = 0;
  uint64_t seed = 1;
  float dt = engine::HeadlessDriver::kDefaultDt;
  std::string dataDir;
  std::string contentDir;
};

int RunPlay(const PlayOptions& o) {
  if (!o.headless) {
    std::cerr << "stackworks play: the window is not built yet; run with --headless\n";
    return 2;
  }
  engine::ApplicationOptions options;
  options.dataDir = o.dataDir;
  options.contentRoot = o.contentDir;
  options.seed = o.seed;
  options.headless = true;
  engine::Application app(options);
  engine::HeadlessDriver driver(app, o.dt);
  std::cout << "Running the engine headless (the game itself is not built yet) for "
            << (o.frames > 0 ? std::to_string(o.frames) + " frames" : std::to_string(o.seconds) + " s")
            << " at dt " << driver.dt() << ", seed " << o.seed << "\n";
  const int64_t ran = o.frames > 0 ? driver.RunFrames(o.frames) : driver.RunSeconds(o.seconds);
  app.Quit();
  std::cout << "Ran " << ran << " frames, " << engine::Time::unscaledTime()
            << " s of game time; data in " << app.DataDir().string() << "\n";
  return engine::Log::ErrorCount() > 0 ? 1 : 0;
}

}  // namespace

void AddPlayCommand(CLI::App& app) {
  auto opts = std::make_shared<PlayOptions>();
  CLI::App* play = app.add_subcommand("play", "Run the game");
  play->add_flag("--headless", opts->headless, "Run without a window, at a fixed frame time");
  auto* seconds = play->add_option("--seconds", opts->seconds, "Seconds of game time to run (headless)")
                      ->check(CLI::PositiveNumber);
  play->add_option("--frames", opts->frames, "Frames to run (headless)")
      ->check(CLI::PositiveNumber)
      ->excludes(seconds);
  play->add_option("--seed", opts->seed, "Random seed");
  play->add_option("--dt", opts->dt, "Frame time in seconds (headless)")->check(CLI::PositiveNumber);
  play->add_option("--data-dir", opts->dataDir, "Directory for device data");
  play->add_option("--content-dir", opts->contentDir, "Content root (default: the build's)");
  play->callback([opts]() { CommandResult() = RunPlay(*opts); });
}

}  // namespace apps
