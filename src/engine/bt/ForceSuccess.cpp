/*
 * Ticks the child once and turns any answer but Running into Success.
 */
#include "engine/bt/ForceSuccess.h"

namespace engine::bt {

TaskStatus ForceSuccess::Execute() {
  return child()->Tick() == TaskStatus::Running ? TaskStatus::Running : TaskStatus::Success;
}

}  // namespace engine::bt
