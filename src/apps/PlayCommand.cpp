/*
 * Adds the `play` command and runs the game either in a window or headless. Parsing checks the
 * option texts and fills a shared PlayOptions; the callback notes which times were really given
 * and calls RunPlay, which passes windowed runs on to RunWindow. Both ways lock the data folder
 * before they build the game and hold the lock until the game is gone. A headless run steps frames
 * itself through RunFrames and sums up at the end, while a windowed one leaves the loop to
 * WindowGame.
 */
#include <chrono>
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "apps/CliChecks.h"
#include "apps/Commands.h"
#include "apps/window/WindowGame.h"
#include "engine/app/Application.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/core/DevicePerformance.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/framework/DataDirLock.h"
#include "game/backend/ClientConfig.h"
#include "game/procedure/GameLauncher.h"
#include "game/ui/UIScreenDump.h"

namespace apps {
namespace {

struct PlayOptions {
  bool headless = false;
  std::string uiDump;
  bool fast = false;
  double seconds = 5.0;
  // 0 means that no count was given, as the option accepts only 1 and up. A count given here wins
  // over seconds.
  int64_t frames = 0;
  uint64_t seed = 1;
  float dt = engine::HeadlessDriver::kDefaultDt;
  std::string dataDir;
  std::string contentDir;
  std::string language;
  std::string performanceLevel;
  std::string screen;
  std::string window;
  std::string screenshot;
  std::string openForm;
  bool gm = false;
  // Whether --seconds and --dt were on the command line. The values alone cannot tell, because
  // both have defaults.
  bool secondsGiven = false;
  bool dtGiven = false;
};

std::string RunLength(const PlayOptions& o) {
  return o.frames > 0 ? std::to_string(o.frames) + " frames" : std::to_string(o.seconds) + " s";
}

int64_t FramesToRun(const PlayOptions& o, float dt) {
  if (o.frames > 0) return o.frames;
  // Counted like the headless driver counts seconds, so both ways run the same frames.
  return static_cast<int64_t>(std::ceil(o.seconds / dt - 1e-6));
}

// Headless frames at a fixed dt, until a start-up fault stops the game. Paced, each frame
// waits for its slot on the wall clock, so the game meets the outside world (the service's
// answers) as a player's device would; fast, frames run back to back.
int64_t RunFrames(engine::Application& app, engine::HeadlessDriver& driver,
                  const game::GameLauncher& launcher, int64_t frames, bool paced) {
  using Clock = std::chrono::steady_clock;
  // The clock counts in whole ticks, so the frame time is converted once, here.
  const auto step =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(driver.dt()));
  Clock::time_point next = Clock::now();
  int64_t ran = 0;
  // Tested before each frame, so a quit or a start-up fault ends the run early and the result can
  // be less than `frames`.
  while (ran < frames && !app.IsQuitting() && launcher.StartupError().empty()) {
    ran += driver.RunFrames(1);
    if (!paced) continue;
    // The slot moves on from the previous slot, not from the present time. After a slow frame
    // sleep_until returns at once until the run has caught up, so delays do not add up.
    next += step;
    std::this_thread::sleep_until(next);
  }
  return ran;
}

// Device facts the command line sets; the validators have checked the texts already.
game::GameLaunchOptions LaunchOptions(const PlayOptions& o) {
  // An option left empty keeps the default that GameLaunchOptions has for it.
  game::GameLaunchOptions launch;
  if (!o.language.empty())
    launch.systemLanguage = game::GameLauncher::ParseLanguageText(o.language);
  if (!o.performanceLevel.empty())
    launch.performanceLevel = engine::DevicePerformance::ParseLevel(o.performanceLevel);
  return launch;
}

// The game in a window, until the window closes (or for the frames asked for).
int RunWindow(const PlayOptions& o) {
  // Declared before the game, so it is destroyed after it and the folder stays locked through the
  // game's shutdown. Only a null lock refuses the run; one that is not held has printed a warning
  // and the game goes on.
  const auto dataDirLock = LockDataDir(o.dataDir, "play");
  if (!dataDirLock) return kDataDirInUseExit;
  WindowGameOptions options;
  if (!o.window.empty()) {
    // Used without a test because CheckScreen ran the same parser on this text during parsing. A
    // caller that fills PlayOptions some other way must check the text first.
    const auto size = engine::Screen::ParseSize(o.window);
    options.window.width = size->width;
    options.window.height = size->height;
  }
  // A screenshot run draws as fast as it can, at a fixed frame time, so it repeats exactly.
  const bool screenshot = !o.screenshot.empty();
  options.window.vsync = !screenshot;
  options.dataDir = o.dataDir;
  options.contentRoot = o.contentDir;
  options.seed = o.seed;
  options.launch = LaunchOptions(o);
  std::unique_ptr<WindowGame> game;
  try {
    game = std::make_unique<WindowGame>(std::move(options));
  } catch (const game::ClientConfigError& e) {
    std::cerr << "stackworks play: " << e.what() << "\n";
    return 2;
  } catch (const std::runtime_error& e) {
    std::cerr << "stackworks play: cannot open the window (" << e.what()
              << "). Without a display, run it under a virtual one: xvfb-run -s \"-screen 0 "
                 "1280x1024x24\" stackworks play, or play headless with --headless\n";
    return 2;
  }
  // 0 stands for the real frame time. A fixed one is used for screenshots and when --dt was given.
  const float fixedDt = screenshot || o.dtGiven ? o.dt : 0.0f;
  int64_t frames = o.frames;
  // Frames left at 0 mean running until the window closes. With --screenshot alone, the default 5
  // seconds set the length. With --seconds but no fixed frame time, the seconds are counted in
  // frames of the default dt.
  if (frames == 0 && (o.secondsGiven || screenshot))
    frames = FramesToRun(o, fixedDt > 0.0f ? fixedDt : engine::HeadlessDriver::kDefaultDt);
  std::cout << "Stackworks in a window: WASD or the arrows (or drag the joystick) to walk, Esc "
               "for the settings, F11 full screen, F1 the debug panel\n";
  game->gm().visible = o.gm;
  // The form is only asked for here, as the game has yet to run its first frame.
  if (!o.openForm.empty()) game->OpenFormWhenReady(o.openForm);
  return game->Run(frames, o.screenshot, fixedDt);
}

int RunPlay(const PlayOptions& o) {
  if (!o.headless) return RunWindow(o);
  if (!o.screen.empty()) {
    const auto size = engine::Screen::ParseSize(o.screen);
    // Set before the application is built, so its start-up already sees this size.
    engine::Screen::SetResolution(size->width, size->height, true);
  }
  // Comes before the application for the same reason as in RunWindow: it must outlive everything
  // that uses the folder.
  const auto dataDirLock = LockDataDir(o.dataDir, "play");
  if (!dataDirLock) return kDataDirInUseExit;
  engine::ApplicationOptions options;
  options.dataDir = o.dataDir;
  options.contentRoot = o.contentDir;
  options.seed = o.seed;
  options.headless = true;
  engine::Application app(options);

  std::unique_ptr<game::GameLauncher> launcher;
  try {
    launcher = std::make_unique<game::GameLauncher>(app, LaunchOptions(o));
  } catch (const game::ClientConfigError& e) {
    std::cerr << "stackworks play: " << e.what() << "\n";
    return 2;
  }
  engine::HeadlessDriver driver(app, o.dt);
  std::cout << "Running the game headless for " << RunLength(o) << " at dt " << driver.dt()
            << (o.fast ? ", as fast as possible" : ", in real time") << ", seed " << o.seed
            << ", screen " << engine::Screen::width() << "x" << engine::Screen::height() << "\n";
  // The count uses the driver's own dt, the same value that paces the frames.
  const int64_t ran = RunFrames(app, driver, *launcher, FramesToRun(o, driver.dt()), !o.fast);
  bool dumped = true;
  if (!o.uiDump.empty()) {
    std::string error;
    // Written before Quit, while the forms of the last frame are still there. A failed dump does
    // not cut the run short but makes the exit status 1.
    dumped = game::UIScreenDump::Write(*app.Services().ui, o.uiDump, &error);
    if (!dumped) std::cerr << "stackworks play: " << error << "\n";
  }
  // Both texts are copied now because the launcher is destroyed before they are printed.
  const std::string reached(launcher->CurrentProcedureName());
  const std::string startupError = launcher->StartupError();
  app.Quit();
  // The launcher was built on the application, so it goes first, while the application still
  // exists.
  launcher.reset();

  std::cout << "Ran " << ran << " frames, " << engine::Time::unscaledTime()
            << " s of game time; ended in " << reached << "; data in " << app.DataDir().string()
            << "\n";
  if (!startupError.empty()) std::cout << "Start-up stopped: " << startupError << "\n";
  // Counted after the shutdown, so errors logged while quitting also give status 1.
  return engine::Log::ErrorCount() > 0 || !dumped ? 1 : 0;
}

// These three checks follow CLI11's convention that an empty result accepts the value. They call
// the same parsers that later turn the text into a value, so what passes here also parses there.
std::string CheckLanguage(const std::string& text) {
  return game::GameLauncher::ParseLanguageText(text)
             ? std::string()
             : "names no language (a name such as Portuguese, or a locale such as pt_BR)";
}

std::string CheckLevel(const std::string& text) {
  return engine::DevicePerformance::ParseLevel(text) ? std::string() : "must be low, mid or high";
}

std::string CheckScreen(const std::string& text) {
  return engine::Screen::ParseSize(text) ? std::string() : "must be WIDTHxHEIGHT, e.g. 1080x2400";
}

}  // namespace

