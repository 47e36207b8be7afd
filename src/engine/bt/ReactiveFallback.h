#pragma once

#include "engine/bt/Composite.h"

namespace engine::bt {

// A Fallback that starts from its first child on every tick: when an earlier child stops
// failing (succeeds or runs), the later child that was running is halted (OnEnd).
class ReactiveFallback : public Composite {
 protected:
  TaskStatus Execute() override;
};

}  // namespace engine::bt
