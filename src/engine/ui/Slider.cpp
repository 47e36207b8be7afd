/*
 * Holds a value within a range, maps it to a 0..1 fraction for the fill and handle, and maps a
 * pointer position back through that fraction to a value. Setters, range changes and drags all
 * funnel into Set, so clamping and notifying happen in one place.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine {

float Slider::Clamp(float value) const {
  if (std::isnan(value)) value = m_min;
  value = std::clamp(value, m_min, m_max);
  return m_wholeNumbers ? std::round(value) : value;
}

void Slider::Set(float value, bool notify) {
  const float clamped = Clamp(value);
  if (clamped == m_value) return;
  m_value = clamped;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(m_value);
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero below.
  if (m_max <= m_min) return 0.0f;
  return (m_value - m_min) / (m_max - m_min);
}

void Slider::SetNormalizedValue(float t) {
  // Range 10 to 20 and t 0.25 give 12.5, which Set then clamps, and rounds in whole-number mode.
  SetValue(m_min + (m_max - m_min) * t);
}

bool Slider::SetRange(float minValue, float maxValue) {
  // NaN compares false with everything, so min > max alone would let it in.
  if (!std::isfinite(minValue) || !std::isfinite(maxValue) || minValue > maxValue) return false;
  m_min = minValue;
  m_max = maxValue;
  SetValue(m_value);
  return true;
}

void Slider::SetWholeNumbers(bool whole) {
  m_wholeNumbers = whole;
  SetValue(m_value);
}

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  if (RectTransform* fill = fillRect.get()) SetAnchorSpan(*fill, direction, 0.0f, t);
  if (RectTransform* handle = handleRect.get()) SetAnchorSpan(*handle, direction, t, t);
}

void Slider::SetFromPointer(const PointerEventData& e) {
  if (!IsInteractable()) return;
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return;
  Vector2 p;
  if (!rt->ScreenPointToCanvasPoint(e.position, p)) return;
  SetNormalizedValue(FractionAlong(rt->worldRect(), p, direction, 1.0f, 0.0f));
}

}  // namespace engine
