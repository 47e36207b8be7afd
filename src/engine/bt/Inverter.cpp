/*
 * Ticks the child once and swaps Success and Failure; any other answer, Inactive included, becomes
 * Running.
 */
#include "engine/bt/Inverter.h"

namespace engine::bt {

TaskStatus Inverter::Execute() {
  switch (child()->Tick()) {
    case TaskStatus::Success:
      return TaskStatus::Failure;
    case TaskStatus::Failure:
      return TaskStatus::Success;
    default:
      return TaskStatus::Running;
  }
}

}  // namespace engine::bt
