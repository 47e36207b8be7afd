// The guide's hand in a real window: drawn over the form button it points at.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WindowTestInput.h"
#include "apps/window/WindowGame.h"
#include "engine/app/Application.h"
#include "engine/bt/Tree.h"
#include "engine/bt/TreeLoader.h"
#include "engine/framework/DeviceDatabase.h"
#include "engine/framework/KeyValueStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIFormLogic.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIManager.h"
#include "game/guide/actions/PlayerGuideActionPointUi.h"
#include "game/player/GamePlayMgr.h"
#include "game/ui/UIExtension.h"
#include "render_gl/GlWindow.h"
#include "support/TempDir.h"
#include "support/TutorialDone.h"

namespace {

namespace fs = std::filesystem;

// The fixed step makes frame counts convert to game time: 180 frames are 3 seconds, 1800 are 30.
constexpr float kDt = 1.0f / 60.0f;

// Searches depth first and tests a node before its children, so the root itself can match and,
// among objects sharing a name, the first in that order wins.
engine::GameObject* FindNamed(engine::GameObject& root, const std::string& name) {
  if (root.name() == name) return &root;
  for (int i = 0; i < root.childCount(); ++i)
    if (engine::GameObject* found = FindNamed(*root.GetChild(i), name)) return found;
  return nullptr;
}

// The slash put before the name makes it match a whole last path part: "HelperUpgrades" fits
// ".../HelperUpgrades" but not ".../OldHelperUpgrades". Only the first form that fits is searched,
// so null means either that no such form is loaded or that it lacks the object.
engine::GameObject* InOpenForm(const std::string& formName, const std::string& object) {
  std::vector<engine::UIFormLogic*> forms;
  engine::Application::Instance()->Services().ui->GetAllLoadedUIForms(forms);
  for (engine::UIFormLogic* form : forms)
    if (form->UIFormAssetName().ends_with("/" + formName))
      return FindNamed(*form->gameObject(), object);
  return nullptr;
}

class GuideHandWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Being static, the probe runs once per process and later tests reuse its answer.
    static const std::optional<std::string> reason = engine::GlWindow::CannotOpen();
    // The skip returns from here with `game` still null; TearDown runs all the same and copes with
    // that.
    if (reason) GTEST_SKIP() << "no OpenGL window here: " << *reason;
    apps::WindowGameOptions options;
    options.window.width = 360;
    options.window.height = 800;
    options.window.hidden = true;
    options.window.vsync = false;
    options.dataDir = data.path();
    options.contentRoot = fs::path(STACKWORKS_BINARY_DIR) / "content";
    {
      // The record has to be on disk before the game starts on the same folder. The enclosing
      // block ends the store, then the database it uses, before the game is built.
      engine::DeviceDatabase database(data.path());
      engine::KeyValueStore store(database);
      testsupport::StoreTutorialDoneRecord(store);
      store.Save();
    }
    game = std::make_unique<apps::WindowGame>(std::move(options));
    ASSERT_TRUE(RunUntil(
        [] {
          // The manager may not exist in the early frames, so it is tested before its player is
          // asked for.
          return game::GamePlayMgr::Instance() &&
                 game::GamePlayMgr::Instance()->GetPlayerEntityLogic();
        },
        1800))
        << "the game did not reach the map: " << game->launcher().StartupError();
    RunFrames(180);  // the splash goes
  }

  void TearDown() override {
    // This input state is static and would outlast the game, so it is cleared for the next test.
    engine::UIInput::Reset();
    game.reset();
  }

  bool RunUntil(const std::function<bool()>& done, int limit) {
    return windowtest::RunFramesUntil(*game, kDt, done, limit);
  }
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) game->Frame(kDt);
  }

  std::array<int, 3> PixelAt(const std::vector<uint8_t>& rgb, int x, int y) const {
    return windowtest::PixelAt(rgb, game->window().drawableWidth(), game->window().drawableHeight(),
                               x, y);
  }
  int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                const engine::Rect& r) const {
    return windowtest::DifferingPixels(a, b, game->window().drawableWidth(),
                                       game->window().drawableHeight(), r);
  }

  // Declared before `game`, so the folder is destroyed after it.
  testsupport::TempDir data{"stackworks-guide-hand"};
  std::unique_ptr<apps::WindowGame> game;
};

TEST_F(GuideHandWindowTest, TheHandIsDrawnOverTheButtonItPointsAt) {
  engine::UIManager& ui = *engine::Application::Instance()->Services().ui;
  ASSERT_TRUE(game::UIExtension::OpenUIForm(ui, "HelperUpgrades", std::any(0)).has_value());
  // A successful open call is not taken to mean that the button exists yet; up to 60 frames (one
  // second) are allowed for it.
  ASSERT_TRUE(RunUntil([] { return InOpenForm("HelperUpgrades", "T1Gold") != nullptr; }, 60));
  engine::bt::TreeLoadResult loaded = engine::bt::TreeLoader::Parse(
      R"(<root BTCPP_format="4"><BehaviorTree ID="Hand">)"
      R"(<PlayerGuideActionPointUi uiName="HelperUpgrades" widget="T1Gold"/>)"
      R"(</BehaviorTree></root>)",
      "hand graph");
  ASSERT_TRUE(loaded.ok()) << loaded.error.ToString();
  // One tick has to be enough to create the hand; the frame after it draws the hand before the
  // pixels are read.
  loaded.tree->Tick(kDt);
  game->Frame(kDt);
  engine::GameObject* hand =
      InOpenForm("HelperUpgrades", game::PlayerGuideActionPointUi::kHandName);
  ASSERT_NE(hand, nullptr);
  // Kept as a copy, so both frames are compared over the same area after the hand is hidden.
  const engine::Rect palm = hand->GetComponent<engine::RectTransform>()->screenRect();
  // Keeps the final check meaningful: an area of 50 pixels would already ask for more than 25
  // changed ones.
  ASSERT_GT(palm.size.x * palm.size.y, 50.0f);
  const std::vector<uint8_t> with = game->window().ReadPixels();
  // Hiding only the hand and drawing one more frame gives the picture of the form beneath it.
  hand->SetActive(false);
  game->Frame(kDt);
  const std::vector<uint8_t> without = game->window().ReadPixels();
  // Most of the palm's pixels are the hand's, not the form's under it.
  EXPECT_GT(Differing(with, without, palm), static_cast<int>(palm.size.x * palm.size.y * 0.5f));
}

}  // namespace
