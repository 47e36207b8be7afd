#pragma once

#include <cstdint>

namespace engine::bt {

// What a node answers when ticked. The values are the ones tree authors and the game's tasks
// know: Failure 1, Success 2, Running 3; Inactive is a node that has not run or was halted.
enum class TaskStatus : uint8_t {
  Inactive = 0,
  Failure = 1,
  Success = 2,
  Running = 3,
};

const char* ToString(TaskStatus status);

}  // namespace engine::bt
