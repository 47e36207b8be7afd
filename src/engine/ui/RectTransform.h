#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace engine {

class Canvas;

// An axis-aligned rectangle: its lower-left corner and its size.
struct Rect {
  Vector2 min{0.0f, 0.0f};
  Vector2 size{0.0f, 0.0f};

  Vector2 max() const { return min + size; }
  Vector2 center() const { return min + size * 0.5f; }
  // Edges included.
  bool Contains(const Vector2& p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
  bool operator==(const Rect&) const = default;
};

// The layout rectangle of a UI element, relative to its parent's rectangle: anchors (0..1 of
// the parent's size, min and max corners), the pivot (0..1 of its own size), the position of
// the pivot relative to the anchors and the size beyond the anchors' span. It sits beside the
// object's Transform, which keeps the world pose; the Transform's local scale (x, y) scales the
// element and everything below it around its pivot.
//
// UILayout computes every element's rectangle on its canvas (worldRect, in canvas units, origin
// at the canvas's lower-left corner, y up) for the current screen size and canvas scale; screen
// pixels are canvas units times the canvas's scale factor.
//
// Scene / prefab fields, all optional:
//   { "type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [100, 100],
//     "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5] }
class RectTransform : public Component {
 public:
  Vector2 anchoredPosition{0.0f, 0.0f};
  Vector2 sizeDelta{100.0f, 100.0f};
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};

  // Own size inside a parent rectangle of `parentSize`.
  Vector2 SizeIn(const Vector2& parentSize) const {
    return sizeDelta + (anchorMax - anchorMin) * parentSize;
  }
  // Lower-left corner of the own rectangle, from the parent's lower-left corner.
  Vector2 MinIn(const Vector2& parentSize) const {
    const Vector2 anchorCentre = (anchorMin + (anchorMax - anchorMin) * pivot) * parentSize;
    return anchorCentre + anchoredPosition - SizeIn(parentSize) * pivot;
  }

  // As of the last layout (UILayout): the rectangle on the canvas, scales applied, in canvas
  // units; the rectangle before this element's own and its parents' scales (`rect`, the size a
  // script sets and reads); the product of those scales.
  const Rect& worldRect() const { return m_worldRect; }
  const Rect& rect() const { return m_rect; }
  Vector2 lossyScale() const { return m_lossyScale; }
  // The pivot's place on the canvas, in canvas units.
  Vector2 worldPivot() const { return m_worldRect.min + m_worldRect.size * pivot; }
  // worldRect in screen pixels (worldRect times the canvas's scale factor), for a player's or a
  // bot's finger; empty before any layout.
  Rect screenRect() const;
  // The canvas that laid this element out last (null before any layout).
  Canvas* canvas() const { return m_canvas.get(); }

  // A screen point (pixels) in this element's own unscaled units, relative to its pivot.
  // False when the element was never laid out or is scaled to nothing.
  bool ScreenPointToLocalPoint(const Vector2& screenPoint, Vector2& local) const;
  // A screen point (pixels) in canvas units of this element's canvas (false before layout).
  bool ScreenPointToCanvasPoint(const Vector2& screenPoint, Vector2& canvasPoint) const;

 private:
  friend class UILayout;

  Rect m_worldRect;
  Rect m_rect;
  Vector2 m_lossyScale{1.0f, 1.0f};
  ObjectRef<Canvas> m_canvas;
};

}  // namespace engine
