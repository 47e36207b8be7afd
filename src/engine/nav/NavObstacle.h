#pragma once

#include "engine/nav/NavVolume.h"

namespace engine {

// Marks an obstacle: its box is cut out of the walkable floor, with the agents' radius kept
// clear around it ("NavObstacle" in scene files).
class NavObstacle : public NavVolume {};

}  // namespace engine
