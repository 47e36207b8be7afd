/*
 * Computes where each item of an output pile lies and how it is turned. ReadOutXYZ supplies the
 * grid's size, and the builders replace the output vector with one cell per (ix, iy, iz). The
 * money builders share BuildMoneyGridPositions and then add their own yaw. Cell order matters,
 * because the users of a pile fill it by index from 0 upwards.
 */
#include "game/map/workstations/WorkstationGrid.h"

#include <cmath>

#include "engine/core/Random.h"

namespace game {

std::array<int, 3> WorkstationGrid::ReadOutXYZ(const ConfigPB::AreaPos& row) {
  std::array<int, 3> xyz{0, 0, 0};
  // Clamping keeps a negative size from turning into a huge count when the builders convert to
  // size_t. A row holding only 3 and -1 reads as [3, 0, 0], and any zero size gives an empty grid.
  for (int i = 0; i < 3 && i < row.outxyz_size(); ++i) xyz[i] = std::max(0, row.outxyz(i));
  return xyz;
}

void WorkstationGrid::BuildMachineGrid(const std::array<int, 3>& xyz, const engine::Vector3& origin,
                                       const engine::Vector3& gap, const engine::Vector3& dir,
                                       bool zFirst, std::vector<ItemPosRotInfo>& out) {
  const int X = xyz[0], Y = xyz[1], Z = xyz[2];
  out.assign(static_cast<size_t>(X) * Y * Z, ItemPosRotInfo());
  // Yaw is measured from the z axis towards x: dir (0, 0, 1) gives 0 and (1, 0, 0) gives half of
  // pi.
  const float yaw = std::atan2(dir.x, dir.z);
  for (int iz = 0; iz < Z; ++iz) {
    for (int iy = 0; iy < Y; ++iy) {
      for (int ix = 0; ix < X; ++ix) {
        // For sizes 3, 2, 4 the cell (1, 1, 2) gets index 1*8 + 1*4 + 2 = 14 with zFirst, and 2*6
        // + 1*3 + 1 = 16 without. Its position is the same either way; only the filling order
        // differs.
        const size_t index = zFirst ? static_cast<size_t>(ix) * Y * Z + iy * Z + iz
                                    : static_cast<size_t>(iz) * X * Y + iy * X + ix;
        ItemPosRotInfo& cell = out[index];
        cell.pos = origin + engine::Vector3(gap.x * ix, gap.y * iy, gap.z * iz);
        cell.rot = engine::Vector3(0.0f, ix % 2 == 0 ? yaw - kTilt : yaw + kTilt, 0.0f);
        cell.scale = 1.0f;
      }
    }
  }
}

void WorkstationGrid::BuildMoneyGridPositions(const std::array<int, 3>& xyz,
                                              const engine::Vector3& origin,
                                              const engine::Vector3& gap,
                                              std::vector<ItemPosRotInfo>& out) {
  const int X = xyz[0], Y = xyz[1], Z = xyz[2];
  out.assign(static_cast<size_t>(X) * Y * Z, ItemPosRotInfo());
  for (int iz = 0; iz < Z; ++iz) {
    for (int iy = 0; iy < Y; ++iy) {
      for (int ix = 0; ix < X; ++ix) {
        ItemPosRotInfo& cell = out[static_cast<size_t>(iz) * X * Y + iy * X + ix];
        cell.pos = origin + engine::Vector3(gap.x * ix, gap.y * iy, gap.z * iz);
      }
    }
  }
}

// Splits 0..99 into four equal quarters: 0 to 24, 25 to 49, 50 to 74 and 75 to 99.
float WorkstationGrid::RandomMoneyYaw(int r) {
  if (r < 25) return 0.0f;
  if (r < 50) return kPi;
  if (r <= 74) return kPi + kTilt;
  return -(kPi + kTilt);
}

void WorkstationGrid::BuildRandomMoneyGrid(const std::array<int, 3>& xyz,
                                           const engine::Vector3& origin,
                                           const engine::Vector3& gap,
                                           std::vector<ItemPosRotInfo>& out) {
  BuildMoneyGridPositions(xyz, origin, gap, out);
  for (ItemPosRotInfo& cell : out) cell.rot.y = RandomMoneyYaw(engine::Random::Range(0, 100));
}

void WorkstationGrid::BuildTrolleyMoneyGrid(const std::array<int, 3>& xyz,
                                            const engine::Vector3& origin,
                                            const engine::Vector3& gap, const engine::Vector3& dir,
                                            std::vector<ItemPosRotInfo>& out) {
  BuildMoneyGridPositions(xyz, origin, gap, out);
  const float yaw = std::atan2(dir.x, dir.z) + kPi;
  // Keeps the modulo below from ever having a zero divisor; with X = 0 the grid is empty anyway.
  const int X = std::max(1, xyz[0]);
  for (size_t i = 0; i < out.size(); ++i) {
    // x runs fastest in the position builder, so the remainder recovers the column: with X = 3,
    // index 7 is column 1 and gets the negated yaw.
    const int ix = static_cast<int>(i % X);
    out[i].rot.y = ix % 2 == 0 ? yaw : -yaw;
  }
}

}  // namespace game
