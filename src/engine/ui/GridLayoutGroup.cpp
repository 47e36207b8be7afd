/*
 * Sizes a grid from the child count and the padded area, then pins each child to its cell. Arrange
 * gets columns and rows from GridShape, measures the whole block of cells, aligns that block once,
 * and turns each child's index into a column and row. Children keep no size of their own: each one
 * gets cellSize.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// How many cells of `cell` with `gap` between them fit in `length` (at least 1).
int FitCount(float length, float cell, float gap) {
  const float step = cell + gap;
  if (!(step > 0.0f)) return 1;
  // n cells have only n - 1 gaps, so one gap is added to the length: 320 with cells of 100 and
  // gaps of 10 gives 330 / 110 = 3. The small bias keeps a rounding error just under a whole
  // number from losing a cell.
  return std::max(1, static_cast<int>(std::floor((length + gap) / step + 1e-4f)));
}

// Rounds up, so a partly filled last line counts; b must be above 0, which GridShape ensures by
// keeping its divisors at least 1.
int CeilDiv(int a, int b) {
  return (a + b - 1) / b;
}

}  // namespace

void GridLayoutGroup::GridShape(const Vector2& ownSize, int count, int& columns, int& rows) const {
  const Vector2 content = ContentSize(ownSize);
  const int fixed = std::max(1, constraintCount);
  const int n = std::max(1, count);
  switch (constraint) {
    case Constraint::FixedColumnCount:
      columns = fixed;
      rows = CeilDiv(n, columns);
      return;
    case Constraint::FixedRowCount:
      rows = fixed;
      columns = CeilDiv(n, rows);
      return;
    case Constraint::Flexible:
      break;
  }
  if (startAxis == Axis::Horizontal) {
    // Capped at the child count so that alignment works on occupied columns, not on empty ones
    // that would also fit.
    columns = std::min(n, FitCount(content.x, cellSize.x, spacing.x));
    rows = CeilDiv(n, columns);
  } else {
    rows = std::min(n, FitCount(content.y, cellSize.y, spacing.y));
    columns = CeilDiv(n, rows);
  }
}

void GridLayoutGroup::Arrange(const Vector2& ownSize, const std::vector<RectTransform*>& children) {
  if (children.empty()) return;
  const int count = static_cast<int>(children.size());
  int columns = 1;
  int rows = 1;
  GridShape(ownSize, count, columns, rows);
  const Vector2 block{columns * cellSize.x + (columns - 1) * spacing.x,
                      rows * cellSize.y + (rows - 1) * spacing.y};
  const Vector2 content = ContentSize(ownSize);
  const Vector2 align = AlignmentFraction();
  // A block larger than the padded area has no free space to share, so it starts at the left and
  // top padding and overflows right and down.
  const Vector2 origin{padding.x + std::max(0.0f, content.x - block.x) * align.x,
                       padding.z + std::max(0.0f, content.y - block.y) * align.y};
  for (int i = 0; i < count; ++i) {
    const bool rowFirst = startAxis == Axis::Horizontal;
    // Filling columns first with 2 rows, child 3 lands in column 1, row 1.
    const int column = rowFirst ? i % columns : i / rows;
    const int row = rowFirst ? i / columns : i % rows;
    const Vector2 at =
        origin + Vector2(column * (cellSize.x + spacing.x), row * (cellSize.y + spacing.y));
    Place(*children[i], at, cellSize);
  }
}

}  // namespace engine
