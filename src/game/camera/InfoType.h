#pragma once

namespace game {

// The camera views of CameraFollow: the normal view behind the character, the special views of
// each area's hiring desk and manager's desk, and the view of the boss's dialogue.
enum class InfoType : int {
  Nor = 0,
  Area0Hr = 1,
  Area0Manger = 2,
  Area1Hr = 3,
  Area1Manger = 4,
  Area2Hr = 5,
  Area2Manger = 6,
  CeoDialog = 7,
};

inline constexpr int kInfoTypeCount = 8;

}  // namespace game
