/*
 * Resumes at m_current, which is kept between ticks only while a child is Running; an end or a
 * halt puts it back to 0.
 */
#include "engine/bt/Sequence.h"

namespace engine::bt {

TaskStatus Sequence::Execute() {
  while (m_current < childCount()) {
    const TaskStatus s = child(m_current)->Tick();
    if (s == TaskStatus::Running) return s;
    if (s == TaskStatus::Failure) {
      HaltChildren();
      m_current = 0;
      return s;
    }
    ++m_current;
  }
  m_current = 0;
  return TaskStatus::Success;
}

void Sequence::OnHalt() {
  HaltChildren();
  m_current = 0;
}

}  // namespace engine::bt
