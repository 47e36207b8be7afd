/*
 * Keeps the index of the child being tried between ticks, so a Running child is resumed without
 * ticking the earlier ones again.
 */
#include "engine/bt/Fallback.h"

namespace engine::bt {

TaskStatus Fallback::Execute() {
  while (m_current < childCount()) {
    const TaskStatus s = child(m_current)->Tick();
    if (s == TaskStatus::Running) return s;
    if (s == TaskStatus::Success) {
      // Returns the children that already finished to Inactive.
      HaltChildren();
      m_current = 0;
      return s;
    }
    ++m_current;
  }
  m_current = 0;
  return TaskStatus::Failure;
}

void Fallback::OnHalt() {
  HaltChildren();
  m_current = 0;
}

}  // namespace engine::bt
