#pragma once

#include "engine/bt/Decorator.h"

namespace engine::bt {

// Swaps its child's Success and Failure; Running stays Running.
class Inverter : public Decorator {
 protected:
  TaskStatus Execute() override;
};

}  // namespace engine::bt
