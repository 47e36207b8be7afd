#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {
class Button;
class GameObject;
class Graphic;
class Image;
class RectTransform;
class Text;
class Toggle;
class UIManager;
}  // namespace engine

namespace game {

// What a player would see of the UI right now: every open form (name, asset, group, serial id)
// with its visible widgets, top form last, as JSON:
//   {"screen": [w, h], "forms": [{"name": "UIMain", "asset": "...", "group": "Bottom",
//     "serialId": 3, "widgets": [{"name": "Settings", "path": "UIMain/Settings",
//       "kind": "Button", "rect": [x, y, w, h], "screenRect": [x, y, w, h],
//       "text": "...", "interactable": true, "fill": 0.5}, ...]}]}
// "rect" is in canvas units (origin at the canvas's lower left, y up), "screenRect" in screen
// pixels; "text" comes with texts, "interactable" with buttons and toggles, "fill" with filled
// images. A widget is visible when its object is active, its graphic enabled and not fully
// faded by the canvas groups above it. The layout is computed for the current screen first.
class UIScreenDump {
 public:
  static nlohmann::json Capture(const engine::UIManager& ui);
  // Writes Capture as indented JSON; false (with `error`) when the file cannot be written.
  static bool Write(const engine::UIManager& ui, const std::filesystem::path& file,
                    std::string* error);

  // The rules above, for readers that walk the forms themselves (the autopilot's screen).
  // A form's name: the last part of its asset path.
  static std::string_view FormName(std::string_view asset);
  static bool IsVisible(const engine::GameObject& object, const engine::Graphic* graphic);

  // The parts of a listed widget: below the form's root, with a rectangle and a graphic (its
  // text, else its image), button or toggle, and visible.
  struct WidgetParts {
    const engine::RectTransform* rect = nullptr;
    const engine::Text* text = nullptr;
    const engine::Image* image = nullptr;
    const engine::Button* button = nullptr;
    const engine::Toggle* toggle = nullptr;
  };
  // True when `object` is a listed widget; its parts are then in `parts`.
  static bool ListedWidget(const engine::GameObject& object, bool isRoot, WidgetParts& parts);
};

}  // namespace game
