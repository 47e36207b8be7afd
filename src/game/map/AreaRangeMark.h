#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace engine {
class Transform;
}

namespace game {

// Borders between areas along x. The marks are sorted by x; the gap between mark i and mark
// i + 1 is the inside of area i / 2 when i is even and a border zone between two areas when
// i is odd. Scene component "AreaRangeMark": { "listAreaTransPosXMark": [{"ref": ...}, ...] }.
class AreaRangeMark : public engine::Component {
 public:
  static AreaRangeMark* Instance() { return s_instance; }

  std::vector<engine::ObjectRef<engine::Transform>> listAreaTransPosXMark;

  // The gap index of world x: -1 before the first mark, listAreaTransPosXMark.size() - 1
  // after the last, otherwise i with mark i <= x < mark i + 1.
  int GapIndexOf(float x) const;
  // The area whose inside holds x, or -1 in a border zone or outside the marks.
  int AreaIndexOf(float x) const;

  void Awake() override;
  void OnDestroy() override;

 private:
  static inline AreaRangeMark* s_instance = nullptr;
};

}  // namespace game
