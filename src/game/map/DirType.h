#pragma once

namespace game {

// Named directions of a position mark.
enum class DirType : int {
  ItemInPos = 0,
  ItemOutPos = 1,  // horizontal angle orients output grids
  Max = 2,
};

}  // namespace game
