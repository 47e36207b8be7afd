#pragma once

#include "engine/scene/ObjectRef.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// An on / off switch. A click flips it when interactable; every change of isOn, from code or
// the pointer, calls onValueChanged with the new state (SetIsOnWithoutNotify changes it
// quietly). The `graphic` (a checkmark) is enabled exactly while the toggle is on.
//
// Scene / prefab fields, all optional:
//   { "type": "Toggle", "isOn": false, "graphic": {"ref": "check"}, "interactable": true,
//     "enabled": true }
class Toggle : public Selectable, public PointerHandler {
 public:
  UiEvent<bool> onValueChanged;
  ObjectRef<Graphic> graphic;

  bool isOn() const { return m_isOn; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }

  void Awake() override { UpdateGraphic(); }

  uint8_t HandledPointerEvents() const override { return kPointerClick; }
  void OnPointerClick(const PointerEventData& e) override;

 private:
  void Set(bool on, bool notify);
  void UpdateGraphic();

  bool m_isOn = false;
};

}  // namespace engine
