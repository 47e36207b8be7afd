#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace engine {
class Camera;
class Canvas;
class RectTransform;
}  // namespace engine

namespace game {

// The on-screen stick of the main form. The window's pointer routing calls OnPointerDown /
// OnDrag / OnPointerUp with screen positions (pixels from the lower-left corner), which the stick
// reads in canvas units (the root canvas's scale factor, from its CanvasScaler): a drag of the
// same canvas distance gives the same stick value on every screen size. While held past the send
// threshold it calls OnTouch with the stick value every frame; lifting the finger calls
// OnStopTouch.
//
//   { "type": "JoyStick", "background": {"ref": "ring"}, "handle": {"ref": "knob"},
//     "handleRange": 1, "deadZone": 0 }
class JoyStick : public engine::Component {
 public:
  // |x| or |y| at least this much sends the value; below it nothing is sent, so a barely
  // deflected stick neither moves nor stops the character.
  static constexpr float kSendThreshold = 0.3f;

  std::function<void(engine::Vector2)> OnTouch;
  std::function<void()> OnStopTouch;

  bool m_bTouch = false;
  float handleRange = 1.0f;
  float deadZone = 0.0f;
  engine::ObjectRef<engine::RectTransform> background;
  engine::ObjectRef<engine::RectTransform> handle;
  engine::ObjectRef<engine::RectTransform> baseRect;
  engine::Vector2 backgroundStartanchoredPosition{0.0f};
  engine::ObjectRef<engine::Canvas> canvas;
  engine::ObjectRef<engine::Camera> cam;
  engine::Vector2 input{0.0f};

  engine::Vector2 Direction() const { return input; }
  float HandleRange() const { return handleRange; }
  void HandleRange(float value);
  float DeadZone() const { return deadZone; }
  void DeadZone(float value);

  void Start() override;
  void Update(float deltaTime) override;

  void OnPointerDown(engine::Vector2 screenPosition);
  void OnDrag(engine::Vector2 screenPosition);
  void OnPointerUp(engine::Vector2 screenPosition);

 private:
  void Setup();
  // The pointer in the ring's own units, from its pivot (its rectangle as the layout has it now;
  // the same for a given drag in canvas units on every screen size). False outside a canvas.
  bool RingPoint(engine::Vector2 screenPosition, engine::Vector2& local) const;
  static engine::Vector2 OwnScale(const engine::RectTransform& rect);

  bool m_setUp = false;
};

}  // namespace game
