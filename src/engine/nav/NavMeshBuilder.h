#pragma once

#include "engine/nav/NavBuildInput.h"
#include "engine/nav/NavBuildSettings.h"
#include "engine/nav/NavMesh.h"

namespace engine {

// Bakes a navigation mesh with Recast as a single Detour tile. Bad input (nothing walkable,
// out-of-range indices, non-finite numbers, impossible settings) and Recast failures come
// back as an error text in the result.
class NavMeshBuilder {
 public:
  static NavMeshResult Build(const NavBuildInput& input, const NavBuildSettings& settings = {});
};

}  // namespace engine
