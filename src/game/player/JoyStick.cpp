#include "game/player/JoyStick.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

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
  if (std::abs(input.x) >= kSendThreshold || std::abs(input.y) >= kSendThreshold) OnTouch(input);
}

void JoyStick::OnPointerDown(engine::Vector2 screenPosition) {
  Setup();
  m_bTouch = true;
  if (background) background->anchoredPosition = ScreenPointToAnchoredPosition(screenPosition);
  OnDrag(screenPosition);
}

void JoyStick::OnDrag(engine::Vector2 screenPosition) {
  Setup();
  ScreenRect ring;
  if (!background || !ScreenRectOf(*background, ring)) return;
  const engine::Vector2 centre = ring.min + ring.size * background->pivot;
  const engine::Vector2 radius = background->sizeDelta * 0.5f;
  if (radius.x <= 0.0f || radius.y <= 0.0f) return;
  const float scaleFactor = 1.0f;  // the canvas is laid out in screen pixels
  const engine::Vector2 raw = (screenPosition - centre) / (radius * scaleFactor);
  const float magnitude = glm::length(raw);
  if (magnitude > deadZone)
    input = magnitude > 1.0f ? raw / magnitude : raw;
  else
    input = engine::Vector2(0.0f);
  if (handle) handle->anchoredPosition = input * radius * handleRange;
}

void JoyStick::OnPointerUp(engine::Vector2 /*screenPosition*/) {
  m_bTouch = false;
  input = engine::Vector2(0.0f);
  if (handle) handle->anchoredPosition = engine::Vector2(0.0f);
  if (background) background->anchoredPosition = backgroundStartanchoredPosition;
  if (OnStopTouch) OnStopTouch();
}

bool JoyStick::ScreenRectOf(const engine::RectTransform& rect, ScreenRect& out) const {
  const engine::GameObject* object = rect.gameObject();
  if (object->GetComponent<engine::Canvas>()) {
    out.min = engine::Vector2(0.0f);
    out.size = rect.sizeDelta;
    return true;
  }
  const engine::GameObject* parentObject = object->parent();
  const engine::RectTransform* parent =
      parentObject ? parentObject->GetComponent<engine::RectTransform>() : nullptr;
  ScreenRect parentRect;
  if (!parent || !ScreenRectOf(*parent, parentRect)) return false;
  out.min = parentRect.min + rect.MinIn(parentRect.size);
  out.size = rect.SizeIn(parentRect.size);
  return true;
}

engine::Vector2 JoyStick::ScreenPointToAnchoredPosition(engine::Vector2 screenPosition) const {
  ScreenRect area;
  if (!baseRect || !ScreenRectOf(*baseRect, area)) return engine::Vector2(0.0f);
  const engine::Vector2 local = screenPosition - (area.min + area.size * baseRect->pivot);
  return local - background->anchorMax * area.size + baseRect->pivot * area.size;
}

}  // namespace game
