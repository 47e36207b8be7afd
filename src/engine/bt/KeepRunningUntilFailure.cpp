/*
 * Ticks the child once and answers Running for anything but Failure.
 */
#include "engine/bt/KeepRunningUntilFailure.h"

namespace engine::bt {

TaskStatus KeepRunningUntilFailure::Execute() {
  return child()->Tick() == TaskStatus::Failure ? TaskStatus::Failure : TaskStatus::Running;
}

}  // namespace engine::bt
