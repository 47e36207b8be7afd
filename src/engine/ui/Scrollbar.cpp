/*
 * Keeps a scroll position and handle size in 0..1, shows them as an anchor span of the handle and
 * turns pointer positions back into values. Code and pointer both end in Set, which snaps, drops
 * unchanged values, moves the handle and then notifies.
 */
#include "engine/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine {

float Scrollbar::Snap(float value) const {
  // NaN would pass through the clamp unchanged, so it is replaced first.
  if (std::isnan(value)) value = 0.0f;
  value = std::clamp(value, 0.0f, 1.0f);
  if (m_steps > 1) {
    // N steps have N - 1 gaps: with 5 steps, 0.6 becomes round(2.4) / 4 = 0.5.
    const float stepCount = static_cast<float>(m_steps - 1);
    value = std::round(value * stepCount) / stepCount;
  }
  return value;
}

void Scrollbar::Set(float value, bool notify) {
  const float snapped = Snap(value);
  if (snapped == m_value) return;
  m_value = snapped;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(m_value);
}

void Scrollbar::SetSize(float size) {
  m_size = std::isnan(size) ? 0.0f : std::clamp(size, 0.0f, 1.0f);
  UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int steps) {
  m_steps = std::max(0, steps);
  SetValue(m_value);
}

void Scrollbar::UpdateVisuals() {
  RectTransform* handle = handleRect.get();
  if (!handle) return;
  // The handle can travel over 1 - size: value 0.5 and size 0.2 span 0.4 to 0.6.
  const float from = m_value * (1.0f - m_size);
  SetAnchorSpan(*handle, direction, from, from + m_size);
}

void Scrollbar::SetFromPointer(const PointerEventData& e) {
  if (!IsInteractable()) return;
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return;
  Vector2 p;
  if (!rt->ScreenPointToCanvasPoint(e.position, p)) return;
  // The handle's centre follows the pointer over the part of the bar it can travel.
  const float halfHandle = rt->worldRect().size[AxisOf(direction)] * m_size * 0.5f;
  SetValue(FractionAlong(rt->worldRect(), p, direction, 1.0f - m_size, halfHandle));
}

}  // namespace engine
