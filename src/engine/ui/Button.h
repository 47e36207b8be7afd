#pragma once

#include "engine/ui/PointerHandler.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// A clickable widget. Click() is what a completed press does (the pointer routing calls it on a
// press released over the button, tests may call it directly): when the button is interactable
// its onClick listeners run, in the order they were added.
//
// Scene / prefab fields, all optional:
//   { "type": "Button", "interactable": true, "enabled": true }
class Button : public Selectable, public PointerHandler {
 public:
  UiEvent<> onClick;

  // True when the click was taken (listeners ran).
  bool Click();

  uint8_t HandledPointerEvents() const override { return kPointerClick; }
  void OnPointerClick(const PointerEventData& /*e*/) override { Click(); }
};

}  // namespace engine
