#pragma once

#include "engine/scene/ObjectRef.h"
#include "engine/ui/FillDirection.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class RectTransform;

// A value between minValue and maxValue (rounded to whole numbers with wholeNumbers). Every
// change of the value, from code or the pointer, calls onValueChanged with the new value;
// SetValueWithoutNotify changes it quietly. Changing the range re-clamps the value, which
// notifies too.
//
// The pointer sets the value where it presses and drags along the slider's own rectangle, in
// `direction`. fillRect (stretched from the start to the value) and handleRect (anchored at the
// value) follow every change.
//
// Scene / prefab fields, all optional:
//   { "type": "Slider", "minValue": 0, "maxValue": 1, "value": 0, "wholeNumbers": false,
//     "direction": "LeftToRight", "fillRect": {"ref": "fill"}, "handleRect": {"ref": "knob"},
//     "interactable": true, "enabled": true }
class Slider : public Selectable, public PointerHandler {
 public:
  UiEvent<float> onValueChanged;
  FillDirection direction = FillDirection::LeftToRight;
  ObjectRef<RectTransform> fillRect;
  ObjectRef<RectTransform> handleRect;

  float value() const { return m_value; }
  void SetValue(float value) { Set(value, true); }
  void SetValueWithoutNotify(float value) { Set(value, false); }
  // 0..1 over the range (0 when the range is empty).
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  float minValue() const { return m_min; }
  float maxValue() const { return m_max; }
  // Refused (false) when min > max or either is not finite.
  bool SetRange(float minValue, float maxValue);
  bool wholeNumbers() const { return m_wholeNumbers; }
  void SetWholeNumbers(bool whole);

  // Places fillRect and handleRect for the current value.
  void UpdateVisuals();
  // References are set by then when the widget comes from a file.
  void Awake() override { UpdateVisuals(); }

  uint8_t HandledPointerEvents() const override { return kPointerDown | kDrag; }
  void OnPointerDown(const PointerEventData& e) override { SetFromPointer(e); }
  void OnDrag(const PointerEventData& e) override { SetFromPointer(e); }

 private:
  float Clamp(float value) const;
  void Set(float value, bool notify);
  void SetFromPointer(const PointerEventData& e);

  float m_min = 0.0f;
  float m_max = 1.0f;
  float m_value = 0.0f;
  bool m_wholeNumbers = false;
};

}  // namespace engine
