#pragma once

namespace engine {

// Bake settings, in world units unless noted. The defaults suit a flat factory floor of about
// 120 x 40 units walked by people-sized agents.
struct NavBuildSettings {
  float cellSize = 0.15f;    // voxel size on the floor plane
  float cellHeight = 0.1f;   // voxel size upwards
  float agentRadius = 0.4f;  // walkable area keeps this far from walls and obstacles
  float agentHeight = 2.0f;  // free space needed above the floor
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45.0f;    // degrees
  float regionMinSize = 8.0f;     // cells per side; smaller isolated islands are dropped
  float regionMergeSize = 20.0f;  // cells per side; smaller regions merge into neighbours
  float edgeMaxLength = 12.0f;
  float edgeMaxError = 1.3f;            // cells
  float detailSampleDistance = 6.0f;    // in cells
  float detailSampleMaxError = 1.0f;    // in cell heights
  int maxGridCells = 16 * 1024 * 1024;  // guards against a cell size far too small for the map
};

}  // namespace engine
