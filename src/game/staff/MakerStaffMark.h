#pragma once

#include "engine/scene/Component.h"

namespace game {

// Marks the root object of a maker staff prefab (scene component "MakerStaffMark", no fields).
class MakerStaffMark : public engine::Component {};

}  // namespace game
