#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerHandler.h"

namespace game {

// The drag area of the map form: a press remembers where it is, every drag step (in screen
// pixels) becomes `input`, release clears it. While `input` is not zero, OnLuaDrag gets it every
// frame, so the last step repeats while the finger rests without lifting.
//
// Layout: { "type": "Minimap" } on an object with a raycast-target graphic.
class Minimap : public engine::Component, public engine::PointerHandler {
 public:
  std::function<void(const engine::Vector2&)> OnLuaDrag;
  engine::Vector2 input{0.0f, 0.0f};
  engine::Vector2 dragPos_Last{0.0f, 0.0f};

  uint8_t HandledPointerEvents() const override {
    return engine::kPointerDown | engine::kPointerUp | engine::kBeginDrag | engine::kDrag |
           engine::kEndDrag;
  }
  bool UsesDragThreshold() const override { return false; }
  void OnPointerDown(const engine::PointerEventData& e) override;
  void OnDrag(const engine::PointerEventData& e) override;
  void OnPointerUp(const engine::PointerEventData& e) override;
  void Update(float deltaTime) override;
};

}  // namespace game
