#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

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
  if (notify) onValueChanged.Invoke(m_value);
}

float Slider::normalizedValue() const {
  if (m_max <= m_min) return 0.0f;
  return (m_value - m_min) / (m_max - m_min);
}

void Slider::SetNormalizedValue(float t) {
  SetValue(m_min + (m_max - m_min) * t);
}

bool Slider::SetRange(float minValue, float maxValue) {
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

}  // namespace engine
