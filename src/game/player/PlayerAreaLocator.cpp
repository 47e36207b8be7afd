/*
 * Scans neighbouring marks for the gap around x: marks 0, 10, 12, 20 and x = 11 give area 0,
 * borderArea 1.
 */
#include "game/player/PlayerAreaLocator.h"

namespace game {

PlayerAreaLocator::Result PlayerAreaLocator::Locate(std::span<const float> markXs, float x) {
  Result result;
  for (size_t i = 0; i + 1 < markXs.size(); ++i) {
    if (markXs[i] < x && x < markXs[i + 1]) {
      result.area = static_cast<int>(i / 2);
      result.borderArea = (i % 2 == 1) ? result.area + 1 : -1;
      return result;
    }
  }
  return result;
}

}  // namespace game
