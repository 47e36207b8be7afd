/*
 * Ticks the child once and turns any answer but Running into Failure.
 */
#include "engine/bt/ForceFailure.h"

namespace engine::bt {

TaskStatus ForceFailure::Execute() {
  return child()->Tick() == TaskStatus::Running ? TaskStatus::Running : TaskStatus::Failure;
}

}  // namespace engine::bt
