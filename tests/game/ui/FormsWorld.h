#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/app/HeadlessDriver.h"
#include "game/procedure/GameLauncher.h"
#include "support/TempDir.h"

namespace playerdatatest {
class ServiceRunner;
}

namespace uitest {

// The whole game, headless, from a fresh save, against the real local service: launched until
// the game procedure runs and the main form's script has loaded. The screen is read and pressed
// as a player would: through the UI dump and the one pointer routing entry.
class FormsWorld {
 public:
  FormsWorld();
  ~FormsWorld();
  FormsWorld(const FormsWorld&) = delete;
  FormsWorld& operator=(const FormsWorld&) = delete;

  void RunFrames(int frames) { m_driver->RunFrames(frames); }
  void RunSeconds(double seconds) { m_driver->RunSeconds(seconds); }
  // Runs frames until `done` holds (true) or `seconds` pass (false).
  bool RunUntil(const std::function<bool()>& done, double seconds);
  // The same for what waits on the service: frames keep coming, a little apart, until `done`
  // holds or a generous real-time bound passes.
  bool RunUntilAnswered(const std::function<bool()>& done);

  // Opens a form by name through the game's own door and waits until its script has run.
  bool Open(const std::string& form, std::any userData = {});
  bool IsOpen(const std::string& form) const;
  bool ScriptLoaded(const std::string& form) const;

  nlohmann::json Screen() const;
  // The visible widget of an open form whose path ends with `path` (null JSON when none).
  nlohmann::json Widget(const std::string& form, const std::string& path) const;
  std::string Text(const std::string& form, const std::string& path) const;
  // Presses and releases at the centre of the widget; false when it is not on screen.
  bool Click(const std::string& form, const std::string& path);

  int CountLogLines(const std::string& text) const;
  int Gold() const;
  void GiveGold(int gold);

  engine::Application& app() { return *m_app; }
  const std::filesystem::path& dataDir() const { return m_dir.path(); }
  const std::filesystem::path serviceDb() const;

 private:
  testsupport::TempDir m_dir{"stackworks-forms"};
  std::unique_ptr<playerdatatest::ServiceRunner> m_service;
  std::unique_ptr<engine::Application> m_app;
  std::unique_ptr<game::GameLauncher> m_launcher;
  std::unique_ptr<engine::HeadlessDriver> m_driver;
};

}  // namespace uitest
