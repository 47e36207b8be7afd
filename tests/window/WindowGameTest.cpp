// The game in a real window: the OpenGL backend's frames, the UI drawn over them, and the
// window's input reaching the game. Each test starts the whole game in a hidden window on a
// data folder of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/window/GmPanel.h"
#include "apps/window/WindowGame.h"
#include "engine/app/Application.h"
#include "engine/core/Screen.h"
#include "engine/framework/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/DragArea.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIInput.h"
#include "game/player/AreaItemRenderer.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/JoyStick.h"
#include "game/player/MapItemRendererMgr.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "render_gl/GlRenderBackend.h"
#include "render_gl/GlWindow.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::Vector2;
using engine::Vector3;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWidth = 360;
constexpr int kHeight = 800;

// A small form of our own, on a screen canvas scaled from the phone's 1080 x 2400: a gold
// counter at the top, a button in the middle, the joystick pad along the bottom.
constexpr const char* kTestForm = R"({"objects": [{"name": "TestForm", "components": [
    {"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 10},
    {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
     "referenceResolution": [1080, 2400], "matchWidthOrHeight": 0.5}], "children": [
  {"name": "Gold", "components": [{"type": "RectTransform", "anchorMin": [0, 1],
      "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [40, -40],
      "sizeDelta": [600, 140]},
    {"type": "Text", "id": "gold", "text": "8888", "fontSize": 110, "color": "#ffffffff",
     "alignment": "MiddleLeft", "raycastTarget": false}]},
  {"name": "Button", "components": [{"type": "RectTransform", "anchoredPosition": [0, 0],
      "sizeDelta": [400, 160]}, {"type": "Image", "color": "#e0772bff"},
    {"type": "Button", "id": "button"}]},
  {"name": "JoyArea", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
      "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 800]},
    {"type": "Image", "color": "#00000000"}, {"type": "DragArea", "id": "pad"},
    {"type": "JoyStick", "id": "stick", "background": {"ref": "ring"},
     "handle": {"ref": "knob"}}], "children": [
    {"name": "Ring", "components": [{"type": "RectTransform", "id": "ring",
        "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [360, 360]},
      {"type": "Image", "sprite": "UI/joystick_ring", "color": "#ffffffb0",
       "raycastTarget": false}], "children": [
      {"name": "Knob", "components": [{"type": "RectTransform", "id": "knob",
          "sizeDelta": [150, 150]},
        {"type": "Image", "sprite": "UI/joystick_knob", "color": "#303040ff",
         "raycastTarget": false}]}]}]}]}]})";

std::optional<std::string> NoWindowReason() {
  static const std::optional<std::string> reason = engine::GlWindow::CannotOpen();
  return reason;
}

std::string DeviceValue(const fs::path& db, const std::string& key) {
  std::string value;
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = "SELECT value FROM kv WHERE key = '" + key + "'";
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
        value = text;
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(handle);
  return value;
}

class WindowGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const auto reason = NoWindowReason()) GTEST_SKIP() << "no OpenGL window here: " << *reason;
    Start();
  }

  void TearDown() override {
    engine::UIInput::Reset();
    game.reset();
  }

  void Start() {
    Open();
    ASSERT_TRUE(RunUntil([] { return Player() != nullptr; }, 1800))
        << "the game did not reach the map: " << game->launcher().StartupError();
    // The splash goes shortly after the player shows.
    ASSERT_TRUE(RunUntil([] { return !SplashUp(); }, 120)) << "the splash stays";
  }

  void Open() {
    apps::WindowGameOptions options;
    options.window.width = kWidth;
    options.window.height = kHeight;
    options.window.hidden = true;
    options.window.vsync = false;
    options.dataDir = data.path();
    options.contentRoot = fs::path(STACKWORKS_BINARY_DIR) / "content";
    game = std::make_unique<apps::WindowGame>(std::move(options));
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

  // Frames until `done` holds (checked after each frame); false after `limit` frames.
  bool RunUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
      game->Frame(kDt);
      if (done()) return true;
    }
    return false;
  }
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) game->Frame(kDt);
  }

  // RGB of the pixel at screen pixel (x, y), origin lower left, in the last frame drawn.
  std::array<int, 3> PixelAt(const std::vector<uint8_t>& rgb, int x, int y) const {
    const int w = game->window().drawableWidth();
    const int h = game->window().drawableHeight();
    const size_t at = (static_cast<size_t>(h - 1 - y) * w + x) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
  }

  // Pixels of a screen rectangle that differ between two frames.
  int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                const engine::Rect& r) const {
    int count = 0;
    for (int y = static_cast<int>(r.min.y); y < static_cast<int>(r.max().y); ++y)
      for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.max().x); ++x)
        if (PixelAt(a, x, y) != PixelAt(b, x, y)) ++count;
    return count;
  }

  engine::GameObject* OpenTestForm() {
    engine::Scene& scene = engine::Application::Instance()->Services().scene->PersistentScene();
    auto loaded = engine::Prefab::Parse(kTestForm, "test_form.json");
    EXPECT_TRUE(loaded.ok()) << loaded.error.ToString();
    if (!loaded.ok()) return nullptr;
    form = scene.Instantiate(*loaded.prefab);
    return form;
  }

  template <typename T>
  T* InForm(const char* objectName) const {
    for (T* c : form->GetComponentsInChildren<T>(true))
      if (c->gameObject()->name() == objectName) return c;
    return nullptr;
  }

  void PushMouse(Uint32 type, const Vector2& screen) {
    // Window coordinates: origin upper left (the drawable is the window's size here).
    SDL_Event e{};
    e.type = type;
    const int x = static_cast<int>(screen.x);
    const int y = game->window().drawableHeight() - static_cast<int>(screen.y);
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
    }
    SDL_PushEvent(&e);
  }

  void PushKey(SDL_Scancode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = key;
    e.key.keysym.sym = SDL_GetKeyFromScancode(key);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }

  // Expected draws of a frame: one per visible item renderer that has its art, one per
  // material slot of every active mesh renderer with geometry.
  static int VisibleItemRenderers() {
    int n = 0;
    for (const game::AreaItemRenderer* r :
         game::MapItemRendererMgr::Instance()->listViewAreaItemRenderer)
      if (r->instanceMesh() && r->instanceMaterial()) ++n;
    return n;
  }
  static int SceneDraws() {
    int n = 0;
    for (const engine::MeshRenderer* r : engine::MeshRenderer::activeRenderers()) {
      if (!r->mesh() || r->mesh()->subMeshCount() == 0 || r->mesh()->vertexCount() == 0) continue;
      for (const engine::Material* m : r->sharedMaterials()) n += m ? 1 : 0;
    }
    return n;
  }

  testsupport::TempDir data{"stackworks-window"};
  std::unique_ptr<apps::WindowGame> game;
  engine::GameObject* form = nullptr;
};

// --- The backend ---------------------------------------------------------------------------

struct FrameCase {
  const char* name;
  bool lateGame;  // every position unlocked, the map full of workstations
};

class BackendFrameTest : public WindowGameTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(BackendFrameTest, FramesDrawEveryRendererWithoutGlErrors) {
  if (GetParam().lateGame) {
    ASSERT_GT(apps::GmPanel::UnlockAll(), 10);
    RunFrames(120);  // the unlocked positions show and start producing
  } else {
    RunFrames(600);  // machines make their first goods
  }
  engine::GlWindow::DrainGlErrors();
  for (int frame = 0; frame < 30; ++frame) {
    game->Frame(kDt);
    ASSERT_EQ(engine::GlWindow::DrainGlErrors(), 0) << "frame " << frame;
    const auto& stats = game->backend().lastFrameStats();
    // Counted after the frame: nothing is created between its draw and here.
    EXPECT_EQ(stats.instancedDraws, VisibleItemRenderers()) << "frame " << frame;
    EXPECT_EQ(stats.sceneDraws, SceneDraws()) << "frame " << frame;
  }
  EXPECT_GT(game->backend().lastFrameStats().sceneDraws, 20);
}

TEST_P(BackendFrameTest, EachIndirectDrawCountsTheLiveItemsOfItsRenderer) {
  if (GetParam().lateGame) {
    ASSERT_GT(apps::GmPanel::UnlockAll(), 10);
  }
  RunFrames(900);
  game->Frame(kDt);
  const auto& drawn = game->backend().lastInstancedArgs();
  int withItems = 0;
  for (const game::AreaItemRenderer* r :
       game::MapItemRendererMgr::Instance()->listViewAreaItemRenderer) {
    if (!r->instanceMesh() || !r->instanceMaterial()) continue;
    EXPECT_THAT(drawn, ::testing::Contains(r->argsBuffer())) << r->label();
    const engine::IndirectDrawArgs gpu = game->backend().ReadArgs(r->argsBuffer());
    EXPECT_EQ(gpu.instanceCount, static_cast<uint32_t>(r->ItemCount())) << r->label();
    EXPECT_EQ(gpu.indexCount, r->instanceMesh()->GetIndexCount(0)) << r->label();
    withItems += r->ItemCount() > 0;
  }
  EXPECT_GT(withItems, 0) << "no renderer had items to draw";
}

