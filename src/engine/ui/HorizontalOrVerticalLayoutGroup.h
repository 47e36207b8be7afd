#pragma once

#include "engine/ui/LayoutGroup.h"

namespace engine {

// Places the children in a row (left to right) or a column (top to bottom), `spacing` apart.
// Along the row, a child keeps its own size unless childControl and childForceExpand are both
// set for that axis, which give every child an equal share of the padded area; childForceExpand
// alone spreads the free space evenly between the children's slots instead. Across the row a
// child keeps its size, or fills the padded area when childControl and childForceExpand are set
// for that axis. childAlignment places the row and each child inside its slot.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0.0f;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = false;
  bool childForceExpandHeight = false;

  void Arrange(const Vector2& ownSize, const std::vector<RectTransform*>& children) override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : m_vertical(vertical) {}

 private:
  bool m_vertical;
};

}  // namespace engine
