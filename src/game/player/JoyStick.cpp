/*
 * Turns pointer positions into a stick value no longer than 1 and reports it through callbacks. A
 * press moves the ring under the finger and zeroes the value, a drag computes it, and Update sends
 * it each frame while held. Release resets everything and calls OnStopTouch. Setup runs from Start
 * or from an earlier press or drag, so the ring's resting place is recorded before a press can
 * move it.
 */
#include "game/player/JoyStick.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UILayout.h"

namespace game {
namespace {

const engine::Vector2 kCentre(0.5f, 0.5f);

}  // namespace

void JoyStick::HandleRange(float value) {
  handleRange = std::abs(value);
}

void JoyStick::DeadZone(float value) {
  deadZone = std::abs(value);
}

void JoyStick::Start() {
  Setup();
}

void JoyStick::Setup() {
  if (m_setUp) return;
  m_setUp = true;
  // Passing the fields through their own setters turns negative configured values positive: -0.5
  // becomes 0.5.
  HandleRange(handleRange);
  DeadZone(deadZone);
  baseRect = GetComponent<engine::RectTransform>();
  canvas = GetComponentInParent<engine::Canvas>(true);
  if (!canvas) engine::Log::Error("The Joystick is not placed inside a canvas");
  if (background) {
    background->pivot = kCentre;
    backgroundStartanchoredPosition = background->anchoredPosition;
  }
  if (handle) {
    handle->anchorMin = kCentre;
    handle->anchorMax = kCentre;
    handle->pivot = kCentre;
    handle->anchoredPosition = engine::Vector2(0.0f);
  }
  cam = canvas && canvas->renderMode == engine::Canvas::RenderMode::ScreenSpaceCamera
            ? canvas->worldCamera
            : nullptr;
}

void JoyStick::Update(float /*deltaTime*/) {
  if (!m_bTouch || !OnTouch) return;
  // Tested per axis, not by length: (0.29, 0.29) is about 0.41 long yet sends nothing, while (0.3,
  // 0) is sent.
  if (std::abs(input.x) >= kSendThreshold || std::abs(input.y) >= kSendThreshold) OnTouch(input);
}

void JoyStick::OnPointerDown(engine::Vector2 screenPosition) {
  Setup();
  m_bTouch = true;
  engine::Vector2 local;
  if (background && RingPoint(screenPosition, local)) {
    // The ring moves under the finger: its pivot goes where the finger is.
    background->anchoredPosition += local * OwnScale(*background);
  }
  input = engine::Vector2(0.0f);
  if (handle) handle->anchoredPosition = engine::Vector2(0.0f);
}

void JoyStick::OnDrag(engine::Vector2 screenPosition) {
  Setup();
  engine::Vector2 local;
  if (!background || !RingPoint(screenPosition, local)) return;
  const engine::Vector2 radius = background->rect().size * 0.5f;
  // Guards the division below; a ring without size leaves the last input unchanged.
  if (radius.x <= 0.0f || radius.y <= 0.0f) return;
  // Length 1 is the ring's edge. With radius 100, a point at (150, 0) gives 1.5 and is cut to (1,
  // 0), while (60, 0) stays 0.6.
  const engine::Vector2 raw = local / radius;
  const float magnitude = glm::length(raw);
  // Values past the dead zone are not rescaled: with a dead zone of 0.2, a deflection of 0.21 is
  // passed on as 0.21, not as nearly 0.
  if (magnitude > deadZone)
    input = magnitude > 1.0f ? raw / magnitude : raw;
  else
    input = engine::Vector2(0.0f);
  // handleRange affects only how far the knob travels, not the value sent: 0.5 keeps the knob
  // within half the radius.
  if (handle) handle->anchoredPosition = input * radius * handleRange;
}

void JoyStick::OnPointerUp(engine::Vector2 /*screenPosition*/) {
  m_bTouch = false;
  input = engine::Vector2(0.0f);
  if (handle) handle->anchoredPosition = engine::Vector2(0.0f);
  if (background) background->anchoredPosition = backgroundStartanchoredPosition;
  // Called last, so the callback already sees a released stick with zero input. It runs even if
  // the stick never passed the send threshold.
  if (OnStopTouch) OnStopTouch();
}

bool JoyStick::RingPoint(engine::Vector2 screenPosition, engine::Vector2& local) const {
  engine::Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
  if (!root) return false;
  // Laid out now: the ring may have moved since the last layout (a press, a script).
  engine::UILayout::Rebuild(*root);
  // Callers must have checked background, which is used here without a test.
  return background->ScreenPointToLocalPoint(screenPosition, local);
}

engine::Vector2 JoyStick::OwnScale(const engine::RectTransform& rect) {
  const engine::Vector3 scale = rect.transform()->localScale();
  return engine::Vector2(scale.x, scale.y);
}

}  // namespace game
