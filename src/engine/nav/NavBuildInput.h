#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

// An axis-aligned box turned about the Y axis by `yawDegrees` around its centre.
struct NavBox {
  Vector3 center{0.0f};
  Vector3 halfExtents{0.5f};
  float yawDegrees = 0.0f;
};

// Geometry a navigation mesh is baked from. Walkable surfaces are the floor triangles
// (`floorVertices` indexed by `floorIndices`, three per triangle, either winding) and the top
// faces of `floorBoxes`. `obstacles` cut holes into the walkable area wherever they overlap
// the space an agent needs above the floor.
struct NavBuildInput {
  std::vector<Vector3> floorVertices;
  std::vector<int> floorIndices;
  std::vector<NavBox> floorBoxes;
  std::vector<NavBox> obstacles;
};

}  // namespace engine
