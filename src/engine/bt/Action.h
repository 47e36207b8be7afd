#pragma once

#include "engine/bt/Task.h"

namespace engine::bt {

// A task that does something in the world (walk, take items, play an animation).
class Action : public Task {};

}  // namespace engine::bt
