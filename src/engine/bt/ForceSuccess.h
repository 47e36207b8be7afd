#pragma once

#include "engine/bt/Decorator.h"

namespace engine::bt {

// Succeeds whenever its child finishes, whatever the child answered; Running stays Running.
class ForceSuccess : public Decorator {
 protected:
  TaskStatus Execute() override;
};

}  // namespace engine::bt
