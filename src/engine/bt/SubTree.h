#pragma once

#include "engine/bt/Decorator.h"

namespace engine::bt {

// A tree of the same file used as a node: it answers what the included tree's root answers.
class SubTree : public Decorator {
 protected:
  TaskStatus Execute() override { return child()->Tick(); }
};

}  // namespace engine::bt
