#pragma once

#include "engine/bt/Decorator.h"

namespace engine::bt {

// Runs its child again and again: a Success answers Running (the child starts anew next tick);
// the child's first Failure fails it.
class KeepRunningUntilFailure : public Decorator {
 protected:
  TaskStatus Execute() override;
};

}  // namespace engine::bt
