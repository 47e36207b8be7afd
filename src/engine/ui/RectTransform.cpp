/*
 * Converts between screen pixels, canvas units and the element's own space, using the canvas's
 * scale factor; without a canvas the point conversions fail and the rectangle is empty.
 */
#include "engine/ui/RectTransform.h"

#include "engine/ui/Canvas.h"

namespace engine {

bool RectTransform::ScreenPointToCanvasPoint(const Vector2& screenPoint,
                                             Vector2& canvasPoint) const {
  if (!m_canvas) return false;
  const float scale = m_canvas->scaleFactor();
  // Written as a negation so that a scale that is not a number is refused too.
  if (!(scale > 0.0f)) return false;
  canvasPoint = screenPoint / scale;
  return true;
}

Rect RectTransform::screenRect() const {
  const Canvas* c = m_canvas.get();
  if (!c) return {};
  return {m_worldRect.min * c->scaleFactor(), m_worldRect.size * c->scaleFactor()};
}

bool RectTransform::ScreenPointToLocalPoint(const Vector2& screenPoint, Vector2& local) const {
  Vector2 p;
  if (!ScreenPointToCanvasPoint(screenPoint, p)) return false;
  if (m_lossyScale.x == 0.0f || m_lossyScale.y == 0.0f) return false;
  // Canvas point (100, 50), pivot (40, 20) and scale 2 give (30, 15).
  local = (p - worldPivot()) / m_lossyScale;
  return true;
}

}  // namespace engine
