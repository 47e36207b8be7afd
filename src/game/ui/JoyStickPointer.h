#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/PointerHandler.h"

namespace game {

// Hands the pointer's press, drag and release on its object to the JoyStick beside it, from
// the first move of a press (no drag threshold), so the main form's stick works through the
// one pointer routing of the UI.
//
// Layout: { "type": "JoyStickPointer" } on the object that holds the JoyStick.
class JoyStickPointer : public engine::Component, public engine::PointerHandler {
 public:
  uint8_t HandledPointerEvents() const override {
    return engine::kPointerDown | engine::kPointerUp | engine::kBeginDrag | engine::kDrag |
           engine::kEndDrag;
  }
  bool UsesDragThreshold() const override { return false; }
  void OnPointerDown(const engine::PointerEventData& e) override;
  void OnDrag(const engine::PointerEventData& e) override;
  void OnPointerUp(const engine::PointerEventData& e) override;
};

}  // namespace game
