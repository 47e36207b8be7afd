/*
 * Shared arithmetic for layout groups: the padded size, the alignment as fractions, and the
 * conversion from top-left, y-down positions to anchored ones.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

namespace engine {

Vector2 LayoutGroup::ContentSize(const Vector2& ownSize) const {
  return {std::max(0.0f, ownSize.x - padding.x - padding.y),
          std::max(0.0f, ownSize.y - padding.z - padding.w)};
}

Vector2 LayoutGroup::AlignmentFraction() const {
  // Index 5 is column 2 of row 1, giving (1, 0.5).
  const int index = static_cast<int>(childAlignment);  // rows Upper, Middle, Lower of 3 columns
  return {static_cast<float>(index % 3) * 0.5f, static_cast<float>(index / 3) * 0.5f};
}

void LayoutGroup::Place(RectTransform& child, const Vector2& fromTopLeft, const Vector2& size) {
  child.anchorMin = {0.0f, 1.0f};
  child.anchorMax = {0.0f, 1.0f};
  child.sizeDelta = size;
  // The anchored position locates the pivot, with y up: a 100x40 child with a centred pivot at
  // (10, 20) gets (60, -40).
  child.anchoredPosition = {fromTopLeft.x + child.pivot.x * size.x,
                            -(fromTopLeft.y + (1.0f - child.pivot.y) * size.y)};
}

}  // namespace engine
