// The game in a real window: the OpenGL backend's frames, the UI drawn over them, and the
// window's input reaching the game. Each test starts the whole game in a hidden window on a
// data folder of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "WindowTestInput.h"
#include "apps/window/AdOverlay.h"
#include "apps/window/GmPanel.h"
#include "apps/window/PurchaseOverlay.h"
#include "apps/window/WindowGame.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/framework/DeviceDatabase.h"
#include "engine/framework/EventPool.h"
#include "engine/framework/KeyValueStore.h"
#include "engine/framework/SceneManager.h"
#include "engine/host/DesktopHost.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/DragArea.h"
#include "engine/ui/OpenUIFormFailureEventArgs.h"
#include "engine/ui/OpenUIFormSuccessEventArgs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIManager.h"
#include "game/ads/AdMgr.h"
#include "game/backend/ZebSDKMgr.h"
#include "game/map/MapUnLockUiBev.h"
#include "game/player/AreaItemRenderer.h"
#include "game/player/GamePlayMgr.h"
#include "game/player/JoyStick.h"
#include "game/player/MapItemRendererMgr.h"
#include "game/player/PlayerEntityLogic.h"
#include "game/playerdata/NormalDataMgr.h"
#include "game/playerdata/PlayerDataMgr.h"
#include "game/ui/Minimap.h"
#include "game/ui/MinimapCamera.h"
#include "game/ui/NoAdsPurchase.h"
#include "render_gl/GlRenderBackend.h"
#include "render_gl/GlWindow.h"
#include "support/TempDir.h"
#include "support/TutorialDone.h"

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
    // These tests walk the character and read the screen themselves: the first start's
    // tutorial would take the character and put its tips on top.
    if (!fs::exists(data.path() / "device.db")) {
      engine::DeviceDatabase database(data.path());
      engine::KeyValueStore store(database);
      testsupport::StoreTutorialDoneRecord(store);
      store.Save();
    }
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
    return windowtest::RunFramesUntil(*game, kDt, done, limit);
  }
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) game->Frame(kDt);
  }

  // RGB of the pixel at screen pixel (x, y), origin lower left, in the last frame drawn.
  std::array<int, 3> PixelAt(const std::vector<uint8_t>& rgb, int x, int y) const {
    return windowtest::PixelAt(rgb, game->window().drawableWidth(), game->window().drawableHeight(),
                               x, y);
  }

  // Pixels of a screen rectangle that differ between two frames.
  int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                const engine::Rect& r) const {
    return windowtest::DifferingPixels(a, b, game->window().drawableWidth(),
                                       game->window().drawableHeight(), r);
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
    windowtest::PushMouseEvent(type, screen, game->window().drawableHeight());
  }

  void PushKey(SDL_Scancode key, bool down) { windowtest::PushKeyEvent(key, down); }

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
    // Counted after the frame: nothing is created between its draw and here. Every renderer
    // is drawn or, outside the camera's view, culled.
    EXPECT_EQ(stats.instancedDraws, VisibleItemRenderers()) << "frame " << frame;
    EXPECT_EQ(stats.sceneDraws + stats.sceneCulled, SceneDraws()) << "frame " << frame;
    EXPECT_EQ(stats.drawCalls(), stats.sceneDraws + stats.instancedDraws) << "frame " << frame;
  }
  const auto& last = game->backend().lastFrameStats();
  EXPECT_GT(last.sceneDraws + last.sceneCulled, 20);
  EXPECT_GE(last.sceneDraws, 10) << "the view shows the stations around the character";
}

