#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace game {

// Names a button's click for the analytics of a later version: it adds a click handler to its
// button when created, and the handler does nothing yet.
//
// Layout: { "type": "ButtonLogEvent", "eventName": "...", "eventParameter": ["..."] }
class ButtonLogEvent : public engine::Component {
 public:
  std::string eventName;
  std::vector<std::string> eventParameter;
  int ClickCount() const { return m_clicks; }

  void Awake() override;

 private:
  int m_clicks = 0;
};

}  // namespace game
