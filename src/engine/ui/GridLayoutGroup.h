#pragma once

#include "engine/ui/LayoutGroup.h"

namespace engine {

// Places the children in cells of cellSize, `spacing` apart, filling rows first (startAxis
// Horizontal) or columns first (Vertical) from the upper left. The column count is what fits
// the padded width (Flexible), constraintCount (FixedColumnCount), or follows from
// constraintCount rows (FixedRowCount); always at least 1. childAlignment places the block of
// cells inside the padded area.
//
// Scene / prefab fields, all optional:
//   { "type": "GridLayoutGroup", "padding": [0, 0, 0, 0], "cellSize": [100, 100],
//     "spacing": [0, 0], "startAxis": "Horizontal", "constraint": "Flexible",
//     "constraintCount": 2, "childAlignment": "UpperLeft" }
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Axis : uint8_t { Horizontal, Vertical };
  enum class Constraint : uint8_t { Flexible, FixedColumnCount, FixedRowCount };

  Vector2 cellSize{100.0f, 100.0f};
  Vector2 spacing{0.0f, 0.0f};
  Axis startAxis = Axis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  void Arrange(const Vector2& ownSize, const std::vector<RectTransform*>& children) override;
  // Columns and rows for `count` children in a rectangle of `ownSize`.
  void GridShape(const Vector2& ownSize, int count, int& columns, int& rows) const;
};

}  // namespace engine
