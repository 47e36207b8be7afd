/*
 * Lays children out along one axis with a moving cursor, using the same code for rows and columns
 * by indexing vectors with along and across. Arrange first measures all children to learn how much
 * length is used, then places each one in a slot and advances by the slot plus the spacing.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

namespace engine {

void HorizontalOrVerticalLayoutGroup::Arrange(const Vector2& ownSize,
                                              const std::vector<RectTransform*>& children) {
  if (children.empty()) return;
  const Vector2 content = ContentSize(ownSize);
  const Vector2 align = AlignmentFraction();
  // Axis 0 runs along the row, axis 1 across it; x / y below are screen-like (y down).
  const int along = m_vertical ? 1 : 0;
  const int across = 1 - along;
  const bool control[2] = {childControlWidth, childControlHeight};
  const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
  const auto n = static_cast<float>(children.size());
  const float gaps = spacing * (n - 1.0f);

  float used = 0.0f;
  for (RectTransform* c : children) used += c->SizeIn(ownSize)[along];
  // Gaps wider than the padded area would make the share negative, so it stops at 0.
  const float share = std::max(0.0f, (content[along] - gaps) / n);
  const bool equalShare = control[along] && expand[along];
  // With 320 of content, three children of 50 and spacing 10, 150 is left over, so each slot gains
  // 50 and becomes 100 long.
  const float extraPerSlot =
      (!equalShare && expand[along]) ? std::max(0.0f, (content[along] - gaps - used) / n) : 0.0f;
  const float total = equalShare ? content[along] : used + gaps + extraPerSlot * n;
  const Vector2 start{padding.x, padding.z};
  // An overfull row starts at the padding whatever the alignment, as its free space counts as 0.
  float cursor = start[along] + std::max(0.0f, content[along] - total) * align[along];

  for (RectTransform* c : children) {
    Vector2 size = c->SizeIn(ownSize);
    if (equalShare) size[along] = share;
    if (control[across] && expand[across]) size[across] = content[across];
    const float slot = size[along] + extraPerSlot;
    Vector2 at;
    at[along] = cursor + (slot - size[along]) * align[along];
    // Not clamped, unlike the start along the row: a centred child larger than the padded area
    // sticks out equally on both sides.
    at[across] = start[across] + (content[across] - size[across]) * align[across];
    Place(*c, at, size);
    cursor += slot + spacing;
  }
}

}  // namespace engine
