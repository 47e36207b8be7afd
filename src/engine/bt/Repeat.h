#pragma once

#include "engine/bt/Decorator.h"

namespace engine::bt {

// Runs its child `num_cycles` times (-1: for ever) and then succeeds. One run of the child
// ends at most per tick, so a child that succeeds at once is run again on the next tick, not
// in a loop within the tick. A Failure of the child fails it at once.
class Repeat : public Decorator {
 public:
  void DeclarePorts(PortBinder& ports) override;
  int numCycles() const { return m_numCycles; }

 protected:
  TaskStatus Execute() override;
  void OnHalt() override;

 private:
  int m_numCycles = 1;
  int m_done = 0;
};

}  // namespace engine::bt
