// The game in a hidden window played as a person plays it: only SDL events reach it (mouse
// presses and drags, keys), pushed into the window's own event queue, and only what is on
// screen or in the game's records is checked. Shared by the window tests of the first
// session, the controller and the world-space texts.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WindowTestInput.h"
#include "apps/window/WindowGame.h"
#include "engine/app/Application.h"
#include "engine/framework/DeviceDatabase.h"
#include "engine/framework/KeyValueStore.h"
#include "engine/framework/SceneManager.h"
#include "engine/nav/NavSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFormLogic.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIManager.h"
#include "game/autopilot/AutopilotPlanner.h"
#include "game/autopilot/AutopilotSteering.h"
#include "game/autopilot/AutopilotWorldReader.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/procedure/GameEntry.h"
#include "render_gl/GlWindow.h"
#include "support/TempDir.h"
#include "support/TutorialDone.h"

namespace playtest {

namespace fs = std::filesystem;
using engine::Vector2;
using engine::Vector3;

inline constexpr float kDt = 1.0f / 60.0f;
inline constexpr int kWidth = 360;
inline constexpr int kHeight = 800;
inline constexpr const char* kMainForm = "Assets/Res/UI/UIMain";
inline constexpr const char* kSettingsForm = "Assets/Res/UI/UISettings";

inline std::optional<std::string> NoWindowReason() {
  static const std::optional<std::string> reason = engine::GlWindow::CannotOpen();
  return reason;
}

class PlayWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sound through SDL's silent output: the mixer runs, nothing is heard.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (const auto reason = NoWindowReason()) GTEST_SKIP() << "no OpenGL window here: " << *reason;
  }

  void TearDown() override {
    engine::UIInput::Reset();
    game.reset();
  }

  // Starts the game on the test's data folder: a first start when nothing is stored there,
  // else it resumes. `tutorialDone` stores a save whose tutorial is over first.
  void Open(bool tutorialDone) {
    if (tutorialDone && !fs::exists(data.path() / "device.db")) {
      engine::DeviceDatabase database(data.path());
      engine::KeyValueStore store(database);
      testsupport::StoreTutorialDoneRecord(store);
      store.Save();
    }
    apps::WindowGameOptions options;
    options.window.width = kWidth;
    options.window.height = kHeight;
    options.window.hidden = true;
    options.window.vsync = false;
    options.dataDir = data.path();
    options.contentRoot = fs::path(STACKWORKS_BINARY_DIR) / "content";
    game = std::make_unique<apps::WindowGame>(std::move(options));
  }

  // Open, then frames until the main form is on screen and the splash has gone.
  void Start(bool tutorialDone) {
    Open(tutorialDone);
    ASSERT_TRUE(RunUntil([] { return Player() != nullptr && MainForm() != nullptr; }, 1800))
        << "the game did not reach the map: " << game->launcher().StartupError();
    ASSERT_TRUE(RunUntil([] { return !SplashUp(); }, 120)) << "the splash stays";
  }

  static bool SplashUp() {
    engine::Scene& scene = engine::Application::Instance()->Services().scene->PersistentScene();
    return scene.Find(game::PlayerEntityLogic::kSplashObjectName) != nullptr;
  }
  static game::PlayerEntityLogic* Player() {
    game::GamePlayMgr* play = game::GamePlayMgr::Instance();
    return play ? play->GetPlayerEntityLogic() : nullptr;
  }
  static Vector3 PlayerPosition() { return Player()->transform()->position(); }
  static engine::UIManager& Ui() { return *engine::Application::Instance()->Services().ui; }
  static engine::GameObject* MainForm() {
    engine::UIManager* ui = engine::Application::Instance()->Services().ui;
    engine::UIFormLogic* form = ui ? ui->GetUIForm(kMainForm) : nullptr;
    return form ? form->gameObject() : nullptr;
  }
  // The named object below an open form, or null.
  static engine::GameObject* InForm(const char* form, const char* name) {
    engine::UIFormLogic* logic = Ui().GetUIForm(form);
    if (!logic) return nullptr;
    for (engine::RectTransform* rt :
         logic->gameObject()->GetComponentsInChildren<engine::RectTransform>(true))
      if (rt->gameObject()->name() == name) return rt->gameObject();
    return nullptr;
  }
  static engine::Rect ScreenRectOf(const char* form, const char* name) {
    engine::GameObject* object = InForm(form, name);
    auto* rt = object ? object->GetComponent<engine::RectTransform>() : nullptr;
    return rt ? rt->screenRect() : engine::Rect{};
  }
  static std::string TextOf(const char* form, const char* name) {
    engine::GameObject* object = InForm(form, name);
    auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
    return text ? text->text() : std::string();
  }

  // Frames until `done` holds (checked after each frame); false after `limit` frames.
  bool RunUntil(const std::function<bool()>& done, int limit) {
    return windowtest::RunFramesUntil(*game, kDt, done, limit);
  }
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) game->Frame(kDt);
  }

  // Screen pixels (origin lower left) to the window's event coordinates (origin upper left;
  // the drawable is the window's size here).
  void PushMouse(Uint32 type, const Vector2& screen) {
    windowtest::PushMouseEvent(type, screen, game->window().drawableHeight());
  }
  // A press and release a frame apart, as a finger taps.
  void Click(const Vector2& screen) {
    PushMouse(SDL_MOUSEBUTTONDOWN, screen);
    game->Frame(kDt);
    PushMouse(SDL_MOUSEBUTTONUP, screen);
    game->Frame(kDt);
  }
  void PushKey(SDL_Scancode key, bool down) { windowtest::PushKeyEvent(key, down); }
  void TapKey(SDL_Scancode key) {
    PushKey(key, true);
    PushKey(key, false);
    game->Frame(kDt);
  }

  // RGB at screen pixel (x, y), origin lower left, of a ReadPixels frame.
  std::array<int, 3> PixelAt(const std::vector<uint8_t>& rgb, int x, int y) const {
    return windowtest::PixelAt(rgb, game->window().drawableWidth(), game->window().drawableHeight(),
                               x, y);
  }
  // Pixels of a screen rectangle (clipped to the window) that differ between two frames.
  int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                const engine::Rect& r) const {
    return windowtest::DifferingPixels(a, b, game->window().drawableWidth(),
                                       game->window().drawableHeight(), r);
  }

  testsupport::TempDir data{"stackworks-play"};
  std::unique_ptr<apps::WindowGame> game;
};