// The renderers left out as outside the view are ones that would not have shown: the view drawn
// with culling and without is the same picture, pixel for pixel.
TEST_P(BackendFrameTest, CullingLeavesOutOnlyWhatIsNotSeen) {
  if (GetParam().lateGame) {
    ASSERT_GT(apps::GmPanel::UnlockAll(), 10);
  }
  RunFrames(300);
  game->Frame(kDt);
  engine::GlRenderBackend& backend = game->backend();
  EXPECT_GT(backend.lastFrameStats().sceneCulled, 0) << "the map reaches beyond the view";
  engine::Camera& camera = *engine::Camera::main();
  const auto view = [&](bool cull) {
    backend.cullOutsideView = cull;
    const GLuint texture = backend.RenderToTexture(camera, kWidth, kHeight);
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    if (texture == 0) return rgba;
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return rgba;
  };
  const std::vector<uint8_t> culled = view(true);
  const std::vector<uint8_t> everything = view(false);
  backend.cullOutsideView = true;
  ASSERT_EQ(engine::GlWindow::DrainGlErrors(), 0);
  size_t differing = 0, background = 0;
  for (size_t i = 0; i < culled.size(); i += 4) {
    differing += !std::equal(&culled[i], &culled[i] + 3, &everything[i]);
    background += culled[i] == culled[0] && culled[i + 1] == culled[1];
  }
  EXPECT_EQ(differing, 0u);
  EXPECT_LT(background, culled.size() / 4) << "the view shows something";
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

// Whether the ray from the camera through screen pixel `pixel` meets the item mesh's box placed
// at `pose`, turned as the holders mean its angles (game::ItemRotation).
bool RayMeetsItem(const engine::Camera& camera, const engine::Bounds& box,
                  const game::ItemPosRotInfo& pose, const Vector2& pixel) {
  const engine::Ray ray = camera.ScreenPointToRay(Vector3(pixel, 0.0f));
  const engine::Quaternion toLocal = glm::inverse(game::ItemRotation(pose.rot));
  const Vector3 origin = toLocal * (ray.origin - pose.pos) / pose.scale;
  const Vector3 dir = toLocal * ray.direction / pose.scale;
  float near = -1e30f, far = 1e30f;
  for (int axis = 0; axis < 3; ++axis) {
    const float lo = box.min()[axis], hi = box.max()[axis];
    if (std::abs(dir[axis]) < 1e-9f) {
      if (origin[axis] < lo || origin[axis] > hi) return false;
      continue;
    }
    float t0 = (lo - origin[axis]) / dir[axis], t1 = (hi - origin[axis]) / dir[axis];
    if (t0 > t1) std::swap(t0, t1);
    near = std::max(near, t0);
    far = std::min(far, t1);
  }
  return near <= far && far > 0.0f;
}

// The item shader turns items by their three angles in the holders' order: the pixels it
// covers are the ones the same turn on the CPU predicts, not the unturned ones.
TEST_F(WindowGameTest, ItemsAreTurnedByTheirAnglesInTheHoldersOrder) {
  RunFrames(10);
  const engine::Camera& camera = *engine::Camera::main();
  const engine::Ray ray = camera.ViewportPointToRay(Vector3(0.25f, 0.5f, 0.0f));
  game::ItemPosRotInfo turned(ray.origin +
                              ray.direction * ((1.0f - ray.origin.y) / ray.direction.y));
  turned.rot = Vector3(0.6f, 0.8f, 0.5f);
  turned.scale = 4.0f;
  game::ItemPosRotInfo straight = turned;
  straight.rot = Vector3(0.0f);
  game::MapItemRendererMgr& items = *game::MapItemRendererMgr::Instance();
  const game::AreaItemRenderer& renderer = *items.areaItemRenderers[0];
  ASSERT_NE(renderer.instanceMesh(), nullptr);
  const engine::Bounds box = renderer.instanceMesh()->bounds();

  game->Frame(kDt);
  const std::vector<uint8_t> empty = game->window().ReadPixels();
  const int handle = items.AddItemRenderer(0, 0, turned);
  game->Frame(kDt);
  const std::vector<uint8_t> drawn = game->window().ReadPixels();
  items.DelItemRenderer(0, 0, handle);

  int onlyTurned = 0, onlyTurnedDrawn = 0, onlyStraight = 0, onlyStraightDrawn = 0;
  for (int y = 0; y < kHeight; y += 2) {
    for (int x = 0; x < kWidth; x += 2) {
      const Vector2 pixel(x + 0.5f, y + 0.5f);
      const bool inTurned = RayMeetsItem(camera, box, turned, pixel);
      const bool inStraight = RayMeetsItem(camera, box, straight, pixel);
      const bool changed = PixelAt(empty, x, y) != PixelAt(drawn, x, y);
      if (inTurned && !inStraight) {
        ++onlyTurned;
        onlyTurnedDrawn += changed;
      } else if (inStraight && !inTurned) {
        ++onlyStraight;
        onlyStraightDrawn += changed;
      }
    }
  }
  ASSERT_GT(onlyTurned, 20);
  ASSERT_GT(onlyStraight, 20);
  EXPECT_GT(onlyTurnedDrawn, onlyTurned * 9 / 10);
  EXPECT_LT(onlyStraightDrawn, onlyStraight / 10);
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

// The map's world-space texts: the gold an unlock point still asks for is drawn on the point,
// in the 3D view, and goes with the point.
TEST_F(WindowGameTest, AnUnlockPointShowsTheGoldItStillAsksFor) {
  engine::Scene& map = *engine::Application::Instance()->Services().scene->GetActiveScene();
  game::MapUnLockUiBev* shown = nullptr;
  std::vector<game::MapUnLockUiBev*> points;
  map.FindObjectsOfType(points);
  for (game::MapUnLockUiBev* point : points) {
    const engine::Text* gold = point->remainingGold.get();
    if (gold && !gold->text().empty() && point->gameObject()->activeInHierarchy()) shown = point;
  }
  ASSERT_NE(shown, nullptr) << "no unlock point shows its gold";
  // The camera over the point, as it stands over the player.
  engine::Camera::main()->transform()->SetPosition(shown->transform()->position() +
                                                   Vector3(0.0f, 16.0f, -14.0f));
  EXPECT_EQ(shown->remainingGold->text(), "40");
  // Around the point on screen: what the text adds there.
  const Vector3 at = engine::Camera::main()->WorldToScreenPoint(shown->transform()->position());
  const engine::Rect around{{at.x - 20.0f, at.y - 12.0f}, {40.0f, 24.0f}};
  game->Frame(kDt);
  const std::vector<uint8_t> with = game->window().ReadPixels();
  shown->remainingGold->gameObject()->SetActive(false);
  game->Frame(kDt);
  EXPECT_GT(Differing(with, game->window().ReadPixels(), around), 20);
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

// A button the player cannot press (gold short) reads as such: faded towards what lies behind
// it, and drawn as before once it can be pressed again.
TEST_F(WindowGameTest, AButtonThatCannotBePressedIsDrawnFaded) {
  ASSERT_NE(OpenTestForm(), nullptr);
  auto* button = InForm<engine::Button>("Button");
  game->Frame(kDt);
  const Vector2 at = InForm<engine::RectTransform>("Button")->screenRect().center();
  const auto pixel = [this, &at] {
    return PixelAt(game->window().ReadPixels(), static_cast<int>(at.x), static_cast<int>(at.y));
  };
  const std::array<int, 3> pressable = pixel();
  button->interactable = false;
  game->Frame(kDt);
  const std::array<int, 3> faded = pixel();
  button->interactable = true;
  game->Frame(kDt);
  int difference = 0;
  for (int i = 0; i < 3; ++i) difference += std::abs(faded[i] - pressable[i]);
  EXPECT_GT(difference, 60) << "the same colour whether it can be pressed or not";
  EXPECT_EQ(pixel(), pressable) << "pressable again, drawn as before";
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

// Escape asks the form layer for the settings form of the form table (opened, or refused while
// its layout is not shipped: either answer names the form asked for), and a second Escape
// closes it again.
TEST_F(WindowGameTest, EscapeAsksForTheSettingsForm) {
  engine::EventPool& events = *engine::Application::Instance()->Services().event;
  std::vector<std::string> asked;
  const auto failed = events.Subscribe(
      engine::OpenUIFormFailureEventArgs::EventId, [&asked](void*, const engine::GameEventArgs& e) {
        asked.push_back(static_cast<const engine::OpenUIFormFailureEventArgs&>(e).uiFormAssetName);
      });
  const auto opened = events.Subscribe(
      engine::OpenUIFormSuccessEventArgs::EventId, [&asked](void*, const engine::GameEventArgs& e) {
        asked.push_back(static_cast<const engine::OpenUIFormSuccessEventArgs&>(e).uiFormAssetName);
      });
  RunFrames(2);
  asked.clear();
  PushKey(SDL_SCANCODE_ESCAPE, true);
  PushKey(SDL_SCANCODE_ESCAPE, false);
  RunFrames(3);
  events.Unsubscribe(engine::OpenUIFormFailureEventArgs::EventId, failed);
  events.Unsubscribe(engine::OpenUIFormSuccessEventArgs::EventId, opened);
  EXPECT_THAT(asked, ::testing::ElementsAre("Assets/Res/UI/UISettings"));
  engine::UIManager& ui = *engine::Application::Instance()->Services().ui;
  if (ui.HasUIForm("Assets/Res/UI/UISettings")) {
    PushKey(SDL_SCANCODE_ESCAPE, true);
    PushKey(SDL_SCANCODE_ESCAPE, false);
    RunFrames(2);
    EXPECT_FALSE(ui.HasUIForm("Assets/Res/UI/UISettings"));
  }
}

// A rewarded ad covers the window until the viewer closes it: the close button does nothing
// during the countdown, the covered UI gets no clicks, and closing pays the reward.
TEST_F(WindowGameTest, ARewardedAdIsClosedByTheViewerAfterItsCountdownAndPays) {
  ASSERT_NE(OpenTestForm(), nullptr);
  int pressed = 0;
  InForm<engine::Button>("Button")->onClick.AddListener([&pressed] { ++pressed; });
  ASSERT_TRUE(RunUntil([] { return game::AdMgr::instance->IsRewardedVideoAvailable(); }, 600));
  std::vector<bool> paid;
  game::AdMgr::instance->PlayAdReward(game::eAdName::ColloctGold,
                                      [&paid](bool success) { paid.push_back(success); });
  RunFrames(2);
  engine::DesktopHost& host = game->app().Desktop();
  ASSERT_TRUE(host.CurrentAd());

  // Draw-list units are pixels here (no high-DPI scaling in the test window).
  float x = 0, y = 0, size = 0;
  apps::AdOverlay::CloseButtonRect(kWidth, kHeight, x, y, size);
  const Vector2 closeAt(x + size * 0.5f, static_cast<float>(kHeight) - (y + size * 0.5f));
  const Vector2 buttonAt = InForm<engine::RectTransform>("Button")->screenRect().center();
  auto click = [this](const Vector2& at) {
    PushMouse(SDL_MOUSEBUTTONDOWN, at);
    game->Frame(kDt);
    PushMouse(SDL_MOUSEBUTTONUP, at);
    game->Frame(kDt);
  };
  click(closeAt);
  click(buttonAt);
  EXPECT_TRUE(host.CurrentAd()) << "closed during the countdown";
  EXPECT_EQ(pressed, 0) << "the ad lets clicks through";
  EXPECT_TRUE(paid.empty());

  ASSERT_TRUE(RunUntil([&host] { return host.CurrentAd()->secondsLeft == 0.0; }, 400));
  RunFrames(30);
  EXPECT_TRUE(host.CurrentAd()) << "the ad closed by itself";
  click(closeAt);
  RunFrames(2);
  EXPECT_FALSE(host.CurrentAd());
  EXPECT_THAT(paid, ::testing::ElementsAre(true));
  click(buttonAt);
  EXPECT_EQ(pressed, 1) << "the UI is back";
}

// A form asked for on the command line opens once the game is on screen; a name the form
// table does not know is an error and opens nothing.
TEST_F(WindowGameTest, AFormAskedForAtTheStartOpensOrIsAnError) {
  struct Case {
    const char* name;
    bool opens;
  };
  engine::UIManager& ui = *engine::Application::Instance()->Services().ui;
  const char* settings = "Assets/Res/UI/UISettings";
  for (const Case c : {Case{"UISetings", false}, Case{"UISettings", true}}) {
    SCOPED_TRACE(c.name);
    const int errors = engine::Log::ErrorCount();
    game->OpenFormWhenReady(c.name);
    RunFrames(3);
    EXPECT_EQ(ui.HasUIForm(settings), c.opens);
    EXPECT_EQ(engine::Log::ErrorCount() > errors, !c.opens);
  }
}

// The map form shows what the minimap camera sees: many colours where the plain fill would be
// one, a different picture once the camera has moved sideways, and no drawing once it closes.
TEST_F(WindowGameTest, TheMapFormShowsTheMinimapCamerasView) {
  engine::UIManager& ui = *engine::Application::Instance()->Services().ui;
  const std::string map = "Assets/Res/UI/UIMap";
  game->OpenFormWhenReady("UIMap");
  ASSERT_TRUE(RunUntil([&] { return ui.GetUIForm(map) != nullptr; }, 120));
  RunFrames(30);
  std::vector<game::Minimap*> pads =
      ui.GetUIForm(map)->gameObject()->GetComponentsInChildren<game::Minimap>(true);
  ASSERT_EQ(pads.size(), 1u);
  ASSERT_NE(game::MinimapCamera::Instance(), nullptr);
  const engine::Rect view =
      pads[0]->gameObject()->GetComponent<engine::RectTransform>()->screenRect();
  EXPECT_GT(game->minimapDraws(), 0);
  const std::vector<uint8_t> before = game->window().ReadPixels();
  // The form's own fill of the view, #1d2533, is what shows without the camera's picture.
  const std::array<int, 3> fill{0x1d, 0x25, 0x33};
  int samples = 0, unlikeFill = 0;
  std::set<std::array<int, 3>> colours;
  for (int y = static_cast<int>(view.min.y); y < static_cast<int>(view.max().y); y += 2)
    for (int x = static_cast<int>(view.min.x); x < static_cast<int>(view.max().x); x += 2) {
      const std::array<int, 3> p = PixelAt(before, x, y);
      colours.insert(p);
      ++samples;
      if (std::abs(p[0] - fill[0]) + std::abs(p[1] - fill[1]) + std::abs(p[2] - fill[2]) > 24)
        ++unlikeFill;
    }
  EXPECT_GT(colours.size(), 5u) << "the view is one flat colour";
  EXPECT_GT(unlikeFill, samples / 2) << "the view shows the form's plain fill";

  game::MinimapCamera::Instance()->Move(Vector2(12.0f, 0.0f));
  RunFrames(2);
  const std::vector<uint8_t> moved = game->window().ReadPixels();
  EXPECT_GT(Differing(before, moved, view), static_cast<int>(view.size.x * view.size.y * 0.05f))
      << "the view does not follow its camera";

  ui.CloseUIForm(ui.GetUIForm(map));
  RunFrames(3);
  const int draws = game->minimapDraws();
  RunFrames(3);
  EXPECT_EQ(game->minimapDraws(), draws) << "drawn with the form closed";
}

// --- The no-ads purchase -------------------------------------------------------------------

// In the window the offer's Buy asks first: the store's dialog covers the UI, a click beside
// its buttons answers nothing, Cancel places no order and Buy places it.
TEST_F(WindowGameTest, TheNoAdsPurchaseWaitsForTheStoreDialogsAnswer) {
  ASSERT_NE(OpenTestForm(), nullptr);
  int pressed = 0;
  InForm<engine::Button>("Button")->onClick.AddListener([&pressed] { ++pressed; });
  game->Frame(kDt);
  game::ZebSDKMgr* sdk = game::ZebSDKMgr::instance;
  ASSERT_NE(sdk, nullptr);
  using Overlay = apps::PurchaseOverlay;
  struct Case {
    const char* answer;
    Overlay::Rect (*button)(float, float);
    bool ordered;
  };
  const Case cases[] = {{"Cancel", &Overlay::CancelButton, false},
                        {"Buy", &Overlay::BuyButton, true}};
  auto click = [this](const Vector2& at) {
    PushMouse(SDL_MOUSEBUTTONDOWN, at);
    game->Frame(kDt);
    PushMouse(SDL_MOUSEBUTTONUP, at);
    game->Frame(kDt);
  };
  // Draw-list units are pixels here, from the upper left corner; the screen's are lower left.
  auto centre = [](const Overlay::Rect& r) {
    return Vector2(r.x + 0.5f * r.w, static_cast<float>(kHeight) - (r.y + 0.5f * r.h));
  };
  const Vector2 besideButtons = InForm<engine::RectTransform>("Button")->screenRect().center();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const std::string orderBefore = game::NoAdsPurchase::LastOrderId();
    ASSERT_TRUE(game::NoAdsPurchase::Buy());
    EXPECT_FALSE(game::NoAdsPurchase::Buy()) << "a second dialog while one waits";
    RunFrames(2);
    EXPECT_TRUE(game::NoAdsPurchase::AwaitingConfirm());
    EXPECT_TRUE(game::NoAdsPurchase::IsBuying()) << "the offer's Buy stays disabled";
    EXPECT_FALSE(sdk->IsInPurchase()) << "an order before the answer";
    click(besideButtons);
    EXPECT_TRUE(game::NoAdsPurchase::AwaitingConfirm()) << "a click beside the buttons answered";
    EXPECT_EQ(pressed, 0) << "the dialog lets clicks through";

    click(centre(c.button(kWidth, kHeight)));
    EXPECT_FALSE(game::NoAdsPurchase::AwaitingConfirm());
    EXPECT_EQ(sdk->IsInPurchase(), c.ordered);
    EXPECT_EQ(game::NoAdsPurchase::LastOrderId() != orderBefore, c.ordered);
  }
  click(besideButtons);
  EXPECT_EQ(pressed, 1) << "the UI is back";
}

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
