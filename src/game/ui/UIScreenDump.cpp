/*
 * Turns the open forms into a JSON tree of visible widgets. Write streams the result of Capture;
 * Capture settles the layout, then sends each form's root through AddWidgets, which walks the
 * children depth first and asks ListedWidget, and through it IsVisible, what to report. Nothing is
 * kept between calls, so a dump stands for the moment it was taken.
 */
#include "game/ui/UIScreenDump.h"

#include <fstream>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIFormLogic.h"
#include "engine/ui/UIGroup.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIManager.h"

namespace game {
namespace {

nlohmann::json RectJson(const engine::Rect& r) {
  return {r.min.x, r.min.y, r.size.x, r.size.y};
}

void AddWidgets(const engine::GameObject& object, const std::string& path, bool isRoot,
                nlohmann::json& out) {
  // An inactive object hides its whole subtree, so the walk stops here instead of testing each
  // child.
  if (!object.activeInHierarchy()) return;
  UIScreenDump::WidgetParts parts;
  // An object that is not listed still has its children visited below: a plain container or a
  // disabled image can hold visible widgets.
  if (UIScreenDump::ListedWidget(object, isRoot, parts)) {
    const auto [rect, text, image, button, toggle] = parts;
    // The kind goes from the most specific part down: a button with its own image is a "Button",
    // and an object with both toggle and button is a "Toggle".
    nlohmann::json w{{"name", object.name()},
                     {"path", path},
                     {"kind", toggle   ? "Toggle"
                              : button ? "Button"
                              : text   ? "Text"
                                       : "Image"},
                     {"rect", RectJson(rect->worldRect())},
                     {"screenRect", RectJson(rect->screenRect())}};
    if (text != nullptr) w["text"] = text->text();
    if (button != nullptr) w["interactable"] = button->IsInteractable();
    // Comes after the button, so on an object with both the toggle's state is the one kept.
    if (toggle != nullptr) {
      w["interactable"] = toggle->IsInteractable();
      w["isOn"] = toggle->isOn();
    }
    if (image != nullptr && image->type == engine::Image::Type::Filled)
      w["fill"] = image->fillAmount();
    out.push_back(std::move(w));
  }
  for (int i = 0; i < object.childCount(); ++i) {
    // Paths grow by one name per level: child "Settings" of "UIMain" gets "UIMain/Settings".
    // Siblings of the same name share a path.
    const engine::GameObject* child = object.GetChild(i);
    AddWidgets(*child, path + "/" + child->name(), false, out);
  }
}

}  // namespace

std::string_view UIScreenDump::FormName(std::string_view asset) {
  // "UI/Forms/UIMain" has its last slash at 8, so the part from 9 on, "UIMain", is returned. The
  // result is a view into `asset` and lives no longer than its characters.
  const size_t slash = asset.find_last_of('/');
  return slash == std::string_view::npos ? asset : asset.substr(slash + 1);
}

bool UIScreenDump::IsVisible(const engine::GameObject& object, const engine::Graphic* graphic) {
  if (!object.activeInHierarchy()) return false;
  // Without a graphic, as on a bare button, activity and alpha alone decide.
  if (graphic != nullptr && !graphic->enabled()) return false;
  return engine::CanvasGroup::EffectiveAlpha(object) > 0.0f;
}

bool UIScreenDump::ListedWidget(const engine::GameObject& object, bool isRoot, WidgetParts& parts) {
  // On a false return `parts` may be untouched or half filled, so read it after true only.
  if (isRoot) return false;
  parts.rect = object.GetComponent<engine::RectTransform>();
  if (parts.rect == nullptr) return false;
  parts.text = object.GetComponent<engine::Text>();
  parts.image = object.GetComponent<engine::Image>();
  parts.button = object.GetComponent<engine::Button>();
  parts.toggle = object.GetComponent<engine::Toggle>();
  // Text wins over image here too: with a disabled text and an enabled image on one object, the
  // text decides and the object is not listed.
  const engine::Graphic* graphic = parts.text != nullptr
                                       ? static_cast<const engine::Graphic*>(parts.text)
                                       : static_cast<const engine::Graphic*>(parts.image);
  return (graphic != nullptr || parts.button != nullptr || parts.toggle != nullptr) &&
         IsVisible(object, graphic);
}

nlohmann::json UIScreenDump::Capture(const engine::UIManager& ui) {
  // Must come before the walk, which reads rectangles that pending layout changes would still
  // move.
  engine::UILayout::RebuildAll();
  nlohmann::json forms = nlohmann::json::array();
  std::vector<engine::UIFormLogic*> open;
  ui.GetAllLoadedUIForms(open);
  for (const engine::UIFormLogic* form : open) {
    nlohmann::json widgets = nlohmann::json::array();
    const std::string name(UIScreenDump::FormName(form->UIFormAssetName()));
    AddWidgets(*form->gameObject(), name, true, widgets);
    forms.push_back({{"name", name},
                     {"asset", form->UIFormAssetName()},
                     {"group", form->GetUIGroup() ? form->GetUIGroup()->Name() : ""},
                     {"serialId", form->SerialId()},
                     {"widgets", std::move(widgets)}});
  }
  return {{"screen", {engine::Screen::width(), engine::Screen::height()}},
          {"forms", std::move(forms)}};
}

bool UIScreenDump::Write(const engine::UIManager& ui, const std::filesystem::path& file,
                         std::string* error) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  // If the file did not open, Capture is skipped and the error below is reported.
  if (out) out << Capture(ui).dump(1) << "\n";
  if (out) return true;
  if (error) *error = "cannot write the UI dump " + file.string();
  return false;
}

}  // namespace game
