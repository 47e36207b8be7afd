#pragma once

#include <span>

namespace game {

// Which areas a ground x coordinate lies in, from the x coordinates of the area border marks
// (ascending). Gap i lies between marks i and i + 1: even gaps are inside area i / 2, odd gaps
// are the border zone between area i / 2 and the next one, where both are in view.
class PlayerAreaLocator {
 public:
  struct Result {
    int area = -1;        // the area the x belongs to; -1 when it lies in no gap
    int borderArea = -1;  // the second area in view in a border gap; -1 otherwise
    bool InView(int areaIndex) const {
      return areaIndex >= 0 && (areaIndex == area || areaIndex == borderArea);
    }
  };

  // Strict bounds: an x exactly on a mark, or beyond the first or the last, lies in no gap.
  static Result Locate(std::span<const float> markXs, float x);
};

}  // namespace game
