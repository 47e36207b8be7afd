#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"

namespace engine {
class GameObject;
class UIFormLogic;
class UIManager;
}  // namespace engine

namespace game {

// What the autopilot sees of the pop-up on top of the screen: the last open form that is not
// the HUD ("UIMain") or a toast ("show_msg"), with its visible widgets in tree order, as
// UIScreenDump would list them (the same visibility rule, names, texts, interactable states,
// fill amounts and screen rectangles). Read straight from the engine UI tree into storage kept
// from read to read, so reading allocates nothing once the widget list has grown; the layout is
// computed only when a pop-up is open (the pointer routing lays out again before a press).
class AutopilotScreenView {
 public:
  struct Widget {
    std::string name;
    bool hasText = false;
    std::string text;
    // Buttons and toggles.
    bool hasInteractable = false;
    bool interactable = false;
    // Filled images.
    bool hasFill = false;
    float fill = 0.0f;
    // The centre of its screen rectangle, in screen pixels.
    engine::Vector2 center{0.0f};
    bool operator==(const Widget&) const = default;
  };

  // Reads the screen now.
  void Read(const engine::UIManager& ui);
  // The same from a UIScreenDump capture.
  void Read(const nlohmann::json& screen);

  // A pop-up is on top.
  bool HasForm() const { return m_hasForm; }
  // Its name (the last part of its asset path) and serial id.
  const std::string& FormName() const { return m_formName; }
  int SerialId() const { return m_serialId; }
  int WidgetCount() const { return static_cast<int>(m_count); }
  const Widget& WidgetAt(int index) const { return m_widgets[static_cast<size_t>(index)]; }
  // The first visible widget of that name, or null.
  const Widget* Find(std::string_view name) const;

  // The same pop-up with the same widgets showing the same.
  bool operator==(const AutopilotScreenView& other) const;

  // The forms the bot never deals with: the HUD and the toasts.
  static bool IsBackground(std::string_view formName);

 private:
  void Clear();
  Widget& Add();
  void AddWidgets(const engine::GameObject& object, bool isRoot);

  bool m_hasForm = false;
  std::string m_formName;
  int m_serialId = 0;
  // The first m_count entries are this read's; the rest keep their storage for later reads.
  std::vector<Widget> m_widgets;
  size_t m_count = 0;
  std::vector<engine::UIFormLogic*> m_open;  // this read's open forms (borrowed)
};

}  // namespace game
