#pragma once

#include <cmath>
#include <memory>

#include "engine/nav/NavBuildInput.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBuilder.h"

// A 20 x 10 floor (x -10..10, z -5..5, top at y 0) with a wall across its middle that leaves
// a 2-unit gap at either end.
namespace navtest {

inline constexpr float kWallHalfX = 0.5f;
inline constexpr float kWallHalfZ = 3.0f;

inline engine::NavBuildInput WallScene() {
  engine::NavBuildInput input;
  input.floorBoxes.push_back({{0.0f, -0.05f, 0.0f}, {10.0f, 0.05f, 5.0f}, 0.0f});
  input.obstacles.push_back({{0.0f, 1.0f, 0.0f}, {kWallHalfX, 1.0f, kWallHalfZ}, 0.0f});
  return input;
}

inline bool InsideWall(const engine::Vector3& p) {
  return std::abs(p.x) < kWallHalfX && std::abs(p.z) < kWallHalfZ;
}

inline std::unique_ptr<engine::NavMesh> BuildOrNull(const engine::NavBuildInput& input) {
  engine::NavMeshResult result = engine::NavMeshBuilder::Build(input);
  return std::move(result.mesh);
}

}  // namespace navtest
