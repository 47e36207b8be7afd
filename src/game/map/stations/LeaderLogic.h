#pragma once

#include "engine/scene/Component.h"

namespace game {

// Marks a position's scene; it has no fields and no behaviour of its own.
class LeaderLogic : public engine::Component {};

}  // namespace game
