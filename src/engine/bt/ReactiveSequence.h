#pragma once

#include "engine/bt/Composite.h"

namespace engine::bt {

// A Sequence that starts from its first child on every tick, so the conditions before a
// running child are tested again each tick: when one of them fails, the running child is
// halted (OnEnd) and the node fails. A child answering Running halts any later child that was
// running.
class ReactiveSequence : public Composite {
 protected:
  TaskStatus Execute() override;
};

}  // namespace engine::bt
