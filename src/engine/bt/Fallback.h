#pragma once

#include <cstddef>

#include "engine/bt/Composite.h"

namespace engine::bt {

// Tries its children in order until one does not fail: on Failure it goes on to the next in
// the same tick, a Running child makes it Running (and is resumed next tick), the first
// Success succeeds it; all Failure fails it. It starts from the first child next time.
class Fallback : public Composite {
 protected:
  TaskStatus Execute() override;
  void OnHalt() override;

 private:
  size_t m_current = 0;
};

}  // namespace engine::bt