// A person's hands on the main form's joystick pad: each frame it looks at the map as the
// autopilot reads it (the tutorial's arrows first, then goods, the desk, the money, the next
// unlock point: AutopilotPlanner's order), and walks there by dragging on the pad with the
// mouse, along the walkable floor's path; on arrival it lets go and stands. Everything it does
// goes through SDL events.
class Walker {
 public:
  static constexpr float kDragPixels = 60.0f;
  static constexpr float kRepathSeconds = 0.5f;

  explicit Walker(std::function<void(Uint32, const Vector2&)> pushMouse)
      : m_pushMouse(std::move(pushMouse)) {}

  // Before a frame: decides and pushes this frame's events.
  void Step(float dt) {
    game::PlayerEntityLogic* player = game::GamePlayMgr::Instance()
                                          ? game::GamePlayMgr::Instance()->GetPlayerEntityLogic()
                                          : nullptr;
    if (!player || !m_reader.Read(m_world)) return LetGo();
    if (!game::AutopilotPlanner::StillValid(m_world, m_goal)) {
      m_goal = game::AutopilotPlanner::Choose(m_world);
      m_repath = 0.0f;
      m_arrived = false;
    }
    const game::AutopilotStation* station = game::AutopilotPlanner::Find(m_world, m_goal);
    if (!station) return LetGo();
    const float distance =
        game::AutopilotSteering::GroundDistance(m_world.playerPos, station->spot);
    const float reach = station->arriveRadius;
    if (distance <= 0.8f * reach || (m_arrived && distance <= 2.0f * reach)) {
      m_arrived = true;
      return LetGo();
    }
    m_arrived = false;
    if ((m_repath -= dt) <= 0.0f) {
      m_repath = kRepathSeconds;
      m_steering.Clear();
      engine::NavSystem* nav = game::GameEntry::Services().nav;
      if (nav && nav->HasMesh()) {
        const engine::NavPathStatus status =
            nav->FindPath(m_world.playerPos, station->spot, m_corners);
        if (status == engine::NavPathStatus::Complete || status == engine::NavPathStatus::Partial)
          m_steering.SetPath(m_corners);
      }
    }
    Vector2 dir = m_steering.Steer(m_world.playerPos);
    if (dir == Vector2(0.0f))
      dir = game::AutopilotSteering::DirectionTo(m_world.playerPos, station->spot);
    Drag(dir);
  }

  void LetGo() {
    if (!m_pressed) return;
    m_pushMouse(SDL_MOUSEBUTTONUP, m_last);
    m_pressed = false;
  }

  const game::AutopilotWorld& World() const { return m_world; }
  const game::AutopilotGoal& Goal() const { return m_goal; }
  bool Pressed() const { return m_pressed; }

 private:
  // The pad's centre: the main form's joystick area.
  static Vector2 PadCentre() {
    engine::UIManager& ui = *engine::Application::Instance()->Services().ui;
    engine::UIFormLogic* form = ui.GetUIForm(kMainForm);
    if (!form) return Vector2(kWidth * 0.5f, kHeight * 0.2f);
    for (auto* rt : form->gameObject()->GetComponentsInChildren<engine::RectTransform>(true))
      if (rt->gameObject()->name() == "JoyStickArea") return rt->screenRect().center();
    return Vector2(kWidth * 0.5f, kHeight * 0.2f);
  }

  void Drag(const Vector2& dir) {
    if (!m_pressed) {
      m_centre = PadCentre();
      m_pushMouse(SDL_MOUSEBUTTONDOWN, m_centre);
      m_pressed = true;
    }
    // The stick's x is the world's x and its y the world's z, as the screen shows them.
    m_last = m_centre + dir * kDragPixels;
    m_pushMouse(SDL_MOUSEMOTION, m_last);
  }

  std::function<void(Uint32, const Vector2&)> m_pushMouse;
  game::AutopilotWorldReader m_reader;
  game::AutopilotWorld m_world;
  game::AutopilotGoal m_goal;
  game::AutopilotSteering m_steering;
  std::vector<Vector3> m_corners;
  float m_repath = 0.0f;
  bool m_arrived = false;
  bool m_pressed = false;
  Vector2 m_centre{0.0f};
  Vector2 m_last{0.0f};
};

}  // namespace playtest
