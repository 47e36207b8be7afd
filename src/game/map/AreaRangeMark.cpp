/*
 * Maps a world x to a gap between marks, and that gap to an area.
 */
#include "game/map/AreaRangeMark.h"

#include "engine/scene/Transform.h"

namespace game {

// The last mark at or left of x wins; null marks are skipped but still count in the index.
int AreaRangeMark::GapIndexOf(float x) const {
  int gap = -1;
  for (size_t i = 0; i < listAreaTransPosXMark.size(); ++i) {
    const engine::Transform* mark = listAreaTransPosXMark[i];
    if (mark && x >= mark->position().x) gap = static_cast<int>(i);
  }
  return gap;
}

int AreaRangeMark::AreaIndexOf(float x) const {
  const int gap = GapIndexOf(x);
  // With four marks, gaps 0 and 2 give areas 0 and 1.
  if (gap < 0 || gap + 1 >= static_cast<int>(listAreaTransPosXMark.size()) || gap % 2 != 0)
    return -1;
  return gap / 2;
}

void AreaRangeMark::Awake() {
  s_instance = this;
}

void AreaRangeMark::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace game
