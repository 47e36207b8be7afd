#pragma once

#include "engine/nav/NavVolume.h"

namespace engine {

// Marks walkable floor: the top face of its box is walkable ("NavFloor" in scene files).
class NavFloor : public NavVolume {};

}  // namespace engine
