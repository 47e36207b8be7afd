/*
 * Flattens the top pop-up into a list of widgets, either from the live UI tree or from a JSON
 * capture. Both Read overloads clear the old state, pick the last form that is not background,
 * then fill slots through Add, leaving the view without a form when there is none. Slots are
 * reused between reads, so only the first m_count entries mean anything, and Find and the
 * comparison stop there.
 */
#include "game/autopilot/AutopilotScreenView.h"

#include <nlohmann/json.hpp>

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIFormLogic.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIManager.h"
#include "game/ui/UIScreenDump.h"

namespace game {

bool AutopilotScreenView::IsBackground(std::string_view formName) {
  return formName == "UIMain" || formName == "show_msg";
}

// Leaves m_widgets alone so that its strings keep their memory; resetting m_count is what retires
// the old entries.
void AutopilotScreenView::Clear() {
  m_hasForm = false;
  m_formName.clear();
  m_serialId = 0;
  m_count = 0;
}

// Resets the optional fields of a reused slot, but not name or center, which the caller must set.
// The reference holds only until the next Add, which may grow the vector and move its elements.
AutopilotScreenView::Widget& AutopilotScreenView::Add() {
  if (m_count == m_widgets.size()) m_widgets.emplace_back();
  Widget& w = m_widgets[m_count++];
  w.hasText = w.hasInteractable = w.hasFill = false;
  w.text.clear();
  w.interactable = false;
  w.fill = 0.0f;
  return w;
}

void AutopilotScreenView::Read(const engine::UIManager& ui) {
  Clear();
  m_open.clear();
  ui.GetAllLoadedUIForms(m_open);
  const engine::UIFormLogic* top = nullptr;
  // Later forms overwrite earlier ones, so the last match in the list wins.
  for (const engine::UIFormLogic* form : m_open)
    if (!IsBackground(UIScreenDump::FormName(form->UIFormAssetName()))) top = form;
  // Drops the borrowed pointers at once, so none outlives this read; top is its own copy.
  m_open.clear();
  if (top == nullptr) return;
  // Screen rectangles are only good once laid out for the current screen.
  engine::UILayout::RebuildAll();
  m_hasForm = true;
  m_formName.assign(UIScreenDump::FormName(top->UIFormAssetName()));
  m_serialId = top->SerialId();
  AddWidgets(*top->gameObject(), true);
}

// What UIScreenDump lists: objects with a rectangle and a graphic, button or toggle, visible.
void AutopilotScreenView::AddWidgets(const engine::GameObject& object, bool isRoot) {
  // An inactive object hides its whole subtree, so the children are not visited either.
  if (!object.activeInHierarchy()) return;
  UIScreenDump::WidgetParts parts;
  if (UIScreenDump::ListedWidget(object, isRoot, parts)) {
    const auto [rect, text, image, button, toggle] = parts;
    Widget& w = Add();
    w.name.assign(object.name());
    if (text != nullptr) {
      w.hasText = true;
      w.text.assign(text->text());
    }
    if (button != nullptr || toggle != nullptr) {
      w.hasInteractable = true;
      // When an object has both, the toggle decides.
      w.interactable = toggle != nullptr ? toggle->IsInteractable() : button->IsInteractable();
    }
    if (image != nullptr && image->type == engine::Image::Type::Filled) {
      w.hasFill = true;
      w.fill = image->fillAmount();
    }
    const engine::Rect r = rect->screenRect();
    w.center = {r.min.x + r.size.x / 2.0f, r.min.y + r.size.y / 2.0f};
  }
  // Children come after their parent, and are visited even if the parent itself was not listed.
  // The widget reference is no longer used here, as the recursion may move the vector.
  for (int i = 0; i < object.childCount(); ++i) AddWidgets(*object.GetChild(i), false);
}

void AutopilotScreenView::Read(const nlohmann::json& screen) {
  Clear();
  const nlohmann::json* top = nullptr;
  for (const auto& form : screen["forms"])
    if (!IsBackground(form["name"].get_ref<const std::string&>())) top = &form;
  if (top == nullptr) return;
  m_hasForm = true;
  m_formName = (*top)["name"].get<std::string>();
  // A capture without a serial id reads as 0.
  m_serialId = top->value("serialId", 0);
  for (const auto& json : (*top)["widgets"]) {
    Widget& w = Add();
    w.name = json["name"].get<std::string>();
    if (json.contains("text")) {
      w.hasText = true;
      w.text = json["text"].get<std::string>();
    }
    if (json.contains("interactable")) {
      w.hasInteractable = true;
      w.interactable = json["interactable"].get<bool>();
    }
    if (json.contains("fill")) {
      w.hasFill = true;
      w.fill = json["fill"].get<float>();
    }
    const auto& r = json["screenRect"];
    // The rectangle is x, y, width, height: [100, 50, 40, 20] gives the centre (120, 60).
    w.center = {r[0].get<float>() + r[2].get<float>() / 2.0f,
                r[1].get<float>() + r[3].get<float>() / 2.0f};
  }
}

// The pointer is good only until the next read, which overwrites or moves the slots.
const AutopilotScreenView::Widget* AutopilotScreenView::Find(std::string_view name) const {
  for (size_t i = 0; i < m_count; ++i)
    if (m_widgets[i].name == name) return &m_widgets[i];
  return nullptr;
}

// Written by hand because comparing the whole vectors would also compare leftover slots from
// earlier, longer reads.
bool AutopilotScreenView::operator==(const AutopilotScreenView& other) const {
  if (m_hasForm != other.m_hasForm || m_formName != other.m_formName ||
      m_serialId != other.m_serialId || m_count != other.m_count)
    return false;
  for (size_t i = 0; i < m_count; ++i)
    if (!(m_widgets[i] == other.m_widgets[i])) return false;
  return true;
}

}  // namespace game