void AddPlayCommand(CLI::App& app) {
  // Shared with the callback, which runs after this function has returned.
  auto opts = std::make_shared<PlayOptions>();
  CLI::App* play = app.add_subcommand("play", "Run the game");
  play->add_flag("--headless", opts->headless, "Run without a window, at a fixed frame time");
  play->add_option("--ui-dump", opts->uiDump,
                   "Headless: write the open forms and their visible widgets to FILE at the end");
  play->add_flag("--fast", opts->fast, "Headless: run frames back to back instead of in real time");
  auto* seconds = play->add_option("--seconds", opts->seconds,
                                   "Seconds of game time to run (the window: until closed)")
                      ->check(NumberIn(kMinSeconds, kMaxSeconds));
  play->add_option("--frames", opts->frames, "Frames to run (the window: until closed)")
      ->check(WholeNumberIn(1, kMaxFrames))
      ->excludes(seconds);
  play->add_option("--seed", opts->seed, "Random seed")
      ->check(WholeNumberIn(0, std::numeric_limits<uint64_t>::max()));
  auto* dt =
      play->add_option("--dt", opts->dt, "Frame time in seconds (the window: the real frame time)")
          ->check(NumberIn(kMinDt, kMaxDt));
  play->add_option("--data-dir", opts->dataDir, "Directory for device data")
      ->check(NotEmpty("data directory"));
  play->add_option("--content-dir", opts->contentDir, "Content root (default: the build's)")
      ->check(NotEmpty("content directory"));
  play->add_option("--lang", opts->language,
                   "The device's system language: a name (Portuguese) or a locale (pt_BR)")
      ->check(CLI::Validator(CheckLanguage, "LANGUAGE"));
  play->add_option("--perf-level", opts->performanceLevel,
                   "Device performance level instead of the measured one: low, mid or high")
      ->check(CLI::Validator(CheckLevel, "LEVEL"));
  play->add_option("--screen", opts->screen,
                   "Screen size in pixels, WIDTHxHEIGHT (headless default 1080x2400)")
      ->check(CLI::Validator(CheckScreen, "WxH"));
  auto* window = play->add_option("--window", opts->window,
                                  "Window size WIDTHxHEIGHT (default: the portrait reference "
                                  "scaled to fit the desktop)")
                     ->check(CLI::Validator(CheckScreen, "WxH"));
  auto* screenshot =
      play->add_option(
              "--screenshot", opts->screenshot,
              "Write the last frame as a PNG (of --frames N, or of --seconds S, default 5)")
          ->check(NotEmpty("screenshot file"));
  auto* gm = play->add_flag("--gm", opts->gm, "Open the debug panel at the start (F1 toggles it)");
  auto* openForm = play->add_option("--open-form", opts->openForm,
                                    "Open this form (e.g. UISettings) once the game is on screen")
                       ->check(NotEmpty("form name"));
  // CLI11 looks the name up among the options added so far and throws when it is not there, so
  // --headless has to be added before these lines. The exclusion works whichever option comes
  // first on the command line.
  window->excludes("--headless");
  openForm->excludes("--headless");
  gm->excludes("--headless");
  screenshot->excludes("--headless");
  // The option pointers stay valid because the subcommand owns the options. Their counts are read
  // here since they are known only after parsing.
  play->callback([opts, seconds, dt]() {
    opts->secondsGiven = seconds->count() > 0;
    opts->dtGiven = dt->count() > 0;
    CommandResult() = RunPlay(*opts);
  });
}

}  // namespace apps
