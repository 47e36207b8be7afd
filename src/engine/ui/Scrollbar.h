#pragma once

#include "engine/scene/ObjectRef.h"
#include "engine/ui/FillDirection.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class RectTransform;

// A scroll position `value` in [0, 1] with a handle that covers `size` (0..1) of the bar. With
// numberOfSteps above 1 the value snaps to that many evenly spaced steps. Every change, from
// code or the pointer, calls onValueChanged (SetValueWithoutNotify changes it quietly).
//
// The pointer drags the handle: pressing puts the handle's centre under the pointer, dragging
// moves it along the bar's own rectangle in `direction`. handleRect (a child spanning the
// handle) follows every change.
//
// Scene / prefab fields, all optional:
//   { "type": "Scrollbar", "value": 0, "size": 0.2, "numberOfSteps": 0,
//     "direction": "BottomToTop", "handleRect": {"ref": "handle"}, "interactable": true,
//     "enabled": true }
class Scrollbar : public Selectable, public PointerHandler {
 public:
  UiEvent<float> onValueChanged;
  FillDirection direction = FillDirection::LeftToRight;
  ObjectRef<RectTransform> handleRect;

  float value() const { return m_value; }
  void SetValue(float value) { Set(value, true); }
  void SetValueWithoutNotify(float value) { Set(value, false); }
  float size() const { return m_size; }
  // Clamped to [0, 1]; not a number counts as 0.
  void SetSize(float size);
  int numberOfSteps() const { return m_steps; }
  // 0 or 1: continuous; more: snapped. Negative counts as 0.
  void SetNumberOfSteps(int steps);

  void UpdateVisuals();
  // References are set by then when the widget comes from a file.
  void Awake() override { UpdateVisuals(); }

  uint8_t HandledPointerEvents() const override { return kPointerDown | kDrag; }
  void OnPointerDown(const PointerEventData& e) override { SetFromPointer(e); }
  void OnDrag(const PointerEventData& e) override { SetFromPointer(e); }

 private:
  float Snap(float value) const;
  void Set(float value, bool notify);
  void SetFromPointer(const PointerEventData& e);

  float m_value = 0.0f;
  float m_size = 0.2f;
  int m_steps = 0;
};

}  // namespace engine
