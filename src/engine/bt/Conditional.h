#pragma once

#include "engine/bt/Task.h"

namespace engine::bt {

// A task that only tests a state: Success or Failure, usually in one tick.
class Conditional : public Task {};

}  // namespace engine::bt
