#pragma once

namespace engine {
class UIManager;
}

namespace game {

class LuaComponent;

// Sets the form layer up for a run: the UI groups the form table names ("Bottom" under
// "Middle" under "Top"), the form scripts' bindings in the script host. Uninstall closes every
// form and lets the scripts' values go while the host still exists.
class GameForms {
 public:
  static constexpr int kBottomDepth = 0;
  static constexpr int kMiddleDepth = 1;
  static constexpr int kTopDepth = 2;

  static void Install(engine::UIManager& ui, LuaComponent* lua);
  static void Uninstall(engine::UIManager* ui);
};

}  // namespace game
