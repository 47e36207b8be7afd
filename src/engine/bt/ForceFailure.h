#pragma once

#include "engine/bt/Decorator.h"

namespace engine::bt {

// Fails whenever its child finishes, whatever the child answered; Running stays Running.
class ForceFailure : public Decorator {
 protected:
  TaskStatus Execute() override;
};

}  // namespace engine::bt
