#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

namespace engine {

class RectTransform;

// Base of the components that place their children: UILayout calls Arrange with the own
// rectangle's size and the active children that have a RectTransform, in hierarchy order,
// before it lays the children out. Arranging a child pins its anchors to the parent's upper
// left corner and sets its anchoredPosition (and its sizeDelta when the group sizes it), so a
// script reading a child's fields sees where the group put it.
//
// padding is [left, right, top, bottom]; childAlignment places the children's block inside the
// padded area when it does not fill it.
class LayoutGroup : public Component {
 public:
  Vector4 padding{0.0f, 0.0f, 0.0f, 0.0f};
  Text::Alignment childAlignment = Text::Alignment::UpperLeft;

  virtual void Arrange(const Vector2& ownSize, const std::vector<RectTransform*>& children) = 0;

 protected:
  // The padded area's size.
  Vector2 ContentSize(const Vector2& ownSize) const;
  // 0, 0.5 or 1 of the free space along x (left to right) and y (top to bottom).
  Vector2 AlignmentFraction() const;
  // Places `child` with its upper-left corner `fromTopLeft` (x right, y down) from the own
  // rectangle's upper-left corner, at `size`.
  static void Place(RectTransform& child, const Vector2& fromTopLeft, const Vector2& size);
};

}  // namespace engine
