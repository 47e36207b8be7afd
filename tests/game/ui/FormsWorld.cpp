/*
 * Runs the whole game headless against a local service process, so that tests can open forms,
 * press their widgets and read the results. The constructor starts the service, points the client
 * configuration at it and runs frames until the main form's script is loaded; the destructor takes
 * it all down in a fixed order. Tests see the screen through a JSON dump of the UI tree, and
 * clicks go to the screen position found in that dump. Game time advances only when frames are
 * run, while the service answers in real time, hence the two ways of waiting.
 */
#include "FormsWorld.h"
#include "support/HeadlessGameProcess.h"
#include "support/TutorialDone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "../playerdata/ServiceRunner.cpp"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Screen.h"
#include "engine/framework/Localization.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIManager.h"
#include "game/backend/ClientConfig.h"
#include "game/backend/Globe.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/procedure/GameEntry.h"
#include "game/procedure/ProcedureTestGame.h"
#include "game/ui/UGuiFormLua.h"
#include "game/ui/UIExtension.h"
#include "game/ui/UIScreenDump.h"

namespace uitest {
namespace {

std::string AssetOf(const std::string& form) {
  return "Assets/Res/UI/" + form;
}

// The size check comes first because the subtraction would wrap around for a text shorter than the
// tail.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

FormsWorld::FormsWorld() {
  // These settings are process-wide and may hold values from an earlier test, so they are reset
  // before the application reads them.
  engine::Localization::Reset();
  engine::Screen::Reset();
  engine::Screen::SetResolution(1080, 2400, true);
  game::Globe::Reset();
  m_service = std::make_unique<playerdatatest::ServiceRunner>(m_dir.path());
  // A failure recorded here does not end the constructor; the steps below still run.
  if (!m_service->Start())
    ADD_FAILURE() << "the local service did not start: " << m_service->Output();
  engine::ApplicationOptions options;
  options.dataDir = m_dir.path();
  options.contentRoot = std::filesystem::path(STACKWORKS_BINARY_DIR) / "content";
  options.consoleLog = false;
  options.headless = true;
  m_app = std::make_unique<engine::Application>(options);
  // The forms' tests press the screens themselves: the first start's tutorial would take the
  // character and put its tips on top.
  testsupport::StoreTutorialDoneRecord(*m_app->Services().keyValues);
  // The address is known only once the service runs, so the launch options are built after its
  // start.
  const std::string url = m_service->BaseUrl();
  game::GameLaunchOptions launch;
  launch.clientConfig = testsupport::LoadClientConfigServedAt(m_service->ConfigFile(), url);
  launch.systemLanguage = engine::Language::English;
  m_launcher = std::make_unique<game::GameLauncher>(*m_app, std::move(launch));
  m_driver = std::make_unique<engine::HeadlessDriver>(*m_app);
  const bool started = RunUntil(
      [this] { return m_launcher->IsIn<game::ProcedureTestGame>() && ScriptLoaded("UIMain"); },
      30.0);
  if (!started) ADD_FAILURE() << "the game did not reach the main form";
  RunSeconds(0.5);  // its show state
}

// The launcher and the driver use the application and go before it; the service goes after it, so
// it is there as long as the application is. The process-wide state is reset last.
FormsWorld::~FormsWorld() {
  engine::UIInput::Reset();
  m_app->Quit();
  m_launcher.reset();
  m_driver.reset();
  m_app.reset();
  m_service.reset();
  engine::Log::Shutdown();
  engine::Paths::Reset();
  engine::Localization::Reset();
  engine::Screen::Reset();
  game::Globe::Reset();
}

bool FormsWorld::RunUntil(const std::function<bool()>& done, double seconds) {
  // Game time at 60 frames a second: 2.0 seconds give 121 frames. The condition is tested before
  // each frame and once after the last, so one that already holds runs no frame.
  const int frames = static_cast<int>(seconds * 60.0) + 1;
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    RunFrames(1);
  }
  return done();
}

// Bounded by 20 seconds of real time, because headless frames can pass faster than the service
// answers. The short sleep gives the service time to work between frames.
bool FormsWorld::RunUntilAnswered(const std::function<bool()>& done) {
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > bound) return false;
    RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// False when the open request is refused or the script is not loaded within 5 seconds of game
// time.
bool FormsWorld::Open(const std::string& form, std::any userData) {
  if (!game::UIExtension::OpenUIForm(*m_app->Services().ui, form, std::move(userData)))
    return false;
  // Loaded, and shown (its open waits for the script, then plays the show state).
  return RunUntil([&] { return ScriptLoaded(form); }, 5.0) && (RunSeconds(0.5), true);
}

bool FormsWorld::IsOpen(const std::string& form) const {
  return m_app->Services().ui->HasUIForm(AssetOf(form));
}

bool FormsWorld::ScriptLoaded(const std::string& form) const {
  const auto* logic =
      dynamic_cast<const game::UGuiFormLua*>(m_app->Services().ui->GetUIForm(AssetOf(form)));
  return logic != nullptr && logic->luaLoaded;
}

nlohmann::json FormsWorld::Screen() const {
  return game::UIScreenDump::Capture(*m_app->Services().ui);
}

// Matches the end of a widget's path from a slash on, so "Close" does not match "XClose". The
// first match wins, and JSON null means that the form or the widget is not there.
nlohmann::json FormsWorld::Widget(const std::string& form, const std::string& path) const {
  const nlohmann::json screen = Screen();
  for (const auto& f : screen["forms"]) {
    if (f["name"] != form) continue;
    for (const auto& w : f["widgets"])
      if (EndsWith(w["path"].get<std::string>(), "/" + path)) return w;
  }
  return nullptr;
}

// Empty both for a missing widget and for one without text.
std::string FormsWorld::Text(const std::string& form, const std::string& path) const {
  const nlohmann::json w = Widget(form, path);
  return w.is_object() && w.contains("text") ? w["text"].get<std::string>() : std::string();
}

// Presses the centre of the widget's rectangle, given as x, y, width, height: [100, 200, 40, 20]
// is pressed at (120, 210). True means the press was sent; a widget lying on top may receive it
// instead.
bool FormsWorld::Click(const std::string& form, const std::string& path) {
  const nlohmann::json w = Widget(form, path);
  if (!w.is_object()) return false;
  const auto& r = w["screenRect"];
  const engine::Vector2 centre(r[0].get<float>() + r[2].get<float>() / 2,
                               r[1].get<float>() + r[3].get<float>() / 2);
  engine::UIInput::Click(centre);
  RunFrames(1);
  return true;
}

int FormsWorld::CountLogLines(const std::string& text) const {
  engine::Log::Flush();
  std::ifstream in(m_dir.path() / "stackworks.log");
  int count = 0;
  for (std::string line; std::getline(in, line);)
    if (line.find(text) != std::string::npos) ++count;
  return count;
}

int FormsWorld::Gold() const {
  return game::PlayerDataMgr::Instance()->NormalDataMgr().GetGold();
}

void FormsWorld::GiveGold(int gold) {
  game::PlayerDataMgr::Instance()->NormalDataMgr().AddGold(gold);
}

const std::filesystem::path FormsWorld::serviceDb() const {
  return m_dir.path() / "service.db";
}

}  // namespace uitest
