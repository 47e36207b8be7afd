// The map form's drag area and the minimap camera it moves.
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/Application.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/framework/SceneManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIInput.h"
#include "game/procedure/GameEntry.h"
#include "game/ui/Minimap.h"
#include "game/ui/MinimapCamera.h"
#include "support/TempDir.h"

namespace {

// Runs an application with the built-in components but without launching the game, so each test
// creates the objects it needs. The temporary folder serves as both data and content root, which
// keeps the tests independent of real content.
class MinimapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ApplicationOptions options;
    options.dataDir = m_dir.path();
    options.contentRoot = m_dir.path();
    options.consoleLog = false;
    m_app = std::make_unique<engine::Application>(options);
    game::GameEntry::InitBuiltinComponents(m_app->Services());
    m_driver = std::make_unique<engine::HeadlessDriver>(*m_app);
  }
  // The order matters. The driver was built on the application and goes before it, and the game
  // entry is cleared while the application still exists. The pointer state, log and paths are
  // static, so they are reset here to keep one test from leaking into the next.
  void TearDown() override {
    engine::UIInput::Reset();
    m_driver.reset();
    game::GameEntry::Clear();
    m_app.reset();
    engine::Log::Shutdown();
    engine::Paths::Reset();
  }
  engine::Scene& Scene() { return m_app->Services().scene->PersistentScene(); }

  // The height 60 and depth 3 are fixed so that a test can tell whether a move touched them.
  game::MinimapCamera& Camera(float x) {
    engine::GameObject* object = Scene().CreateGameObject("MinimapCamera");
    object->transform()->SetPosition({x, 60.0f, 3.0f});
    return *object->AddComponent<game::MinimapCamera>();
  }

  testsupport::TempDir m_dir{"stackworks-minimap"};
  std::unique_ptr<engine::Application> m_app;
  std::unique_ptr<engine::HeadlessDriver> m_driver;
};

TEST_F(MinimapTest, MoveClampsXAndKeepsYAndZ) {
  struct Case {
    float from, dx, to;
  };
  // The range is -25 to 35: 30 + 10 = 40 stops at 35 and -20 - 10 = -30 stops at -25. The last
  // case starts outside the range, and 40 - 1 = 39 is pulled back to 35 as well.
  for (const Case c : {Case{0, 10, 10}, Case{30, 10, 35}, Case{-20, -10, -25}, Case{35, 0, 35},
                       Case{40, -1, 35}}) {
    game::MinimapCamera& camera = Camera(c.from);
    // The large second component must have no effect, which the unchanged y and z below prove.
    camera.Move({c.dx, 99.0f});
    const engine::Vector3 p = camera.transform()->position();
    EXPECT_FLOAT_EQ(p.x, c.to) << c.from << " + " << c.dx;
    EXPECT_FLOAT_EQ(p.y, 60.0f);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
  }
  EXPECT_NE(game::MinimapCamera::Instance(), nullptr);
}

// Out-quadratic: three quarters of the way at half the time, exactly there at the end.
TEST_F(MinimapTest, ScrollToEasesOutQuadratically) {
  game::MinimapCamera& camera = Camera(0.0f);
  // At half time the eased share is 1 - (1 - 0.5)² = 0.75, so x is about 30 of 40; the tolerance
  // of 1 absorbs frame stepping. The target of 40 lies beyond the 35 that Move stops at, so this
  // also shows that scrolling reaches its target unclamped.
  camera.ScrollTo(40.0f, 1.0f);
  m_driver->RunSeconds(0.5);
  EXPECT_NEAR(camera.PosX(), 30.0f, 1.0f);
  m_driver->RunSeconds(0.6);
  EXPECT_FLOAT_EQ(camera.PosX(), 40.0f);
}

// Press, drag and rest: the last step repeats every frame until the finger lifts.
TEST_F(MinimapTest, DragStepRepeatsWhileTheFingerRests) {
  engine::GameObject* canvas = Scene().CreateGameObject("Canvas");
  canvas->AddComponent<engine::RectTransform>();
  canvas->AddComponent<engine::Canvas>();
  engine::GameObject* area = Scene().CreateGameObject("Map", canvas->transform());
  auto* rect = area->AddComponent<engine::RectTransform>();
  // Anchors at opposite corners with no extra size stretch the area over its whole parent, so the
  // pointer positions below fall inside it.
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->sizeDelta = {0, 0};
  area->AddComponent<engine::Image>();
  auto* map = area->AddComponent<game::Minimap>();
  std::vector<float> steps;
  map->OnLuaDrag = [&steps](const engine::Vector2& step) { steps.push_back(step.x); };

  engine::UIInput::PointerDown({100, 100});
  // The move from 100 to 130 gives a step of 30. Three frames with the finger resting report it
  // three times, and the two frames after the release must add nothing, which the exact list
  // checks.
  engine::UIInput::PointerMove({130, 100});
  m_driver->RunFrames(3);
  engine::UIInput::PointerUp({130, 100});
  m_driver->RunFrames(2);
  EXPECT_EQ(steps, (std::vector<float>{30, 30, 30}));
}

}  // namespace
