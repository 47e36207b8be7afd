#pragma once

#include <array>
#include <vector>

#include "PbDataTable.pb.h"
#include "engine/core/Math.h"
#include "game/player/ItemPosRotInfo.h"

namespace game {

// Cell layouts of the output piles: machines' goods grids, money grids and the guide pile.
class WorkstationGrid {
 public:
  // Yaw tilt of neighbouring grid columns (radians).
  static constexpr float kTilt = 0.0872f;
  static constexpr float kPi = 3.1415927f;

  // OutXYZ of a row as [X, Y, Z]; missing or negative sizes read as 0.
  static std::array<int, 3> ReadOutXYZ(const ConfigPB::AreaPos& row);

  // Goods grid: cell (ix, iy, iz) at origin + gap * index, yaw A -/+ kTilt for even/odd ix,
  // where A = atan2(dir.x, dir.z). With zFirst the cells fill along z, then up, then along x;
  // otherwise along x, then up, then along z.
  static void BuildMachineGrid(const std::array<int, 3>& xyz, const engine::Vector3& origin,
                               const engine::Vector3& gap, const engine::Vector3& dir, bool zFirst,
                               std::vector<ItemPosRotInfo>& out);

  // Money grid positions, filled along x, then up, then along z; rotation left at zero.
  static void BuildMoneyGridPositions(const std::array<int, 3>& xyz, const engine::Vector3& origin,
                                      const engine::Vector3& gap, std::vector<ItemPosRotInfo>& out);
  // Yaw of a handler's or vending's money cell from a uniform integer r in 0..99.
  static float RandomMoneyYaw(int r);
  // Handler and vending: a random yaw per cell (engine::Random).
  static void BuildRandomMoneyGrid(const std::array<int, 3>& xyz, const engine::Vector3& origin,
                                   const engine::Vector3& gap, std::vector<ItemPosRotInfo>& out);
  // Trolley: A + pi for even ix, -(A + pi) for odd ix.
  static void BuildTrolleyMoneyGrid(const std::array<int, 3>& xyz, const engine::Vector3& origin,
                                    const engine::Vector3& gap, const engine::Vector3& dir,
                                    std::vector<ItemPosRotInfo>& out);
};

}  // namespace game