INSTANTIATE_TEST_SUITE_P(States, BackendFrameTest,
                         ::testing::Values(FrameCase{"FreshGame", false},
                                           FrameCase{"LateGame", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowGameTest, AnItemIsDrawnWhereItsRecordIs) {
  RunFrames(10);
  game::MapItemRendererMgr& items = *game::MapItemRendererMgr::Instance();
  // A goods item on the open floor left of the middle of the camera's view.
  const engine::Ray ray = engine::Camera::main()->ViewportPointToRay(Vector3(0.25f, 0.5f, 0.0f));
  ASSERT_LT(ray.direction.y, 0.0f);
  const float along = (0.3f - ray.origin.y) / ray.direction.y;
  game::ItemPosRotInfo pose(ray.origin + ray.direction * along);
  pose.scale = 1.5f;
  const int handle = items.AddItemRenderer(0, 0, pose);
  game->Frame(kDt);
  const std::vector<uint8_t> with = game->window().ReadPixels();
  const Vector3 screen = engine::Camera::main()->WorldToScreenPoint(pose.pos);
  ASSERT_GT(screen.z, 0.0f);
  ASSERT_GE(screen.x, 0.0f);
  ASSERT_LT(screen.x, static_cast<float>(kWidth));
  // The same place once the item has moved far away: what the item covered is seen again.
  items.RefreshItemRenderer(0, 0, handle, game::ItemPosRotInfo(Vector3(0.0f, -500.0f, 0.0f)));
  game->Frame(kDt);
  const std::vector<uint8_t> without = game->window().ReadPixels();
  const int x = static_cast<int>(screen.x), y = static_cast<int>(screen.y);
  EXPECT_NE(PixelAt(with, x, y), PixelAt(without, x, y))
      << "nothing drawn at (" << x << ", " << y << ") for the item";
}

// --- The UI on screen ----------------------------------------------------------------------

TEST_F(WindowGameTest, FormTextAndJoystickAreDrawnWhereTheyAre) {
  ASSERT_NE(OpenTestForm(), nullptr);
  game->Frame(kDt);
  const std::vector<uint8_t> shown = game->window().ReadPixels();
  EXPECT_GT(game->uiElementsDrawn(), 3);
  const engine::Rect gold = InForm<engine::RectTransform>("Gold")->screenRect();
  const engine::Rect ring = InForm<engine::RectTransform>("Ring")->screenRect();
  const engine::Rect knob = InForm<engine::RectTransform>("Knob")->screenRect();
  form->SetActive(false);
  game->Frame(kDt);
  const std::vector<uint8_t> hidden = game->window().ReadPixels();
  // Large parts of both are drawn; outside them the form leaves the scene alone.
  EXPECT_GT(Differing(shown, hidden, gold), 200);
  EXPECT_GT(Differing(shown, hidden, ring), static_cast<int>(ring.size.x * ring.size.y * 0.3f));
  EXPECT_GT(Differing(shown, hidden, knob), static_cast<int>(knob.size.x * knob.size.y * 0.5f));
  const engine::Rect above{{0.0f, gold.min.y - 60.0f}, {static_cast<float>(kWidth), 40.0f}};
  EXPECT_EQ(Differing(shown, hidden, above), 0);
}

// The splash (sorting order 1000) covers a form of a lower order while it is up, for the eye
// and for the pointer alike.
TEST_F(WindowGameTest, ASplashOverAFormHidesItUntilItGoes) {
  TearDown();
  Open();
  ASSERT_TRUE(RunUntil([] { return SplashUp(); }, 60));
  ASSERT_NE(OpenTestForm(), nullptr);
  game->Frame(kDt);
  const engine::Rect gold = InForm<engine::RectTransform>("Gold")->screenRect();
  const std::vector<uint8_t> covered = game->window().ReadPixels();
  form->SetActive(false);
  game->Frame(kDt);
  EXPECT_EQ(Differing(covered, game->window().ReadPixels(), gold), 0);
  form->SetActive(true);
  ASSERT_TRUE(RunUntil([] { return !SplashUp(); }, 1800));
  game->Frame(kDt);
  const std::vector<uint8_t> uncovered = game->window().ReadPixels();
  form->SetActive(false);
  game->Frame(kDt);
  EXPECT_GT(Differing(uncovered, game->window().ReadPixels(), gold), 200);
}

TEST_F(WindowGameTest, AClickOnAFormButtonPressesItAndOnlyIt) {
  ASSERT_NE(OpenTestForm(), nullptr);
  int pressed = 0;
  InForm<engine::Button>("Button")->onClick.AddListener([&pressed] { ++pressed; });
  game->Frame(kDt);
  const engine::Rect button = InForm<engine::RectTransform>("Button")->screenRect();
  struct Case {
    Vector2 at;
    int pressesAfter;
  };
  const Case cases[] = {
      {button.min + Vector2(-20.0f, button.size.y * 0.5f), 0},  // beside it
      {button.center(), 1},
      {button.min + Vector2(5.0f, 5.0f), 2},  // its corner
  };
  for (const Case& c : cases) {
    PushMouse(SDL_MOUSEBUTTONDOWN, c.at);
    PushMouse(SDL_MOUSEBUTTONUP, c.at);
    game->Frame(kDt);
    EXPECT_EQ(pressed, c.pressesAfter) << "click at " << c.at.x << ", " << c.at.y;
  }
}

// --- Input moves the player ------------------------------------------------------------------

TEST_F(WindowGameTest, ADragOnTheJoystickAreaWalksThePlayer) {
  ASSERT_NE(OpenTestForm(), nullptr);
  auto* stick = InForm<game::JoyStick>("JoyArea");
  auto* pad = InForm<engine::DragArea>("JoyArea");
  // Wired as the main form wires its pad.
  pad->onPointerDown.AddListener([stick](const auto& e) { stick->OnPointerDown(e.position); });
  pad->onDrag.AddListener([stick](const auto& e) { stick->OnDrag(e.position); });
  pad->onPointerUp.AddListener([stick](const auto& e) { stick->OnPointerUp(e.position); });
  stick->OnTouch = [](Vector2 dir) { game::GamePlayMgr::Instance()->RefreshPlayerMoveDir(dir); };
  stick->OnStopTouch = [] { game::GamePlayMgr::Instance()->StopPlayerMove(); };
  RunFrames(2);
  const Vector3 start = PlayerPosition();
  const engine::Rect area = InForm<engine::RectTransform>("JoyArea")->screenRect();
  const Vector2 press = area.center();
  PushMouse(SDL_MOUSEBUTTONDOWN, press);
  game->Frame(kDt);
  for (int i = 1; i <= 6; ++i) {
    PushMouse(SDL_MOUSEMOTION, press + Vector2(10.0f * i, 0.0f));
    game->Frame(kDt);
  }
  RunFrames(40);
  const Vector3 moved = PlayerPosition();
  EXPECT_GT(glm::length(moved - start), 0.5f) << "the drag did not walk the player";
  PushMouse(SDL_MOUSEBUTTONUP, press + Vector2(60.0f, 0.0f));
  RunFrames(10);
  const Vector3 released = PlayerPosition();
  RunFrames(30);
  EXPECT_LT(glm::length(PlayerPosition() - released), 0.05f) << "the player kept walking";
}

struct KeyCase {
  const char* name;
  SDL_Scancode key;
  SDL_Scancode opposite;
};

class KeyboardWalkTest : public WindowGameTest, public ::testing::WithParamInterface<KeyCase> {};

// A key walks the player one way, its opposite the other way; letting go stops it.
TEST_P(KeyboardWalkTest, KeysWalkThePlayerBothWaysAndStop) {
  RunFrames(2);
  const Vector3 start = PlayerPosition();
  PushKey(GetParam().key, true);
  RunFrames(40);
  PushKey(GetParam().key, false);
  RunFrames(10);
  const Vector3 there = PlayerPosition();
  const Vector3 step = there - start;
  ASSERT_GT(glm::length(step), 0.5f) << "the key did not walk the player";
  RunFrames(30);
  EXPECT_LT(glm::length(PlayerPosition() - there), 0.05f) << "the player kept walking";
  PushKey(GetParam().opposite, true);
  RunFrames(40);
  PushKey(GetParam().opposite, false);
  RunFrames(10);
  EXPECT_LT(glm::dot(PlayerPosition() - there, step), 0.0f) << "the opposite key went on";
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyboardWalkTest,
                         ::testing::Values(KeyCase{"W", SDL_SCANCODE_W, SDL_SCANCODE_S},
                                           KeyCase{"D", SDL_SCANCODE_D, SDL_SCANCODE_A},
                                           KeyCase{"Up", SDL_SCANCODE_UP, SDL_SCANCODE_DOWN},
                                           KeyCase{"Left", SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Quitting ------------------------------------------------------------------------------

TEST_F(WindowGameTest, ClosingTheWindowSavesAndTheNextStartResumes) {
  game::PlayerDataMgr::Instance()->NormalDataMgr().AddGold(4321);
  const int gold = game::PlayerDataMgr::Instance()->NormalDataMgr().GetGold();
  SDL_Event close{};
  close.type = SDL_QUIT;
  SDL_PushEvent(&close);
  game->Frame(kDt);
  EXPECT_FALSE(game->Running());
  EXPECT_FALSE(DeviceValue(data.path() / "device.db", "playerData").empty());
  game.reset();
  Start();
  EXPECT_EQ(game::PlayerDataMgr::Instance()->NormalDataMgr().GetGold(), gold);
}

}  // namespace
