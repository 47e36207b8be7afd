#pragma once

#include <cstddef>

#include "engine/bt/Composite.h"

namespace engine::bt {

// Ticks its children in order, going on to the next in the same tick on Success. A Running
// child makes it Running and is ticked again next tick (the children before it are not). The
// first Failure fails it; all Success succeeds it. Either way it starts from the first child
// next time.
class Sequence : public Composite {
 protected:
  TaskStatus Execute() override;
  void OnHalt() override;

 private:
  size_t m_current = 0;
};

}  // namespace engine::bt
