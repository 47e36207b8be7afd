#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// A value between minValue and maxValue (rounded to whole numbers with wholeNumbers). Every
// change of the value, from code or the pointer, calls onValueChanged with the new value;
// SetValueWithoutNotify changes it quietly. Changing the range re-clamps the value, which
// notifies too.
//
// Scene / prefab fields, all optional:
//   { "type": "Slider", "minValue": 0, "maxValue": 1, "value": 0, "wholeNumbers": false,
//     "interactable": true, "enabled": true }
class Slider : public Selectable {
 public:
  UiEvent<float> onValueChanged;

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

 private:
  float Clamp(float value) const;
  void Set(float value, bool notify);

  float m_min = 0.0f;
  float m_max = 1.0f;
  float m_value = 0.0f;
  bool m_wholeNumbers = false;
};

}  // namespace engine
