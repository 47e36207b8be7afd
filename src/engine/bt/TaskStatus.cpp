/*
 * Names a status with a static string the caller must not free; a value outside the enum gives
 * "?".
 */
#include "engine/bt/TaskStatus.h"

namespace engine::bt {

const char* ToString(TaskStatus status) {
  switch (status) {
    case TaskStatus::Inactive:
      return "Inactive";
    case TaskStatus::Failure:
      return "Failure";
    case TaskStatus::Success:
      return "Success";
    case TaskStatus::Running:
      return "Running";
  }
  return "?";
}

}  // namespace engine::bt
