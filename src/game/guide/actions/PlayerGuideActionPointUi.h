#pragma once

#include <string>

#include "engine/bt/Action.h"
#include "engine/bt/Port.h"
#include "engine/core/Math.h"
#include "engine/scene/ObjectRef.h"
#include "engine/ui/UiEvent.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace game {

// Points the guide's hand at a button of a form: while the form named uiName is open and its
// object named widget is active, a hand (images drawn over the widget, bouncing with
// GuideUiBeat) shows at offset from the widget's centre, in the form's units. Ends when that
// widget's button is pressed; the hand goes with the task (or with the form when it closes,
// and comes back when it opens again). A graph sets a time-out beside it.
class PlayerGuideActionPointUi : public engine::bt::Action {
 public:
  // A graph dropped while pointing takes its hand and its press listener with it.
  ~PlayerGuideActionPointUi() override;
  void DeclarePorts(engine::bt::PortBinder& p) override;
  void OnStart() override;
  engine::bt::TaskStatus OnUpdate() override;
  void OnEnd() override;

  // The hand's object name, under the widget it points at.
  static constexpr const char* kHandName = "GuideHand";

  engine::bt::Port<std::string> uiName;
  engine::bt::Port<std::string> widget;
  // Where the hand's top (the finger's root) sits from the widget's centre: the fingertip
  // reaches about the centre.
  engine::bt::Port<engine::Vector3> offset{engine::Vector3(0.0f, -60.0f, 0.0f)};
  bool bPressed = false;

 private:
  // The active widget of the open form, or null.
  engine::GameObject* FindWidget() const;
  void ShowHand(engine::GameObject& target);
  void DropHand();

  engine::ObjectRef<engine::GameObject> m_hand;
  engine::ObjectRef<engine::Button> m_button;
  engine::UiEvent<>::ListenerId m_listener = 0;
};

}  // namespace game
