#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

// The layout rectangle of a UI element, relative to its parent's rectangle: anchors (0..1 of
// the parent's size, min and max corners), the pivot (0..1 of its own size), the position of
// the pivot relative to the anchors and the size beyond the anchors' span. It sits beside the
// object's Transform, which keeps the world pose.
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
};

}  // namespace engine
