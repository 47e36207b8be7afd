/*
 * Keeps no position between ticks; the first child that does not succeed decides the answer.
 */
#include "engine/bt/ReactiveSequence.h"

namespace engine::bt {

TaskStatus ReactiveSequence::Execute() {
  for (size_t i = 0; i < childCount(); ++i) {
    const TaskStatus s = child(i)->Tick();
    if (s == TaskStatus::Running) {
      // Starts past i, so the running child itself goes on.
      HaltChildren(i + 1);
      return s;
    }
    if (s == TaskStatus::Failure) {
      HaltChildren();
      return s;
    }
  }
  HaltChildren();
  return TaskStatus::Success;
}

}  // namespace engine::bt
